// The recording operations, run with the dialogue's fields and the view's message and
// thank-you windows.

#include "dialogue/Dialogue.h"

#include "booking/Recording.h"
#include "booking/RecordingFields.h"
#include "booking/RecordingView.h"
#include "common/Log.h"
#include "booking/DM.h"
#include "booking/NightFrame.h"
#include "data/DbErrors.h"
#include "data/DbReadPause.h"
#include "common/Clock.h"
#include "common/ZmkError.h"
#include "journal/Journal.h"
#include "offline/Backlog.h"

#include <QSysInfo>

namespace {

class TDialogueRecordingView final : public TRecordingView
{
public:
    TDialogueRecordingView(const QString &mit, TDbConnection &connection, IDialogueView &view,
                           std::function<void(const QString &)> message, std::function<void(const QString &)> messageBox)
        : m_mit(mit), m_connection(connection), m_view(view), m_message(std::move(message)),
          m_messageBox(std::move(messageBox))
    {
    }

    // Every message of a recording operation tells of something not recorded: the log keeps it
    // with the personnel number, and nothing more of the employee.
    void ShowMessage(const QString &text) override
    {
        logFailure(text);
        m_shown = text;
        m_message(text);
    }
    void ShowUnsettled(const QString &text) override
    {
        m_shown = text;
        zmkLog(QStringLiteral("Personalnummer %1: Buchung ohne Antwort der Datenbank, gespeichert oder nicht: wird bei "
                              "der nächsten Eingabe geprüft")
                   .arg(m_mit));
        m_message(text);
    }
    void ShowThankYou() override
    {
        const TDbReadPause pause(m_connection);
        m_view.ShowThankYou();
    }
    void ShowMessageBox(const QString &text) override
    {
        logFailure(text);
        m_shown = text;
        m_messageBox(text);
    }

    // The last text the employee read, the reason of a booking not made.
    const QString &shown() const { return m_shown; }

private:
    void logFailure(const QString &text) const
    {
        zmkLog(QStringLiteral("Personalnummer %1 nicht gebucht: %2").arg(m_mit, text));
    }

    QString m_mit;
    TDbConnection &m_connection;
    IDialogueView &m_view;
    std::function<void(const QString &)> m_message;
    std::function<void(const QString &)> m_messageBox;
    QString m_shown;
};

const QString kJournalFehler =
    QStringLiteral("Die Buchung kann nicht gespeichert werden (Journal). Bitte im Büro melden.");
const QString kGespeichert = QStringLiteral("Gespeichert. Wird gebucht, sobald die Datenbank erreichbar ist.");

} // namespace

const QString TDialogue::kNochEinmalOffline =
    QStringLiteral("Die Datenbank ist nicht erreichbar. Bitte noch einmal beginnen: Ihre Meldung wird gespeichert.");

