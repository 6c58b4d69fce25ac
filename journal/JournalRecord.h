#pragma once

#include "booking/RecordingFields.h"
#include "common/DateTime.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The recording operations that write, as the journal names them.
enum class TJournalKind {
    Report,           // a report that goes on working
    ReportArbEnde,    // a report that ends the working day
    ClockIn,          // the work starts at the scan, by Ja
    ClockInByHand,    // the work starts at a time entered by hand
    ClearWorkingDay,  // a working day not signed off is cleared
    ClearNote,        // the employee's note is cleared after it was shown
};

// One confirmed input: everything a recording operation is given, so that it can be booked again
// as the same operation, and what the terminal knew of the employee when he identified.
struct TJournalEntry
{
    qint64 seq = 0;
    QString terminal;
    TDateTime written = 0; // when the entry was appended
    TJournalKind kind = TJournalKind::Report;
    // mit, tat, the orders and offers in their order, the break minutes (-1: none entered), the
    // remark, the night flag, and MiTatStart, the activity start as read (-1: not at work).
    // ScanZeit is the moment the operation books: the end of a report, the start of a clock-in.
    TRecordingFields fields;
    TDateTime scanned = 0;  // the moment of the scan
    bool byHand = false;    // ScanZeit was entered by hand
    bool keinePause = false;
    TDateTime MiArbStart = -1; // the work start as read; -1: not at work
};

enum class TJournalOutcome {
    Booked,
    Refused, // nothing was written; the reason is the text the employee read
    Unknown, // the commit got no answer: whether it was stored is settled by a later input
};

// What became of an entry; an unknown one is followed by its settled result.
struct TJournalResult
{
    qint64 seq = 0;
    qint64 entry = 0;
    TDateTime written = 0;
    TJournalOutcome outcome = TJournalOutcome::Booked;
    QString reason;
};

using TJournalRecord = std::variant<TJournalEntry, TJournalResult>;

// A record as one line of compact JSON, UTF-8, and back.
namespace JournalRecord {

qint64 seq(const TJournalRecord &record);
void setSeq(TJournalRecord &record, qint64 seq);
QByteArray toJson(const TJournalRecord &record);
// Nothing when the text is no record of this journal.
std::optional<TJournalRecord> fromJson(const QByteArray &json);

} // namespace JournalRecord
