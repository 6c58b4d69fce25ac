#include "offline/EntryState.h"

#include "booking/DM.h"
#include "data/DbErrors.h"
#include "data/DbQuery.h"
#include "data/DbTransaction.h"

#include <cmath>

namespace {

// The same column written from the same value; a millisecond is far below any change.
bool same(TDateTime a, TDateTime b)
{
    if (a == -1.0 || b == -1.0)
        return a == b;
    return std::abs(a - b) < 1.0 / 86400000;
}

// An attendance row of the employee on the day with the given time in the given column, as the
// clock-in and the clock-out write it.
bool attendance(TDM &dm, const QString &mit, const QString &column, TDateTime day, TDateTime time)
{
    TDbQuery query(dm.IBCConnection, {QStringLiteral("select count(*) as ANZAHL from MIZEIT"),
                                      QStringLiteral("where MZMINUMM = :MZMINUMM and MZDATUM = :MZDATUM and ") + column
                                          + QStringLiteral(" = :ZEIT")});
    query.setParam(QStringLiteral("MZMINUMM"), mit);
    query.setParamDate(QStringLiteral("MZDATUM"), day);
    query.setParamTime(QStringLiteral("ZEIT"), time);
    query.open();
    return query.field(QStringLiteral("ANZAHL")).asInteger() > 0;
}

bool clockIn(TJournalKind kind)
{
    return kind == TJournalKind::ClockIn || kind == TJournalKind::ClockInByHand;
}

// The activity start before and after the entry's booking; -1: not at work.
TDateTime before(const TJournalEntry &entry)
{
    return clockIn(entry.kind) ? -1.0 : entry.fields.MiTatStart;
}

bool booked(TDM &dm, const TJournalEntry &entry, TDateTime tatStart)
{
    const TRecordingFields &f = entry.fields;
    switch (entry.kind) {
    case TJournalKind::Report:
        return same(tatStart, f.ScanZeit);
    case TJournalKind::ReportArbEnde: {
        // The departure closes the arrival's row, dated on the day the work started.
        const TDateTime arbStart = entry.MiArbStart != -1.0 ? entry.MiArbStart : f.MiTatStart;
        return tatStart == -1.0 && attendance(dm, f.mit, QStringLiteral("MZGEHT"), arbStart, f.ScanZeit);
    }
    case TJournalKind::ClockIn:
    case TJournalKind::ClockInByHand:
        return attendance(dm, f.mit, QStringLiteral("MZKOMMT"), f.ScanZeit, f.ScanZeit);
    case TJournalKind::ClearWorkingDay:
        return tatStart == -1.0;
    case TJournalKind::ClearNote:
        // Clearing the note again writes what is there: it is simply booked again.
        return false;
    }
    return false;
}

} // namespace

TEntryState EntryState::of(TDM &dm, const TJournalEntry &entry)
{
    TDbTransaction wait(dm.IBCConnection);
    TDbQuery row(dm.IBCConnection,
                 {QStringLiteral("select MITATSTART,"),
                  QStringLiteral("  case when MIAUSTR is null or MIAUSTR > current_date then 1 else 0 end as IMDIENST"),
                  QStringLiteral("from MITARBEI where MINUMM = :MINUMM")});
    row.setParam(QStringLiteral("MINUMM"), entry.fields.mit);
    try {
        row.open();
    } catch (const EDbLocked &) {
        return TEntryState::Pending;
    }
    if (row.eof())
        return TEntryState::Gone;
    const TDbField field = row.field(QStringLiteral("MITATSTART"));
    const TDateTime tatStart = field.isNull() ? -1.0 : field.asDateTime();
    const bool inService = row.field(QStringLiteral("IMDIENST")).asInteger() == 1;
    row.close();

    if (booked(dm, entry, tatStart))
        return TEntryState::Booked;
    if (!inService)
        return TEntryState::Gone;
    if (entry.kind == TJournalKind::ClearNote || same(tatStart, before(entry)))
        return TEntryState::Due;
    if (tatStart == -1.0)
        return TEntryState::NotAtWork;
    return TEntryState::MovedOn;
}
