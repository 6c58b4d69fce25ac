// The questions that take a small number: an end time on the order, a work start or an
// activity end given afterwards, and the minutes of a break.

#include "dialogue/Dialogue.h"

#include "dialogue/InputCode.h"
#include "common/Clock.h"

#include <QTime>

#include <algorithm>
#include <optional>

namespace {

// Only the first characters count, so that a time typed as 0730 answers the hour question
// with 7. They must be a whole decimal number, a sign allowed: "7 " or " 7" is not one.
std::optional<int> leadingNumber(const QString &value, int characters)
{
    const QString head = value.left(characters);
    const qsizetype firstDigit = head.startsWith(u'+') || head.startsWith(u'-') ? 1 : 0;
    if (head.size() == firstDigit)
        return std::nullopt;
    for (qsizetype i = firstDigit; i < head.size(); ++i) {
        if (head.at(i) < u'0' || head.at(i) > u'9')
            return std::nullopt;
    }
    return head.toInt();
}

// A time given by hand always lies on the current day. Built like a time read from the
// database, so that the two compare equal at the same minute.
TDateTime todayAt(int hour, int minute)
{
    return Clock::Date() + DateTime::fromQTime(QTime(hour, minute));
}

// The whole minutes from the activity's start to the end of the report. Compared in whole
// milliseconds: as a difference of hours, 07:00 to 07:20 is a hair under twenty minutes.
// The interval as it passed, also across midnight.
int minutesOfInterval(TDateTime start, TDateTime end)
{
    const qint64 interval = DateTime::msecsOfDay(end - start);
    return static_cast<int>(interval / 60000);
}

const char *const kHourRange = "Stunden ungültig (0 bis 23)";
const char *const kMinuteRange = "Minuten ungültig (0 bis 59)";

} // namespace

std::optional<TDialogue::TTimeEntry> TDialogue::TimeEntryAsked()
{
    const TTimeEntry times[] = {
        {quAuftragEndeStunden, m_state.manstd, m_state.manmin},
        {quArbBegStunden, m_state.ArbBegStd, m_state.ArbBegMin},
        {quTatEndeStunden, m_state.TatEndStd, m_state.TatEndMin},
    };
    for (const TTimeEntry &t : times) {
        if (m_state.qu == t.hourQuestion || m_state.qu == t.hourQuestion + 1)
            return t;
    }
    return std::nullopt;
}

bool TDialogue::HandleManualEntry(const QString &value)
{
    const std::optional<TTimeEntry> time = TimeEntryAsked();
    const bool minuteQuestion = time && m_state.qu == time->hourQuestion + 1;

    // Cancelling a minute question steps back to its hour question, the break question to the
    // completion; the others end the dialogue.
    if (value == Cmd::Storno) {
        if (minuteQuestion)
            SetQuestion(time->hourQuestion);
        else if (m_state.qu == quPausenMinuten)
            SetQuestion(quAbschluss);
        else
            ResetDialogue();
        return true;
    }

    const std::optional<int> number = leadingNumber(value, m_state.qu == quPausenMinuten ? 3 : 2);
    if (!number)
        return false;
    const int n = *number;

    if (!time) {
        TakeBreakMinutes(n);
    } else if (!minuteQuestion) {
        time->hour = n;
        if (n >= 0 && n <= 23)
            SetQuestion(m_state.qu + 1);
        else
            ShowMessage(QString::fromUtf8(kHourRange));
    } else {
        time->minute = n;
        if (n >= 0 && n <= 59)
            TakeEnteredTime(time->hourQuestion, todayAt(time->hour, time->minute));
        else
            ShowMessage(QString::fromUtf8(kMinuteRange));
    }
    return true;
}

void TDialogue::TakeBreakMinutes(int n)
{
    if (n >= 1 && n <= 999) {
        m_state.PausenDauer = std::min(n, minutesOfInterval(m_state.MiTatStart, m_state.ScanZeit));
        SetQuestion(quAbschluss);
    } else {
        ShowMessage(QString::fromUtf8("Pausendauer ungültig (1 bis 999)"));
    }
}

void TDialogue::TakeEnteredTime(int hourQuestion, TDateTime entered)
{
    switch (hourQuestion) {
    case quAuftragEndeStunden:
        TakeOrderEnd(entered);
        break;
    case quArbBegStunden:
        if (entered <= m_state.ScanZeit) {
            ClockIn(true, entered);
        } else {
            ShowMessage(QString::fromUtf8("Fehler! Arbeitsbeginn liegt in der Zukunft"));
            SetQuestion(quArbBegStunden);
        }
        break;
    case quTatEndeStunden:
        TakeActivityEnd(entered);
        break;
    }
}

void TDialogue::TakeOrderEnd(TDateTime entered)
{
    // 00:00 stands for the moment of the scan.
    m_state.mantim = m_state.manstd == 0 && m_state.manmin == 0 ? m_state.ScanZeit : entered;
    if (m_state.mantim <= m_state.MiTatStart) {
        ShowMessage(QString::fromUtf8("Fehler! Tätigkeitsende muß nach dem Tätigkeitsbeginn sein!"));
        SetQuestion(quAuftragEndeStunden);
    } else if (m_state.mantim > m_state.ScanZeit) {
        ShowMessage(QString::fromUtf8("Fehler! Tätigkeitsende liegt in der Zukunft"));
        SetQuestion(quAuftragEndeStunden);
    } else {
        m_state.ScanZeit = m_state.mantim;
        SetQuestion(quAbschluss);
    }
}

void TDialogue::TakeActivityEnd(TDateTime entered)
{
    if (entered > Clock::Now()) {
        ShowMessage(QString::fromUtf8("Fehler! Tätigkeitsende liegt in der Zukunft"));
        SetQuestion(quTatEndeStunden);
    } else if (entered < m_state.MiTatStart) {
        ShowMessage(QString::fromUtf8("Fehler! Tätigkeitsende liegt vor dem Beginn"));
        SetQuestion(quTatEndeStunden);
    } else {
        m_state.ScanZeit = entered;
        SetQuestion(quTaetigkeit);
    }
}
