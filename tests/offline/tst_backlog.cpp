/*
 * Tests how the offline backlog is read from a journal on disk and how its waiting entries change
 * an employee's state. Helpers build journal entries for employees on one fixed day, and the clock
 * is fixed at 16:00 of that day. One test writes a journal, closes it, and reopens it to check
 * what still waits and that the backlog's add and resolve survive another reopen. A data-driven
 * test then applies each employee's waiting entries over a state as read.
 */
#include "common/Clock.h"
#include "journal/Journal.h"
#include "offline/Backlog.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

TDateTime montag()
{
    return DateTime::fromQDate(QDate(2026, 3, 2));
}

// The parsed hh:mm time is added to the fixed day, so every helper time falls on that one day.
TDateTime at(const char *time)
{
    return montag() + DateTime::fromQTime(QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm")));
}

// Both the journal time and the scan time are the scan, so an entry's journal order follows its
// scan times.
TJournalEntry entry(TJournalKind kind, const QString &mit, TDateTime scan)
{
    TJournalEntry e;
    e.kind = kind;
    e.written = scan;
    e.fields.mit = mit;
    e.fields.ScanZeit = scan;
    return e;
}

// An input journaled by the dialogue online, with its result.
void booked(TJournal &journal, TJournalEntry e, TJournalOutcome outcome)
{
    // append returns the sequence number that the result must point to in its entry field.
    const qint64 seq = journal.append(e);
    journal.append(TJournalResult{.entry = seq, .written = e.written, .outcome = outcome, .reason = QString()});
}

// Keeps the backlog's order, so comparing these lists also checks that entries wait in sequence
// order.
QList<qint64> seqs(const QList<TJournalEntry> &entries)
{
    QList<qint64> result;
    for (const TJournalEntry &e : entries)
        result << e.seq;
    return result;
}

using Steps = QList<QPair<TJournalKind, QString>>; // kind, "hh:mm" of the scan

} // namespace

// Needed so the data columns and QFETCH can hold employee states.
Q_DECLARE_METATYPE(TBacklog::TEmployeeState)

