#pragma once

#include "dialogue/CommandLine.h"
#include "dialogue/DialogueView.h"
#include "dialogue/Question.h"
#include "booking/PanelFigures.h"
#include "booking/Recording.h"
#include "booking/RecordingFields.h"
#include "journal/JournalRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TBacklog;
class TDM;
class TJournal;

// What the dialogue has gathered so far; the recording operations read their part of it.
struct TDialogueState : TRecordingFields
{
    int qu = quPersonalnummer;
    bool TABDEZeit = false;
    bool NichtAbgemeldet = false;
    bool BestWei_SaveKP = false;
    TDateTime mantim = 0;
    int manstd = 0;
    int manmin = 0;
    int ArbBegStd = 0;
    int ArbBegMin = 0;
    int TatEndStd = 0;
    int TatEndMin = 0;
    // Minutes after the end of the shift in which a report asks whether work goes on.
    int rundEndeAb = 0;
    // The moment of the scan, which ScanZeit keeps unless a time is entered by hand, and the
    // work start as read then (-1: not at work); the journal keeps both with each booking.
    TDateTime Gescannt = 0;
    TDateTime MiArbStart = -1;
};

// The question-and-answer dialogue of one employee after the other: the questions and their
// handlers, the entries by hand, the recording and the panel's figures. It works on the data
// module the session hands it and shows itself through its view.
class TDialogue
{
public:
    // The link went while a dialogue was under way and the terminal goes on offline.
    static const QString kNochEinmalOffline;

    // Every recording operation that writes is first appended to the journal.
    TDialogue(IDialogueView &view, TJournal &journal);

    void SetOptions(const TCommandLineOptions &options) { m_options = options; }

    // The data module to work on; none after the power-off or the close decision.
    void SetDataModule(TDM *dm) { DM = dm; }
    // The company's settings, read once at start-up.
    void ReadSettings();

    // With the offline operation on, the bookings kept for later; none without it.
    void SetBacklog(TBacklog *backlog) { m_backlog = backlog; }
    // The connection points at the local copy: every booking is kept for later.
    void SetOffline(bool offline) { m_offline = offline; }
    // A recording operation lost the link: the terminal goes offline. Told once per loss.
    enum class TLinkLost {
        No,
        BookingKept,   // the booking's write, before its commit: the entry waits in the backlog
        DialogueEnded, // a step on the way: the dialogue ended with the link's message
    };
    TLinkLost takeLinkLost() { return std::exchange(m_linkLost, TLinkLost::No); }
    // What became of a kept booking, told at the employee's next scan on this terminal.
    void TellLater(const TJournalEntry &entry, TJournalOutcome outcome, const QString &reason);

    // The value of one input for the current question; false when it was dropped without any
    // effect.
    bool Handle(const QString &value);
    void ResetDialogue();
    void RefreshInfoPanel();
    // Forgets the orders of a dialogue that the power-off ends.
    void DropOrders() { m_state.auf.clear(); }

    // A message box, with no read kept open while it waits.
    void ShowMessageBox(TMessageIcon icon, const QString &text);
    // The message window's text, replacing any; counted, so that the session can tell whether
    // a message of its own is still the one shown.
    void ShowMessage(const QString &text);
    int messagesShown() const { return m_messagesShown; }
    // A booking whose commit got no answer is looked up at the next input, which it takes:
    // the message window then tells whether it was stored.
    bool hasUnsettledBooking() const { return m_unsettled.has_value(); }
    void SettleBooking();

    IDialogueView &view() { return m_view; }
    int question() const { return m_state.qu; }
    const TDialogueState &state() const { return m_state; }

private:
    // questions (Dialogue.cpp)
    bool HandleState(const QString &value);
    // Whatever way question 1 ends without an employee, the tables are closed again and the
    // idle timer runs, so that an unattended terminal drops its connection.
    void HandlePersonnelNumber(const QString &value);
    void IdentifyEmployee(const QString &value);
    void EndWithoutEmployee();
    void HandleWorkStart(const QString &value);
    void HandleActivity(const QString &value);
    // Storno and Suche, at the questions that offer both; false for any other value.
    bool HandleStornoOrSearch(const QString &value);
    // An order or offer, the first of the report (states 4 and 15) or a further one (8 and 16).
    // The order query answers one lookup and keeps no transaction open.
    void HandleOrder(const QString &value);
    // Looks the value up as an order (states 4 and 8) or an offer (15 and 16); false after the
    // message when there is none.
    bool FindOrderOrOffer(const QString &value);
    void HandleCompletion(const QString &value);
    void HandleSureToWorkOn(const QString &value);
    // entries by hand (ManualEntry.cpp)
    // A time given by hand, asked as hours and then as minutes: the minute question follows its
    // hour question.
    struct TTimeEntry
    {
        int hourQuestion;
        int &hour;
        int &minute;
    };
    // The time entry whose hour or minute question is asked; none at the break question.
    std::optional<TTimeEntry> TimeEntryAsked();
    bool HandleManualEntry(const QString &value);
    void TakeBreakMinutes(int n);
    void TakeEnteredTime(int hourQuestion, TDateTime entered);
    // The end of the work on the first order, for the report (question 5 and 6).
    void TakeOrderEnd(TDateTime entered);
    // The end of the running activity given afterwards (questions 13 and 14).
    void TakeActivityEnd(TDateTime entered);
    void SearchKeyIntoInput();
    // The kind of the activity chosen in state 3: the current row of the activity table.
    QString ActivityType() const;
    void AddCurrentOrder();

