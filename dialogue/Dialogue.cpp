// The question-and-answer dialogue of one employee: personnel number, work start, activity,
// orders or offers, and the completion that books the period and moves the employee on.

#include "dialogue/Dialogue.h"

#include "dialogue/ActivityKind.h"
#include "dialogue/InputCode.h"
#include "booking/DM.h"
#include "booking/NightFrame.h"
#include "booking/OrderClosure.h"
#include "booking/ReportInterval.h"
#include "common/Clock.h"
#include "common/Latin1Text.h"
#include "config/DBIniFile.h"
#include "data/DbReadPause.h"
#include "offline/Backlog.h"

#include <QScopeGuard>

#include <optional>

namespace {

const QString kNotSignedOff = QString::fromUtf8("Sie haben sich am letzten Arbeitstag nicht abgemeldet.\r\n"
                                                "Bitte lassen Sie die Zeiterfassung \r\n"
                                                "des letzten Arbeitstages kontrollieren.");

// Key columns hold up to ten characters of ISO8859_1, and the database ignores trailing blanks
// when it compares. A longer value, or one with a character outside the character set, cannot
// be in the table: asking the database for it would only raise its error.
constexpr qsizetype kKeyLength = 10;

bool canBeKey(const QString &value)
{
    qsizetype length = value.size();
    while (length > 0 && value.at(length - 1) == u' ')
        --length;
    return length <= kKeyLength && Latin1Text::isStorable(value);
}

TDateTime dateTimeOrNone(const TDbField &field)
{
    return field.isNull() ? -1.0 : field.asDateTime();
}

} // namespace

TDialogue::TDialogue(IDialogueView &view, TJournal &journal) : m_view(view), m_journal(journal)
{
}

void TDialogue::ReadSettings()
{
    TDBIniFile ini(DM->IBCConnection, 1);
    m_state.rundEndeAb = ini.ReadInteger(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), 0);
}

bool TDialogue::Handle(const QString &value)
{
    m_employeeRowCurrent = false;
    m_activityRowCurrent = false;
    const bool handled = HandleState(value);
    if (handled)
        RefreshInfoPanel();
    m_employeeRowCurrent = false;
    m_activityRowCurrent = false;
    return handled;
}

void TDialogue::ShowMessageBox(TMessageIcon icon, const QString &text)
{
    std::optional<TDbReadPause> pause;
    if (DM)
        pause.emplace(DM->IBCConnection);
    m_view.ShowMessageBox(icon, text);
}

bool TDialogue::HandleState(const QString &value)
{
    // The idle timer drops the connection between dialogues, and a broken link drops it at any
    // time: the next input connects afresh.
    DM->IBCConnection.open();
    switch (m_state.qu) {
    case quPersonalnummer:
        HandlePersonnelNumber(value);
        return true;
    case quArbeitsbeginn:
        HandleWorkStart(value);
        return true;
    case quTaetigkeit:
        HandleActivity(value);
        return true;
    case quAuftrag:
    case quOffert:
    case quWeitererAuftrag:
    case quWeiteresOffert:
        HandleOrder(value);
        return true;
    case quAbschluss:
        HandleCompletion(value);
        return true;
    case quSicherWeiterarbeiten:
        HandleSureToWorkOn(value);
        return true;
    default:
        return HandleManualEntry(value);
    }
}

void TDialogue::ShowMessage(const QString &text)
{
    ++m_messagesShown;
    m_lastMessage = text;
    m_view.ShowMessage(text);
}

QString TDialogue::ActivityType() const
{
    return DM && DM->tbTat.isOpen() ? DM->tbTat.field(QStringLiteral("TATART")).asString() : QString();
}

void TDialogue::HandlePersonnelNumber(const QString &value)
{
    try {
        IdentifyAndTell(value);
    } catch (...) {
        EndWithoutEmployee();
        throw;
    }
    if (m_state.qu == quPersonalnummer)
        EndWithoutEmployee();
}

void TDialogue::EndWithoutEmployee()
{
    if (DM)
        DM->CloseAllTables();
    m_view.StartIdleTimer();
}

void TDialogue::IdentifyAndTell(const QString &value)
{
    const int shownBefore = m_messagesShown;
    m_identified.clear();
    IdentifyEmployee(value);
    // Also when his dialogue ended at once, e.g. for an interval too short.
    const QStringList news = m_news.take(m_identified);
    if (news.isEmpty())
        return;
    // The message window holds one text: what identification showed follows the news.
    QString text = news.join(u'\n');
    if (m_messagesShown > shownBefore)
        text += u'\n' + m_lastMessage;
    ShowMessage(text);
}