class TestBacklog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::setFixed(at("16:00")); }

    // What waits is read from the journal as it stands after a run: entries without a result and
    // those whose commit got no answer; the rest is done. What add and resolve change stands in
    // the journal, so that the next start reads it so.
    void readsWhatWaitsAndKeepsItsChanges()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        // Declared outside the block so the sequence numbers stay usable after the first journal
        // is closed.
        qint64 open7 = 0;
        qint64 unknown8 = 0;
        {
            // This journal is destroyed at the end of the block, so the backlog below reads only
            // what reached the folder.
            TJournal journal(folder);
            booked(journal, entry(TJournalKind::ClockIn, "7", at("07:00")), TJournalOutcome::Booked);
            booked(journal, entry(TJournalKind::Report, "8", at("07:30")), TJournalOutcome::Refused);
            open7 = journal.append(entry(TJournalKind::Report, "7", at("08:00")));
            unknown8 = journal.append(entry(TJournalKind::Report, "8", at("09:00")));
            // A result of Unknown keeps the entry waiting but marks it as unsettled, unlike open7,
            // which has no result at all.
            journal.append(TJournalResult{.entry = unknown8, .outcome = TJournalOutcome::Unknown, .reason = {}});
            // An unknown settled later by the dialogue is done.
            const qint64 settled = journal.append(entry(TJournalKind::ClockIn, "9", at("09:30")));
            journal.append(TJournalResult{.entry = settled, .outcome = TJournalOutcome::Unknown, .reason = {}});
            // The later Booked result for the same entry overrides its Unknown, so employee 9 has
            // nothing waiting.
            journal.append(TJournalResult{.entry = settled, .outcome = TJournalOutcome::Booked, .reason = {}});
        }

        TJournal journal(folder);
        TBacklog backlog(journal);
        QCOMPARE(seqs(backlog.waiting()), (QList<qint64>{open7, unknown8}));
        QVERIFY(!backlog.unsettled(open7));
        QVERIFY(backlog.unsettled(unknown8));
        QVERIFY(backlog.hasWaiting("7"));
        QVERIFY(!backlog.hasWaiting("9"));

        const qint64 added = backlog.add(entry(TJournalKind::ReportArbEnde, "9", at("10:00")));
        // Resolving open7 leaves employee 7 with nothing waiting, because the open entry was his
        // only one.
        backlog.resolve(open7, TJournalOutcome::Refused, QStringLiteral("Grund"));
        QCOMPARE(seqs(backlog.waiting()), (QList<qint64>{unknown8, added}));
        QCOMPARE(backlog.count(), 2);
        QVERIFY(!backlog.hasWaiting("7"));

        // A fresh journal over the same folder shows that add and resolve were written, not only
        // held in memory.
        TJournal again(folder);
        TBacklog reread(again);
        QCOMPARE(seqs(reread.waiting()), (QList<qint64>{unknown8, added}));
        // resolve's result is the last record, because it was appended after the entry that add
        // wrote.
        const auto result = std::get<TJournalResult>(again.read().records.last());
        QCOMPARE(result.entry, open7);
        QCOMPARE(result.outcome, TJournalOutcome::Refused);
        QCOMPARE(result.reason, QStringLiteral("Grund"));
    }

    void overlay_data()
    {
        QTest::addColumn<Steps>("steps"); // employee 7's waiting entries, in order
        QTest::addColumn<TBacklog::TEmployeeState>("read");
        QTest::addColumn<TBacklog::TEmployeeState>("expected");

        // The first field is arbStart and the second is tatStart, which the rows below rely on; a
        // default state is away from work.
        const TBacklog::TEmployeeState atWork{at("07:00"), at("08:00")};
        const TBacklog::TEmployeeState away;
        QTest::newRow("nothing waiting: as read") << Steps{} << atWork << atWork;
        QTest::newRow("report: activity from the scan")
            << Steps{{TJournalKind::Report, "09:00"}} << atWork << TBacklog::TEmployeeState{at("07:00"), at("09:00")};
        QTest::newRow("two reports: the later one's")
            << Steps{{TJournalKind::Report, "09:00"}, {TJournalKind::Report, "10:00"}} << atWork
            << TBacklog::TEmployeeState{at("07:00"), at("10:00")};
        QTest::newRow("end of the day") << Steps{{TJournalKind::Report, "09:00"}, {TJournalKind::ReportArbEnde, "12:00"}}
                                        << atWork << away;
        QTest::newRow("working day cleared") << Steps{{TJournalKind::ClearWorkingDay, "06:00"}} << atWork << away;
        QTest::newRow("clock-in by Ja") << Steps{{TJournalKind::ClockIn, "07:10"}} << away
                                        << TBacklog::TEmployeeState{at("07:10"), at("07:10")};
        QTest::newRow("cleared, clocked in by hand, reported")
            << Steps{{TJournalKind::ClearWorkingDay, "06:00"}, {TJournalKind::ClockInByHand, "06:30"},
                     {TJournalKind::Report, "11:00"}}
            << atWork << TBacklog::TEmployeeState{at("06:30"), at("11:00")};
        // Clearing a note touches neither start time.
        QTest::newRow("note cleared: as read") << Steps{{TJournalKind::ClearNote, "09:00"}} << atWork << atWork;
    }
    void overlay()
    {
        QFETCH(Steps, steps);
        QFETCH(TBacklog::TEmployeeState, read);
        QFETCH(TBacklog::TEmployeeState, expected);
        QTemporaryDir dir;
        TJournal journal(dir.filePath(QStringLiteral("journal")));
        TBacklog backlog(journal);
        // Another employee's entries, before and between, change nothing of his.
        backlog.add(entry(TJournalKind::ReportArbEnde, "8", at("06:00")));
        for (const auto &[kind, time] : steps) {
            backlog.add(entry(kind, "7", at(qPrintable(time))));
            backlog.add(entry(TJournalKind::ClockIn, "8", at(qPrintable(time))));
        }
        // Only the two start times are compared, so other fields of the state are not checked
        // here.
        const TBacklog::TEmployeeState state = backlog.overlay("7", read);
        QCOMPARE(state.arbStart, expected.arbStart);
        QCOMPARE(state.tatStart, expected.tatStart);
    }
};

// Runs without a GUI application object, because only the journal and the backlog are used.
QTEST_GUILESS_MAIN(TestBacklog)
#include "tst_backlog.moc"