    // prompts (Prompts.cpp)
    void SetQuestion(int n);

    // information panel (InfoPanel.cpp): the employee's lines, which give the hours of his open
    // interval, and the first order's
    double ShowEmployee(TPanelDisplay &panel);
    void ShowFirstOrder(TPanelDisplay &panel, const TAuftrag &a, double h);

    // recording (Recording.cpp): the recording operations with the dialogue's fields. A booking
    // ends the dialogue whatever its result; a step returns whether the dialogue goes on.
    // Books the report; with asksFirst (TRecorder::Report) true when nothing was booked because
    // the employee is to be asked first.
    bool Report(bool ArbEnde, bool bKeinePause, const std::function<bool(double shiftEnd)> &asksFirst = {});
    // The report at the Ja, unless the employee is asked first whether he works on.
    void ReportAtJa(bool keinePause);
    // Whether a Ja shortly after the end of the shift asks whether the employee works on.
    bool AsksWhetherWorkingOn(double shiftEnd) const;
    void ClockIn(bool manual, TDateTime time);
    std::optional<double> GetShiftEnd();
    bool ClearEmployeeStart();
    // Clears the employee's note, which the message window shows.
    void ClearEmployeeMessage(const QString &note);
    // What a recording operation is to the dialogue, for what follows its result.
    enum class TRecording {
        Booking,    // records the report or the arrival: the dialogue ends with it
        Step,       // a step on the way to the next question: the dialogue goes on if it succeeded
        Secondary,  // a step whose failure costs nothing but a retry at the next scan
    };
    // Runs one recording operation on a copy of the dialogue's fields, with the view's message
    // and thank-you windows, and decides what follows; true when the dialogue goes on. An
    // operation that writes comes with its journal entry, which is durable before it writes,
    // and its result is appended after it; without the entry on the disk nothing is written.
    // When the entry is written: before the operation runs, or by the recorder before the
    // first write of a report that may ask first (TRecorder::Report).
    enum class TJournalWhen { BeforeRunning, BeforeWriting };
    bool Record(TRecording kind, std::optional<TJournalEntry> entry,
                const std::function<bool(TRecorder &recorder)> &operation,
                TJournalWhen when = TJournalWhen::BeforeRunning);
    // The journal entry of an operation with the dialogue's answers as they stand.
    TJournalEntry JournalEntry(TJournalKind kind) const;
    // The employee's bookings are kept for later rather than booked: the terminal is offline,
    // or bookings of his wait on this terminal, which his new one must not overtake.
    bool KeepsForLater() const;
    // Keeps the entry in the backlog; what follows is as after a booking (or a step) made.
    bool Keep(TRecording kind, TJournalEntry entry);
    bool Kept(TRecording kind);
    // An entry the journal or the backlog did not take is not booked: the employee reads why.
    bool RefuseUnjournaled(const QString &why);
    // Identifies the employee and tells him what became of his kept bookings.
    void IdentifyAndTell(const QString &value);
    void JournalResult(qint64 entry, TJournalOutcome outcome, const QString &reason);

    IDialogueView &m_view;
    TCommandLineOptions m_options;
    TDialogueState m_state;
    TDM *DM = nullptr;
    std::optional<TUnsettledBooking> m_unsettled;
    // The journal's entry of the unsettled booking, whose settled result is appended to it.
    std::optional<qint64> m_unsettledEntry;
    TJournal &m_journal;
    TBacklog *m_backlog = nullptr;
    bool m_offline = false;
    TLinkLost m_linkLost = TLinkLost::No;
    // Per personnel number, the replayed bookings not yet told.
    QHash<QString, QStringList> m_news;
    // The personnel number the running scan identified, and the last text of the message window.
    QString m_identified;
    QString m_lastMessage;
    int m_messagesShown = 0;
    // The employee's row was read by this input and not written since: the panel shows it as read.
    bool m_employeeRowCurrent = false;
    // The activity's row was read by this input: the panel shows it as read.
    bool m_activityRowCurrent = false;

    TPanelFigures m_figures;
};