void TDialogue::TellLater(const TJournalEntry &entry, TJournalOutcome outcome, const QString &reason)
{
    const QString at = DateTime::toQTime(entry.fields.ScanZeit).toString(QStringLiteral("HH:mm"));
    m_news[entry.fields.mit] << (outcome == TJournalOutcome::Booked
                                     ? QStringLiteral("Ihre Meldung von %1 ist gebucht.").arg(at)
                                     : QStringLiteral("Ihre Meldung von %1 konnte nicht gebucht werden: %2 Bitte im Büro melden.")
                                           .arg(at, reason.trimmed()));
}

void TDialogue::IdentifyEmployee(const QString &value)
{
    m_view.StopIdleTimer();

    if (value == Cmd::Storno) {
        ResetDialogue();
        return;
    }

    if (!canBeKey(value)) {
        ShowMessage(QString::fromUtf8("Personalnummer ungültig !"));
        return;
    }
    DM->OpenAllTables();
    if (!DM->tbMitarbei.findKey({value})) {
        ShowMessage(QString::fromUtf8("Personalnummer ungültig !"));
        return;
    }
    m_employeeRowCurrent = true;

    m_state.ScanZeit = Clock::Now();
    m_state.Gescannt = m_state.ScanZeit;
    // Everything written goes under the key as the database holds it, not as it was typed.
    m_state.mit = DM->tbMitarbei.field(QStringLiteral("MINUMM")).asString();
    m_identified = m_state.mit;
    const QString note = DM->tbMitarbei.field(QStringLiteral("MIZMKTEXT")).asString();
    TBacklog::TEmployeeState read{.arbStart = dateTimeOrNone(DM->tbMitarbei.field(QStringLiteral("MIARBSTART"))),
                                  .tatStart = dateTimeOrNone(DM->tbMitarbei.field(QStringLiteral("MITATSTART")))};
    // His bookings kept on this terminal count as made: the server will hold them before his next.
    const TBacklog::TEmployeeState state = m_backlog ? m_backlog->overlay(m_state.mit, read) : read;
    const bool atWork = state.tatStart >= 0;
    const TDateTime workStart = state.arbStart >= 0 ? state.arbStart : 0.0;
    m_state.MiArbStart = state.arbStart;

    m_state.nacht = NightFrame::startsNight(workStart, m_options.Nachtgrenze);
    // A night worker's working day is the day of his frame, which runs from noon to noon.
    m_state.NichtAbgemeldet =
        atWork && NightFrame::date(state.tatStart, m_state.nacht) != NightFrame::date(m_state.ScanZeit, m_state.nacht);
    m_state.MiTatStart = state.tatStart;

    if (m_state.NichtAbgemeldet) {
        ShowMessage(kNotSignedOff);
        if (!ClearEmployeeStart())
            return;
        SetQuestion(quArbeitsbeginn);
    } else if (!atWork) {
        SetQuestion(quArbeitsbeginn);
    } else if (ReportInterval::tooShort(m_state.MiTatStart, m_state.ScanZeit, m_state.nacht)) {
        ShowMessage(QStringLiteral("Das Zeitintervall ist zu kurz!"));
        ResetDialogue();
        return;
    } else {
        SetQuestion(quTaetigkeit);
    }

    // The note replaces a warning shown above: the message window holds one text.
    if (!note.trimmed().isEmpty()) {
        ShowMessage(note);
        ClearEmployeeMessage(note);
    }
}

void TDialogue::HandleWorkStart(const QString &value)
{
    if (value == Cmd::Ja)
        ClockIn(false, m_state.ScanZeit);
    else if (value == Cmd::ArbBegEingabe)
        SetQuestion(quArbBegStunden);
    else if (value == Cmd::Nein)
        ResetDialogue();
}

// The search dialog of the value asked for; the key chosen waits in the input field for OK.
void TDialogue::SearchKeyIntoInput()
{
    std::optional<QString> key;
    // The search reads on its own while the employee looks.
    const TDbReadPause pause(DM->IBCConnection);
    if (m_state.qu == quTaetigkeit)
        key = m_view.SearchActivity();
    else if (m_state.qu == quAuftrag || m_state.qu == quWeitererAuftrag)
        key = m_view.SearchOrder();
    else
        key = m_view.SearchOffer();
    // A search whose read lost the link closed itself: the dialogue goes the way of any reading
    // step that lost it.
    DM->IBCConnection.requireConnected();
    if (key)
        m_view.SetInput(*key);
}

bool TDialogue::HandleStornoOrSearch(const QString &value)
{
    if (value == Cmd::Storno) {
        ResetDialogue();
        return true;
    }
    if (value == Cmd::Suche) {
        SearchKeyIntoInput();
        return true;
    }
    return false;
}

