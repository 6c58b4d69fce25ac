#include "offline/Replay.h"

#include "booking/DM.h"
#include "booking/OrderClosure.h"
#include "booking/Recording.h"
#include "common/Log.h"
#include "data/DbErrors.h"
#include "offline/Backlog.h"
#include "offline/EntryState.h"
#include "offline/ReplayView.h"

#include <QScopeGuard>
#include <QSet>

const QString TReplay::kNichtAngemeldet =
    QStringLiteral("Für diese Zeit ist kein Arbeitsbeginn von Ihnen gebucht. Bitte wenden Sie sich an das Büro.");
const QString TReplay::kNichtGespeichert =
    QStringLiteral("Personalnummer %1: Ihre letzte Buchung ist nicht gebucht, bitte noch einmal buchen.");

namespace {

QString timeOfDay(TDateTime moment)
{
    return DateTime::toQDateTime(moment).toString(QStringLiteral("dd.MM. hh:mm"));
}

bool isReport(TJournalKind kind)
{
    return kind == TJournalKind::Report || kind == TJournalKind::ReportArbEnde;
}

// A write that met another terminal's transaction or a row held by another program: nothing
// is wrong with the entry, and a later attempt books it.
bool passing(const QString &reason)
{
    return reason == TRecorder::kGleichzeitig || reason == DbText::kGesperrt;
}

} // namespace

TReplay::TReplay(TDM &dm, TBacklog &backlog) : m_dm(dm), m_backlog(backlog) {}

std::optional<TReplay::TReplayed> TReplay::bookNext(TDateTime now)
{
    if (m_backlog.count() == 0)
        return std::nullopt;
    m_dm.IBCConnection.open();
    m_dm.OpenAllTables();
    // Between dialogues the tables are closed; the next dialogue opens them afresh.
    const auto closer = qScopeGuard([this] { m_dm.CloseAllTables(); });

    QSet<QString> behind;
    for (const TJournalEntry &entry : m_backlog.waiting()) {
        const QString &mit = entry.fields.mit;
        if (behind.contains(mit))
            continue;
        // Whatever becomes of it, his later entries wait for this one.
        behind.insert(mit);
        const std::optional<TResult> result = Settle(entry, now);
        if (!result)
            continue;
        m_backlog.resolve(entry.seq, result->outcome, result->reason);
        Log(entry, *result);
        return TReplayed{entry, result->outcome, result->reason};
    }
    return std::nullopt;
}

std::optional<TReplay::TResult> TReplay::Settle(const TJournalEntry &entry, TDateTime now)
{
    const TEntryState state = EntryState::of(m_dm, entry);
    if (state == TEntryState::Booked)
        return TResult{TJournalOutcome::Booked, {}};
    if (state == TEntryState::Pending)
        return std::nullopt;
    // The employee was told to book again: whatever did not land is never booked from here.
    if (m_backlog.unsettled(entry.seq))
        return TResult{TJournalOutcome::Refused, kNichtGespeichert.arg(entry.fields.mit)};
    switch (state) {
    case TEntryState::Due:
        return Book(entry);
    case TEntryState::NotAtWork:
        // His clock-in may wait in another terminal's journal.
        if (now < entry.written + m_waitBound / 86400.0)
            return std::nullopt;
        return TResult{TJournalOutcome::Refused, kNichtAngemeldet};
    case TEntryState::Gone:
        return TResult{TJournalOutcome::Refused, QStringLiteral("Personalnummer ungültig !")};
    default:
        return TResult{TJournalOutcome::Refused, TRecorder::kAnderesTerminal};
    }
}

QString TReplay::Unbookable(const TJournalEntry &entry)
{
    if (!m_dm.tbTat.findKey({entry.fields.tat}))
        return QStringLiteral("Tätigkeitsnummer ungültig!");
    // The orders were open when the employee entered them; the day of the scan is the day they
    // were tested against.
    const TDateTime day = DateTime::datePart(entry.scanned);
    const auto closer = qScopeGuard([this] { m_dm.tbAuftrag.close(); });
    for (qsizetype i = 0; i < entry.fields.auf.size(); ++i) {
        m_dm.FindOffert(entry.fields.auf.at(i).OfNumm);
        if (m_dm.tbAuftrag.eof())
            return QStringLiteral("Auftragsnummer ungültig");
        const QString closed = TOrderClosure::of(m_dm.tbAuftrag, i == 0, day).refusal();
        m_dm.tbAuftrag.close();
        if (!closed.isEmpty())
            return closed;
    }
    return {};
}

std::optional<TReplay::TResult> TReplay::Book(const TJournalEntry &entry)
{
    // The employee's row stands where the dialogue found it when he identified.
    if (!m_dm.tbMitarbei.findKey({entry.fields.mit}))
        return TResult{TJournalOutcome::Refused, QStringLiteral("Personalnummer ungültig !")};
    if (isReport(entry.kind)) {
        const QString reason = Unbookable(entry);
        if (!reason.isEmpty())
            return TResult{TJournalOutcome::Refused, reason};
    }

    TRecordingFields fields = entry.fields;
    TReplayView view;
    TRecorder recorder(m_dm, fields, view);
    bool booked = false;
    switch (entry.kind) {
    case TJournalKind::Report:
    case TJournalKind::ReportArbEnde:
        booked = recorder.Report(entry.kind == TJournalKind::ReportArbEnde, entry.keinePause) == TRecorder::Booked;
        break;
    case TJournalKind::ClockIn:
    case TJournalKind::ClockInByHand:
        booked = recorder.ClockIn(entry.kind == TJournalKind::ClockInByHand, fields.ScanZeit);
        break;
    case TJournalKind::ClearWorkingDay:
        booked = recorder.ClearEmployeeStart();
        break;
    case TJournalKind::ClearNote:
        booked = recorder.ClearEmployeeMessage();
        break;
    }
    if (booked)
        return TResult{TJournalOutcome::Booked, {}};
    // A commit without answer is looked up by the check before the next attempt, which waits
    // for its transaction; the entry stays as it is.
    if (recorder.unsettled() || !m_dm.IBCConnection.isConnected())
        throw EDbConnectionLost(DbText::kKeineVerbindung, QStringLiteral("replay of journal entry %1").arg(entry.seq));
    if (passing(view.last())) {
        zmkLog(QStringLiteral("Personalnummer %1: Meldung von %2 noch nicht nachgebucht: %3")
                   .arg(entry.fields.mit, timeOfDay(entry.fields.ScanZeit), view.last()));
        return std::nullopt;
    }
    return TResult{TJournalOutcome::Refused, view.last()};
}

void TReplay::Log(const TJournalEntry &entry, const TResult &result) const
{
    const QString when = timeOfDay(entry.fields.ScanZeit);
    if (result.outcome == TJournalOutcome::Booked)
        zmkLog(QStringLiteral("Personalnummer %1: Meldung von %2 nachgebucht").arg(entry.fields.mit, when));
    else
        zmkLog(QStringLiteral("Personalnummer %1: Meldung von %2 nicht gebucht: %3").arg(entry.fields.mit, when, result.reason));
}