// The one rule of the recording operations. An operation reports each of its failures itself,
// as one German text in the message window that the log keeps with the personnel number, lets
// no database error out and returns its result; it never touches the dialogue. What follows is
// decided here alone, the same way for every operation:
// - A booking ends the dialogue at question 1 whatever its result: booked, after the thank-you
//   window; refused or failed, with its message left shown. The next scan reads the employee's
//   state afresh, so that a repeated report starts from what the database holds.
// - A step on the way to the next question (the shift end, the clearing of a working day not
//   signed off) lets the dialogue go on when it succeeded, and ends it like a booking when not.
// - The clearing of the employee's note is secondary: a note not cleared shows again at the
//   next scan, so its failure ends the dialogue only when it has cost the connection.
//
// The journal is written here rather than in the recorder: the recorder is the operation that a
// journaled entry is booked with again, and here the entry has every answer of the dialogue.
bool TDialogue::Record(TRecording kind, std::optional<TJournalEntry> entry,
                       const std::function<bool(TRecorder &)> &operation, TJournalWhen when)
{
    if (entry && KeepsForLater()) {
        // Clearing the note is no booking: offline the note waits for a scan online, and online it
        // need not wait behind his kept bookings.
        if (kind == TRecording::Secondary)
            return m_offline || Record(kind, std::nullopt, operation);
        return Keep(kind, std::move(*entry));
    }
    std::optional<qint64> journaled;
    std::optional<QString> journalFailure;
    const auto journal = [&] {
        try {
            journaled = m_journal.append(*entry);
        } catch (const EZmkError &e) {
            journalFailure = e.message();
            throw;
        }
    };
    if (entry && when == TJournalWhen::BeforeRunning) {
        try {
            journal();
        } catch (const EZmkError &) {
            return RefuseUnjournaled(*journalFailure);
        }
    }
    TRecordingFields fields = m_state;
    TDialogueRecordingView view(
        m_state.mit, DM->IBCConnection, m_view, [this](const QString &text) { ShowMessage(text); },
        [this](const QString &text) { ShowMessageBox(TMessageIcon::None, text); });
    // Whatever the operation writes, the employee's row is read afresh before it is shown.
    m_employeeRowCurrent = false;
    TRecorder recorder(*DM, fields, view);
    if (entry && when == TJournalWhen::BeforeWriting)
        recorder.JournalBeforeWriting(journal);
    bool succeeded = false;
    try {
        succeeded = operation(recorder);
    } catch (const EZmkError &) {
        if (!journalFailure)
            throw;
        return RefuseUnjournaled(*journalFailure);
    }
    // Nothing was journaled or written: the report waits for the employee's answer.
    if (recorder.askedFirst())
        return true;
    if (recorder.unsettled()) {
        m_unsettled = recorder.unsettled();
        m_unsettledEntry = journaled;
    } else if (journaled && m_backlog && !succeeded && !DM->IBCConnection.isConnected()) {
        // The write lost the link before its commit: nothing is stored, and the entry waits in
        // the backlog for the server rather than being refused.
        entry->seq = *journaled;
        m_backlog->adopt(std::move(*entry));
        m_linkLost = TLinkLost::BookingKept;
        return Kept(kind);
    }
    if (journaled)
        JournalResult(*journaled,
                      recorder.unsettled() ? TJournalOutcome::Unknown
                      : succeeded          ? TJournalOutcome::Booked
                                           : TJournalOutcome::Refused,
                      succeeded ? QString() : view.shown());
    const bool goesOn = kind == TRecording::Secondary ? succeeded || DM->IBCConnection.isConnected()
                                                      : kind == TRecording::Step && succeeded;
    // A step on the way lost the link: what the employee confirms next may be kept offline.
    if (!goesOn && m_backlog && !DM->IBCConnection.isConnected() && !recorder.unsettled())
        m_linkLost = TLinkLost::DialogueEnded;
    if (!goesOn)
        ResetDialogue();
    return goesOn;
}

bool TDialogue::KeepsForLater() const
{
    return m_backlog && (m_offline || m_backlog->hasWaiting(m_state.mit));
}

bool TDialogue::Keep(TRecording kind, TJournalEntry entry)
{
    try {
        m_backlog->add(std::move(entry));
    } catch (const EZmkError &e) {
        return RefuseUnjournaled(e.message());
    }
    return Kept(kind);
}

bool TDialogue::RefuseUnjournaled(const QString &why)
{
    // Nothing is written that the journal does not hold.
    zmkLog(QStringLiteral("Personalnummer %1 nicht gebucht: %2").arg(m_state.mit, why));
    ShowMessage(kJournalFehler);
    ResetDialogue();
    return false;
}

bool TDialogue::Kept(TRecording kind)
{
    zmkLog(QStringLiteral("Personalnummer %1 gespeichert: wird gebucht, sobald die Datenbank erreichbar ist").arg(m_state.mit));
    // The employee's state as the kept entry leaves it is what the next question builds on.
    if (kind == TRecording::Step)
        return true;
    ShowMessage(kGespeichert);
    ResetDialogue();
    return false;
}

TJournalEntry TDialogue::JournalEntry(TJournalKind kind) const
{
    TJournalEntry entry;
    entry.terminal = QSysInfo::machineHostName();
    entry.written = Clock::Now();
    entry.kind = kind;
    entry.fields = m_state;
    entry.scanned = m_state.Gescannt;
    entry.byHand = m_state.ScanZeit != m_state.Gescannt;
    entry.MiArbStart = m_state.MiArbStart;
    return entry;
}

// A result not written leaves its entry without one, which the office's listing shows as open:
// the entry itself is on the disk, and the booking's own state tells whether it was made. So the
// result waits for the next record's sync: a booking costs one synchronous write, its entry's.
// With the offline work on, an entry whose result the power took is looked up by the replay at
// the next start: booked already, or booked then, before anything else of the employee's.
void TDialogue::JournalResult(qint64 entry, TJournalOutcome outcome, const QString &reason)
{
    try {
        m_journal.append(TJournalResult{.entry = entry, .written = Clock::Now(), .outcome = outcome, .reason = reason},
                         TJournal::TSync::WithNext);
    } catch (const EZmkError &e) {
        zmkLog(QStringLiteral("Journal: Ergebnis von Eintrag %1 nicht geschrieben: %2").arg(entry).arg(e.message()));
    }
}

