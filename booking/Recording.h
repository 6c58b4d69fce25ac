#pragma once

#include "booking/RecordingFields.h"
#include "common/DateTime.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class TDM;
class TRecordingView;

// A booking whose commit got no answer: the server may have stored it or not. Every booking
// moves the employee's activity start from `before` to `after` (-1: not at work), so the
// employee's row tells which.
struct TUnsettledBooking
{
    QString mit;
    TDateTime before = -1;
    TDateTime after = -1;
};

// The operations that record what an employee reports at the terminal: the booking of a work
// period over the orders of the report, the arrival and departure, and the employee's state.
// The employee, activity and order tables of the data module must be open (OpenAllTables); an
// operation connects afresh when the connection was dropped.
// What one operation writes is written at once or not at all, under a lock of the employee's
// row, so that two terminals cannot record one employee twice.
// Every operation reports its own failure as one text in the view's message window and returns
// its result; no database error leaves it. What follows in the dialogue is not its concern.
class TRecorder
{
public:
    TRecorder(TDM &dm, TRecordingFields &fields, TRecordingView &view);

    enum TReportResult {
        Booked,      // everything is written; the thank-you window has been shown
        Refused,     // nothing is written: the booking was refused or the employee's state changed
        WriteFailed, // nothing is written: the database failed; the same report may be repeated
        AskFirst,    // nothing is written: the employee is to be asked first (Report's asksFirst)
    };

    // The report at the end of an activity: books the period from the employee's activity
    // start to ScanZeit and then starts the next activity at ScanZeit, or with ArbEnde ends the
    // working day at ScanZeit. All of it is written in one transaction or nothing is.
    // With asksFirst, the end of the employee's shift (GetShiftEnd) is read first, in the same
    // transaction, and when asksFirst(shiftEnd) holds, nothing is written: AskFirst.
    TReportResult Report(bool ArbEnde, bool bKeinePause, const std::function<bool(double shiftEnd)> &asksFirst = {});
    // Writes the journal entry of a report that asks first, once it goes on to write: nothing
    // is written before it returns, and what it throws ends the report.
    void JournalBeforeWriting(std::function<void()> journal) { m_journal = std::move(journal); }
    // The end of the shift the employee is working, in decimal hours of his frame (NightFrame);
    // 0 when there is none. A night worker's is that of the date on which his work began.
    // Nothing when it could not be read (message shown).
    std::optional<double> GetShiftEnd();
    // Marks the employee as not at work. False when it was not written (message shown).
    bool ClearEmployeeStart();
    // Starts the working day at `at`, with the thank-you window. False when it was not written
    // (message shown), also when another terminal clocked the employee in meanwhile.
    bool ClockIn(bool manuell, TDateTime at);
    // Clears the employee's note after it was shown. False when it was not written (message shown).
    bool ClearEmployeeMessage();

    // The last report returned AskFirst.
    bool askedFirst() const { return m_askedFirst; }
    // The last booking's, when its commit got no answer.
    const std::optional<TUnsettledBooking> &unsettled() const { return m_unsettled; }
    // Whether an unsettled booking is stored. Its transaction may still be pending on the server,
    // holding the employee's row: it is waited for up to the lock timeout, and nothing when it is
    // still pending then. Throws the database's error when the server cannot be asked.
    static std::optional<bool> Landed(TDM &dm, const TUnsettledBooking &booking);

    static const QString kSchreibfehler;
    static const QString kUngewiss;
    static const QString kAnderesTerminal;
    static const QString kGleichzeitig;
    static const QString kOffenesKommen;
    static constexpr int kAttempts = 10;

private:
    // Runs one operation, connected afresh when the connection was dropped. A database error
    // ends it: false after its German text (DbErrors: the lost connection, the held row, or
    // what the engine's error is classed as) was shown.
    bool Run(const std::function<void()> &operation);
    // Runs write in one transaction, committed when it returns Booked, by Run: WriteFailed after
    // a database error.
    TReportResult WriteAtOnce(const std::function<TReportResult()> &write);
    // WriteAtOnce's attempts. A clash with another terminal's transaction is tried again in a
    // fresh transaction, up to kAttempts in all: at a shift change every terminal adds hours to
    // the same planned-hours rows, and a transaction that began before another's commit clashes
    // with it however short both are. Still clashing, the write fails with kGleichzeitig.
    TReportResult WriteRetried(const std::function<TReportResult()> &write);
    // Runs write in the running transaction in one hand-over to the attachment's thread
    // (TDbConnection::together): a write makes a dozen round trips, and handing each over and
    // back would cost two thread wake-ups apiece. What write shows is shown once it has
    // returned, on the window's thread.
    TReportResult WriteTogether(const std::function<TReportResult()> &write);
    // Locks the employee's row; false when the employee's activity start is no longer
    // MiTatStart (-1: not at work), because another terminal recorded meanwhile.
    bool LockEmployee(TDateTime MiTatStart);
    // Runs writes of the employee's state in the caller's transaction. A clash, a held row or a
    // lost link goes on to WriteAtOnce, which tries again or lets Run report it; any other
    // failure is shown as the state that could not be written.
    TReportResult WriteState(const std::function<void()> &write);
    // Writes the employee's state on its own: WriteState in WriteAtOnce; true when written.
    bool WriteStateAtOnce(const std::function<void()> &write);
    // Books the period from tatStart to ScanZeit in the caller's transaction; true when every
    // part was booked or the rounding left nothing to book. A period that cannot be booked is
    // refused with a message.
    bool BookWorkPeriod(bool ArbEnde, bool bKeinePause, TDateTime tatStart, TDateTime arbStart);
    // GetShiftEnd in the running transaction; a shift without times gives 0 and its text in
    // missing, for the message window.
    double ShiftEnd(QString &missing);
    double DayShiftEnd(QString &missing);
    double NightShiftEnd(QString &missing);
    // Ends the working day at `at` and closes the attendance row of the arrival at arbStart.
    void WriteClockOut(TDateTime at, TDateTime arbStart);
    void WriteNextActivity(TDateTime at);
    // Whether the employee has an arrival without departure on the date of `at`.
    bool HasOpenArrival(TDateTime at);
    // The hours still open per order of the report for the activity, none negative.
    QList<double> OpenHours() const;
    void AddActualHours(const QString &ofNumm, double stunden);
    void ShowInsertResult(int result, const QString &exceptionText);

    TDM &m_dm;
    TRecordingFields &m_f;
    // While a write runs on the attachment's thread, a queue of what it shows.
    TRecordingView *m_view;
    // What the running booking does to the employee's activity start, for unsettled().
    std::optional<std::pair<TDateTime, TDateTime>> m_change;
    std::optional<TUnsettledBooking> m_unsettled;
    std::function<void()> m_journal;
    bool m_askedFirst = false;
};