void TDialogue::HandleActivity(const QString &value)
{
    if (HandleStornoOrSearch(value))
        return;
    if (value == Cmd::TatEndEingabe) {
        SetQuestion(quTatEndeStunden);
        return;
    }
    if (!canBeKey(value) || !DM->tbTat.findKey({value})) {
        ShowMessage(QString::fromUtf8("Tätigkeitsnummer ungültig!"));
        return;
    }
    m_activityRowCurrent = true;
    m_state.tat = DM->tbTat.field(QStringLiteral("TANUMM")).asString();
    m_state.TABDEZeit = DM->tbTat.field(QStringLiteral("TABDEZEIT")).asBoolean();
    const QString art = ActivityType();
    if (!m_options.AbwesendEingebbar && !ActivityKind::known(art)) {
        ShowMessage(QString::fromUtf8("Tätigkeitsart ungültig!"));
        m_state.tat.clear();
        return;
    }
    if (ActivityKind::onOrders(art))
        SetQuestion(quAuftrag);
    else if (ActivityKind::onOffers(art))
        SetQuestion(quOffert);
    else
        SetQuestion(quAbschluss);
}

void TDialogue::HandleOrder(const QString &value)
{
    if (HandleStornoOrSearch(value))
        return;
    const auto closer = qScopeGuard([this] { DM->tbAuftrag.close(); });
    if (!FindOrderOrOffer(value))
        return;
    const bool first = m_state.qu == quAuftrag || m_state.qu == quOffert;
    const QString closed = TOrderClosure::of(DM->tbAuftrag, first, Clock::Date()).refusal();
    if (!closed.isEmpty()) {
        ShowMessage(closed);
        return;
    }
    AddCurrentOrder();
    SetQuestion(first && m_state.TABDEZeit ? quAuftragEndeStunden : quAbschluss);
}

bool TDialogue::FindOrderOrOffer(const QString &value)
{
    if (canBeKey(value)) {
        if (m_state.qu == quAuftrag || m_state.qu == quWeitererAuftrag)
            DM->FindAuftrag(value);
        else
            DM->FindOffert(value);
        if (!DM->tbAuftrag.eof())
            return true;
    }
    ShowMessage(QString::fromUtf8("Auftragsnummer ungültig"));
    return false;
}

void TDialogue::AddCurrentOrder()
{
    const TDbQuery &row = DM->tbAuftrag;
    TAuftrag order;
    order.ANumm = row.field(QStringLiteral("ANUMM")).asString();
    order.OfNumm = row.field(QStringLiteral("AOFNUMM")).asString();
    order.KdName1 = row.field(QStringLiteral("KDNAME1")).asString();
    order.GegenSt = row.field(QStringLiteral("ASGEGENST")).asString();
    order.FertDat = DateTime::datePart(row.field(QStringLiteral("ASFERTDAT")).asDateTime());
    m_state.auf.append(order);
}

void TDialogue::HandleCompletion(const QString &value)
{
    // Time-and-material work is only billable with a description of what was done.
    const bool textMissing = ActivityKind::timeAndMaterial(ActivityType()) && m_state.ZeiterfaMemo.trimmed().isEmpty() && m_options.RegieNeedText;
    const QString textMessage = QString::fromUtf8("Bei Regietätigkeiten muss ein Text eingegeben werden!");

    if (value == Cmd::Ja || value == Cmd::KeinePause) {
        if (textMissing) {
            ShowMessage(textMessage);
            return;
        }
        ReportAtJa(value == Cmd::KeinePause);
    } else if (value == Cmd::Storno) {
        ResetDialogue();
    } else if (value == Cmd::TatEnde || value == Cmd::KeinePauseArbEnde) {
        if (textMissing) {
            ShowMessage(textMessage);
            return;
        }
        Report(true, value == Cmd::KeinePauseArbEnde);
    } else if (value == Cmd::WeitAuft) {
        const QString art = ActivityType();
        if (ActivityKind::onOrders(art))
            SetQuestion(quWeitererAuftrag);
        else if (ActivityKind::onOffers(art))
            SetQuestion(quWeiteresOffert);
        else
            ShowMessage(QString::fromUtf8("Zu dieser Tätigkeit ist keine Auftragseingabe möglich!"));
    } else if (value == Cmd::Text) {
        const TDbReadPause pause(DM->IBCConnection);
        m_view.EditText(m_state.ZeiterfaMemo);
    } else if (value == Cmd::PauseEingabe) {
        SetQuestion(quPausenMinuten);
    } else {
        ShowMessage(QStringLiteral("Ungültiger Code"));
    }
}

void TDialogue::HandleSureToWorkOn(const QString &value)
{
    if (value == Cmd::Storno) {
        ResetDialogue();
    } else if (value == Cmd::Nein) {
        SetQuestion(quAbschluss);
    } else if (value == Cmd::Ja) {
        Report(false, m_state.BestWei_SaveKP);
    }
}