bool TDialogue::Report(bool ArbEnde, bool bKeinePause, const std::function<bool(double shiftEnd)> &asksFirst)
{
    TJournalEntry entry = JournalEntry(ArbEnde ? TJournalKind::ReportArbEnde : TJournalKind::Report);
    entry.keinePause = bKeinePause;
    return Record(
        TRecording::Booking, std::move(entry),
        [&](TRecorder &recorder) { return recorder.Report(ArbEnde, bKeinePause, asksFirst) == TRecorder::Booked; },
        asksFirst ? TJournalWhen::BeforeWriting : TJournalWhen::BeforeRunning);
}

bool TDialogue::AsksWhetherWorkingOn(double shiftEnd) const
{
    // Shortly after the end of the shift the employee more likely forgot to sign off.
    const double afterShiftEnd = NightFrame::hours(m_state.ScanZeit, m_state.nacht) - shiftEnd;
    return afterShiftEnd > 0 && afterShiftEnd < m_state.rundEndeAb / 60.0;
}

void TDialogue::ReportAtJa(bool keinePause)
{
    const auto askWhetherWorkingOn = [&] {
        m_state.BestWei_SaveKP = keinePause;
        SetQuestion(quSicherWeiterarbeiten);
    };
    if (KeepsForLater()) {
        // The report is kept, not booked: the shift's end is read on its own.
        const std::optional<double> shiftEnd = GetShiftEnd();
        if (!shiftEnd)
            return;
        if (AsksWhetherWorkingOn(*shiftEnd))
            askWhetherWorkingOn();
        else
            Report(false, keinePause);
        return;
    }
    // The shift's end is read in the booking's transaction, which ends before the question.
    if (Report(false, keinePause, [this](double shiftEnd) { return AsksWhetherWorkingOn(shiftEnd); }))
        askWhetherWorkingOn();
}

void TDialogue::ClockIn(bool manual, TDateTime time)
{
    TJournalEntry entry = JournalEntry(manual ? TJournalKind::ClockInByHand : TJournalKind::ClockIn);
    entry.fields.ScanZeit = time;
    entry.byHand = manual;
    Record(TRecording::Booking, std::move(entry), [&](TRecorder &recorder) { return recorder.ClockIn(manual, time); });
}

std::optional<double> TDialogue::GetShiftEnd()
{
    std::optional<double> end;
    Record(TRecording::Step, std::nullopt, [&](TRecorder &recorder) {
        end = recorder.GetShiftEnd();
        return end.has_value();
    });
    return end;
}

bool TDialogue::ClearEmployeeStart()
{
    return Record(TRecording::Step, JournalEntry(TJournalKind::ClearWorkingDay),
                  [](TRecorder &recorder) { return recorder.ClearEmployeeStart(); });
}

void TDialogue::ClearEmployeeMessage(const QString &note)
{
    bool cleared = false;
    const bool goesOn = Record(TRecording::Secondary, JournalEntry(TJournalKind::ClearNote), [&](TRecorder &recorder) {
        cleared = recorder.ClearEmployeeMessage();
        return cleared;
    });
    // The employee reads his note rather than the failure to clear it, which the log keeps; the
    // note shows again at the next scan.
    if (goesOn && !cleared)
        ShowMessage(note);
}

void TDialogue::SettleBooking()
{
    if (!m_unsettled)
        return;
    const QString &who = m_unsettled->mit;
    try {
        DM->IBCConnection.open();
        const std::optional<bool> fate = TRecorder::Landed(*DM, *m_unsettled);
        if (!fate) {
            // Its transaction is still pending on the server; the next input looks again.
            zmkLog(QStringLiteral("Personalnummer %1: Buchung ohne Antwort der Datenbank noch offen").arg(who));
            ShowMessage(QStringLiteral("Personalnummer %1: Ob Ihre letzte Buchung gebucht ist, steht noch nicht fest. "
                                       "Bitte gleich noch einmal eine Eingabe machen.")
                            .arg(who));
            return;
        }
        const bool landed = *fate;
        zmkLog(QStringLiteral("Personalnummer %1: Buchung ohne Antwort der Datenbank %2")
                   .arg(who, landed ? QStringLiteral("gespeichert") : QStringLiteral("nicht gespeichert")));
        const QString told = landed ? QStringLiteral("Personalnummer %1: Ihre letzte Buchung ist gebucht.").arg(who)
                                    : QStringLiteral("Personalnummer %1: Ihre letzte Buchung ist nicht gebucht, bitte "
                                                     "noch einmal buchen.")
                                          .arg(who);
        ShowMessage(told);
        if (m_unsettledEntry)
            JournalResult(*m_unsettledEntry, landed ? TJournalOutcome::Booked : TJournalOutcome::Refused,
                          landed ? QString() : told);
        m_unsettled.reset();
        m_unsettledEntry.reset();
    } catch (const EDbError &e) {
        // Still no answer: the next input asks again.
        ShowMessage(e.message());
    }
}
