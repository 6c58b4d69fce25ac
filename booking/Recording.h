#pragma once

#include "booking/RecordingFields.h"
#include "common/DateTime.h"

#include <QString>

class TDM;
class TRecordingView;

// The operations that record what an employee reports at the terminal: the booking of a work
// period over the orders of the report, the arrival and departure, and the employee's state.
// The employee, activity and order tables of the data module must be open (OpenAllTables).
class TRecorder
{
public:
    TRecorder(TDM &dm, TRecordingFields &fields, TRecordingView &view);

    // Books the period from the employee's activity start to ScanZeit. True when the last
    // booking succeeded or there was nothing to book; then the thank-you window has been shown.
    bool BookWorkPeriod(bool ArbEnde, bool bKeinePause);
    // The end of today's shift of the employee in decimal hours; 0 when there is none.
    double GetShiftEnd();
    // Marks the employee as not at work. False when the write failed (message shown, dialogue reset).
    bool ClearEmployeeStart();
    // Starts the working day at `at`. False when a write failed (message shown, dialogue kept).
    bool ClockIn(bool manuell, TDateTime at);
    // Ends the working day at `at`. False when a write failed (message shown).
    bool ClockOut(TDateTime at);
    // The next activity starts at `at`. False when the write failed (message shown).
    bool StartNextActivity(TDateTime at);
    // Clears the employee's note after it was shown.
    void ClearEmployeeMessage();

    static const QString kSchreibfehler;

private:
    // The hours still open per order of the report for the activity, none negative.
    QList<double> OpenHours() const;
    void AddActualHours(const QString &ofNumm, double stunden);
    void ShowInsertResult(int result, const QString &exceptionText);

    TDM &m_dm;
    TRecordingFields &m_f;
    TRecordingView &m_view;
};
