#include "booking/BookingFixture.h"
#include "booking/DM.h"
#include "booking/Recording.h"
#include "common/Clock.h"
#include "data/DbErrors.h"
#include "journal/Journal.h"
#include "offline/Backlog.h"
#include "offline/Replay.h"

#include <QTemporaryDir>
#include <QTest>

using namespace BookingFixture;

namespace {

// Shift F on Mondays: 7 to 16, unpaid breaks 9-9.25 and 12-12.5, worked by employees 7 and 8.
// Activities P1 (on orders) and I1 (general); orders OF1 (A1) and OF2 (A2) for P1 with 4 and 2
// hours still open.
void arrange(TestDatabase &db)
{
    for (const char *mit : {"7", "8"}) {
        addEmployee(db, mit);
        addPlan(db, mit, DateTime::fromQDate(QDate(2026, 1, 1)), "F");
    }
    addShift(db, "F", 1, 7, 16, 6, 18, "UE1", {{9, 9.25, false}, {12, 12.5, false}});
    // The dialogue finds orders with their customer.
    db.exec("insert into KUNDEN (KDNUMM, KDNAME1) values ('K1', 'Kunde')");
    addActivity(db, "P1", "P");
    addActivity(db, "I1", "I");
    addOrder(db, "OF1", "A1", "...");
    addOrder(db, "OF2", "A2", "...");
    db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('OF1', 'P1', 'K1', 4, 0)");
    db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('OF2', 'P1', 'K1', 2, 0)");
}

void setEmployeeState(TestDatabase &db, const QString &mit, TDateTime tatStart, TDateTime arbStart)
{
    db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?",
            {tatStart == -1 ? QVariant() : DateTime::toQDateTime(tatStart),
             arbStart == -1 ? QVariant() : DateTime::toQDateTime(arbStart), mit});
}

// An input as the dialogue journals it: the employee's state as read, the scan, the answers.
struct Input
{
    Input(TJournalKind kind, const QString &mit, TDateTime scan)
    {
        entry.kind = kind;
        entry.written = scan;
        entry.scanned = scan;
        entry.fields.mit = mit;
        entry.fields.ScanZeit = scan;
    }
    Input &from(TDateTime tatStart, TDateTime arbStart)
    {
        entry.fields.MiTatStart = tatStart;
        entry.MiArbStart = arbStart;
        return *this;
    }
    Input &tat(const QString &taNumm, const QStringList &orders = {})
    {
        entry.fields.tat = taNumm;
        for (const QString &of : orders) {
            TAuftrag order;
            order.ANumm = QStringLiteral("A") + of.right(1);
            order.OfNumm = of;
            entry.fields.auf << order;
        }
        return *this;
    }
    operator TJournalEntry() const { return entry; }
    TJournalEntry entry;
};

// Employee 7's day: clocked in at 07:00, P1 on OF1 and OF2 until 11:30, I1 until 15:00 and home.
QList<TJournalEntry> day()
{
    return {Input(TJournalKind::ClockIn, "7", at(0, "07:00")),
            Input(TJournalKind::Report, "7", at(0, "11:30")).from(at(0, "07:00"), at(0, "07:00")).tat("P1", {"OF1", "OF2"}),
            Input(TJournalKind::ReportArbEnde, "7", at(0, "15:00")).from(at(0, "11:30"), at(0, "07:00")).tat("I1")};
}

// Books the entry online, as the dialogue does, with the recording operation.
bool bookOnline(TDM &dm, const TJournalEntry &entry)
{
    TRecordingFields fields = entry.fields;
    RecordingView view;
    TRecorder recorder(dm, fields, view);
    switch (entry.kind) {
    case TJournalKind::Report:
    case TJournalKind::ReportArbEnde:
        return recorder.Report(entry.kind == TJournalKind::ReportArbEnde, entry.keinePause) == TRecorder::Booked;
    case TJournalKind::ClockIn:
    case TJournalKind::ClockInByHand:
        return recorder.ClockIn(entry.kind == TJournalKind::ClockInByHand, fields.ScanZeit);
    case TJournalKind::ClearWorkingDay:
        return recorder.ClearEmployeeStart();
    case TJournalKind::ClearNote:
        return recorder.ClearEmployeeMessage();
    }
    return false;
}

// Everything a booking writes: the booking rows, the attendance rows, the employees' state and
// the orders' actual hours.
QStringList written(TestDatabase &db)
{
    QStringList result = bookings(db);
    for (const QVariantList &r : db.rows("select MZMINUMM, MZDATUM, MZKOMMT, MZGEHT, MZKENNZ from MIZEIT "
                                         "order by MZMINUMM, MZDATUM, MZKOMMT"))
        result << QStringLiteral("MIZEIT %1 %2 %3-%4 %5")
                      .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
    for (const QVariantList &r : db.rows("select MINUMM, MIARBSTART, MITATSTART, MIZMKTEXT from MITARBEI order by MINUMM"))
        result << QStringLiteral("MITARBEI %1 %2 %3 %4")
                      .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    for (const QVariantList &r : db.rows("select ASOFNUMM, ASRMTAT, ASISTSTD from AUFSSTD order by ASOFNUMM, ASRMTAT"))
        result << QStringLiteral("AUFSSTD %1 %2 %3").arg(r[0].toString(), r[1].toString()).arg(r[2].toDouble());
    return result;
}

QString outcomes(const QList<TReplay::TReplayed> &replayed)
{
    QStringList result;
    for (const TReplay::TReplayed &r : replayed)
        result << QStringLiteral("%1:%2%3")
                      .arg(r.entry.seq)
                      .arg(r.outcome == TJournalOutcome::Booked ? QStringLiteral("gebucht") : QStringLiteral("abgelehnt"))
                      .arg(r.reason.isEmpty() ? QString() : QStringLiteral(" ") + r.reason);
    return result.join(QStringLiteral("; "));
}

// The terminal: its database, its journal, its data module.
struct Terminal
{
    Terminal()
    {
        arrange(db);
        db.configure(dm.IBCConnection);
    }
    // A new start of the program: the backlog read afresh from the journal, and replayed until
    // nothing is due at `now`.
    QList<TReplay::TReplayed> replay(TDateTime now)
    {
        TJournal reopened(journalFolder());
        TBacklog backlog(reopened);
        TReplay replay(dm, backlog);
        QList<TReplay::TReplayed> result;
        while (const auto r = replay.bookNext(now))
            result << *r;
        return result;
    }
    qint64 journal(const TJournalEntry &entry)
    {
        TJournal j(journalFolder());
        return j.append(entry);
    }
    void journalResult(qint64 entry, TJournalOutcome outcome)
    {
        TJournal j(journalFolder());
        j.append(TJournalResult{.entry = entry, .outcome = outcome, .reason = {}});
    }
    int waiting()
    {
        TJournal j(journalFolder());
        return TBacklog(j).count();
    }
    QString journalFolder() const { return dir.filePath(QStringLiteral("journal")); }

    TestDatabase db;
    QTemporaryDir dir;
    TDM dm;
};

} // namespace

class TestReplay : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(at(0, "16:00")); }
    void cleanup() { Clock::setSource({}); }

    // The day taken offline is booked in its order with its recorded times, and writes what the
    // same answers write online; the journal holds the results, so the next start books nothing.
    void booksTheDayAsOnline()
    {
        Terminal offline;
        // Employee 8's report, journaled between, goes its own way.
        setEmployeeState(offline.db, "8", at(0, "07:00"), at(0, "07:00"));
        const TJournalEntry ofEight =
            Input(TJournalKind::Report, "8", at(0, "12:00")).from(at(0, "07:00"), at(0, "07:00")).tat("I1");
        QList<qint64> seqs;
        for (const TJournalEntry &e : {day()[0], day()[1], ofEight, day()[2]})
            seqs << offline.journal(e);

        QCOMPARE(outcomes(offline.replay(at(0, "16:00"))),
                 QStringLiteral("%1:gebucht; %2:gebucht; %3:gebucht; %4:gebucht").arg(seqs[0]).arg(seqs[1]).arg(seqs[2]).arg(seqs[3]));

        TestDatabase online;
        arrange(online);
        setEmployeeState(online, "8", at(0, "07:00"), at(0, "07:00"));
        TDM dm;
        online.configure(dm.IBCConnection);
        dm.IBCConnection.open();
        dm.OpenAllTables();
        for (const TJournalEntry &e : {day()[0], day()[1], ofEight, day()[2]})
            QVERIFY(bookOnline(dm, e));
        const QStringList expected = written(online);
        // The day's rows themselves, so that an empty comparison cannot pass.
        QVERIFY2(expected.contains("7-10 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"), qPrintable(expected.join('\n')));
        QVERIFY2(expected.contains("11.5-15 p0.5 pb0 ue:- zl:.../0 of:- bem:-"), qPrintable(expected.join('\n')));
        QCOMPARE(written(offline.db), expected);

        QCOMPARE(offline.waiting(), 0);
        QCOMPARE(outcomes(offline.replay(at(0, "16:30"))), QString());
        QCOMPARE(written(offline.db), expected);
    }

    // The terminal was killed after a commit and before the result reached the journal, or the
    // journal's entries are booked a second time: the check finds each booking and writes Booked
    // without a second row. An entry whose commit got no answer in an earlier run is only looked
    // up: the employee was told to book again, so it is never booked from the journal.
    void booksNothingTwice_data()
    {
        QTest::addColumn<int>("entry");          // of day()
        QTest::addColumn<bool>("bookedBefore");  // its booking committed before the kill
        QTest::addColumn<bool>("dayEndedSince"); // then the day was ended at the server
        QTest::addColumn<bool>("unknown");       // the journal says: commit without answer
        QTest::addColumn<bool>("booked");        // the result

        QTest::newRow("clock-in committed") << 0 << true << false << false << true;
        QTest::newRow("clock-in committed, day ended since") << 0 << true << true << false << true;
        QTest::newRow("report committed") << 1 << true << false << false << true;
        QTest::newRow("end of the day committed") << 2 << true << false << false << true;
        QTest::newRow("end of the day not committed: booked now") << 2 << false << false << false << true;
        QTest::newRow("clock-in not committed: booked now") << 0 << false << false << false << true;
        QTest::newRow("unknown report that landed") << 1 << true << false << true << true;
        QTest::newRow("unknown report that did not land") << 1 << false << false << true << false;
        QTest::newRow("unknown clock-in that did not land") << 0 << false << false << true << false;
    }
    void booksNothingTwice()
    {
        QFETCH(int, entry);
        QFETCH(bool, bookedBefore);
        QFETCH(bool, dayEndedSince);
        QFETCH(bool, unknown);
        QFETCH(bool, booked);
        Terminal t;
        t.dm.IBCConnection.open();
        t.dm.OpenAllTables();
        const QList<TJournalEntry> entries = day();
        // The entries before it are booked and have their results.
        for (int i = 0; i < entry; ++i)
            QVERIFY(bookOnline(t.dm, entries[i]));
        const qint64 seq = t.journal(entries[entry]);
        if (bookedBefore)
            QVERIFY(bookOnline(t.dm, entries[entry]));
        if (unknown)
            t.journalResult(seq, TJournalOutcome::Unknown);
        if (dayEndedSince)
            QVERIFY(bookOnline(t.dm, Input(TJournalKind::ReportArbEnde, "7", at(0, "09:00")).from(at(0, "07:00"), at(0, "07:00")).tat("I1")));
        t.dm.CloseAllTables();
        const QStringList before = written(t.db);

        const QList<TReplay::TReplayed> replayed = t.replay(at(0, "16:00"));
        QCOMPARE(replayed.size(), 1);
        QCOMPARE(replayed[0].entry.seq, seq);
        QCOMPARE(replayed[0].outcome, booked ? TJournalOutcome::Booked : TJournalOutcome::Refused);
        if (!booked)
            QCOMPARE(replayed[0].reason, TReplay::kNichtGespeichert.arg("7"));
        if (bookedBefore || !booked) {
            QCOMPARE(written(t.db), before);
        } else {
            // Booked now, once: what the online booking of it writes.
            TestDatabase online;
            arrange(online);
            TDM dm;
            online.configure(dm.IBCConnection);
            dm.IBCConnection.open();
            dm.OpenAllTables();
            for (int i = 0; i <= entry; ++i)
                QVERIFY(bookOnline(dm, entries[i]));
            QCOMPARE(written(t.db), written(online));
        }
        QCOMPARE(t.waiting(), 0);
        QCOMPARE(t.replay(at(0, "16:00")).size(), 0);
    }

    // A refused entry is kept with its reason, nothing of it written, and the employee's next
    // entry goes on from what the server holds.
    void refusals_data()
    {
        QTest::addColumn<QString>("change"); // what the server holds differently, as a statement
        QTest::addColumn<QString>("reason");

        QTest::newRow("state moved on at another terminal")
            << "update MITARBEI set MITATSTART = '2026-03-02 09:00' where MINUMM = '7'" << TRecorder::kAnderesTerminal;
        QTest::newRow("order closed on the day of the scan")
            << "update AUFTRAG set ASABGESCHL = '2026-03-02' where AOFNUMM = 'OF1'" << "Fehler! Dieser Auftrag ist seit *";
        QTest::newRow("second order closed the day before")
            << "update AUFTRAG set ASABGESCHL = '2026-03-01' where AOFNUMM = 'OF2'" << "Fehler! Dieser Auftrag ist seit *";
        QTest::newRow("employee left") << "update MITARBEI set MIAUSTR = '2026-01-31' where MINUMM = '7'"
                                       << "Personalnummer ungültig !";
        QTest::newRow("overlapping another booking")
            << "insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ) "
               "values ('7', '2026-03-02', 10, 11, 0, 0)"
            << "Für diese Zeit existieren bereits Zeiterfassungseinträge !";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        Terminal t;
        setEmployeeState(t.db, "7", at(0, "07:00"), at(0, "07:00"));
        const qint64 seq = t.journal(day()[1]);
        t.db.exec(change);
        const QStringList before = written(t.db);

        const QList<TReplay::TReplayed> replayed = t.replay(at(0, "16:00"));
        QCOMPARE(replayed.size(), 1);
        QCOMPARE(replayed[0].outcome, TJournalOutcome::Refused);
        if (reason.endsWith('*'))
            QVERIFY2(replayed[0].reason.startsWith(reason.chopped(1)), qPrintable(replayed[0].reason));
        else
            QCOMPARE(replayed[0].reason, reason);
        QCOMPARE(written(t.db), before);

        TJournal journal(t.journalFolder());
        const auto result = std::get<TJournalResult>(journal.read().records.last());
        QCOMPARE(result.entry, seq);
        QCOMPARE(result.outcome, TJournalOutcome::Refused);
        QCOMPARE(result.reason, replayed[0].reason);
        QCOMPARE(TBacklog(journal).count(), 0);
    }

    // A report whose employee is not at work on the server waits for the clock-in that another
    // terminal may hold, two hours from when it was journaled; his later entries wait behind it,
    // while another employee's are booked. Past the bound it is refused and the next one follows.
    void reportWaitsForAnotherTerminalsClockIn()
    {
        Terminal t;
        setEmployeeState(t.db, "8", at(0, "07:00"), at(0, "07:00"));
        const qint64 report = t.journal(day()[1]); // written at 11:30
        const qint64 behind = t.journal(day()[2]);
        const qint64 other = t.journal(Input(TJournalKind::Report, "8", at(0, "12:00")).from(at(0, "07:00"), at(0, "07:00")).tat("I1"));

        QCOMPARE(outcomes(t.replay(at(0, "13:29"))), QStringLiteral("%1:gebucht").arg(other));
        QCOMPARE(t.replay(at(0, "13:29")).size(), 0);
        QCOMPARE(t.waiting(), 2);

        // Past the bound: refused, and the end of the day behind it meets the same server.
        QCOMPARE(outcomes(t.replay(at(0, "13:31"))), QStringLiteral("%1:abgelehnt %2").arg(report).arg(TReplay::kNichtAngemeldet));
        TJournal journal(t.journalFolder());
        const QList<TJournalEntry> left = TBacklog(journal).waiting();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].seq, behind);
        QCOMPARE(bookings(t.db).size(), 1);
    }

    // The clock-in from the other terminal arrives within the bound: the waiting report is
    // booked on it. A shorter bound is a setting.
    void reportBookedOnceTheClockInArrives()
    {
        Terminal t;
        const qint64 report = t.journal(day()[1]);
        {
            TJournal journal(t.journalFolder());
            TBacklog backlog(journal);
            TReplay replay(t.dm, backlog);
            replay.setWaitBound(30 * 60);
            QVERIFY(!replay.bookNext(at(0, "11:59")));
            t.db.exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')");
            setEmployeeState(t.db, "7", at(0, "07:00"), at(0, "07:00"));
            const auto booked = replay.bookNext(at(0, "12:05"));
            QVERIFY(booked);
            QCOMPARE(booked->entry.seq, report);
            QCOMPARE(booked->outcome, TJournalOutcome::Booked);
        }
        QCOMPARE(bookings(t.db).size(), 2);
        QCOMPARE(t.waiting(), 0);
    }

    // No database: the error goes out to the caller, and the entry waits as it was.
    void unreachableDatabaseLeavesTheEntry()
    {
        Terminal t;
        t.journal(day()[0]);
        TDM away;
        t.db.configure(away.IBCConnection);
        away.IBCConnection.setDatabase(t.db.folder() + QStringLiteral("/fehlt.fdb"));
        TJournal journal(t.journalFolder());
        TBacklog backlog(journal);
        TReplay replay(away, backlog);
        QVERIFY_THROWS_EXCEPTION(EDbError, replay.bookNext(at(0, "16:00")));
        QCOMPARE(backlog.count(), 1);
        QCOMPARE(t.waiting(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReplay)
#include "tst_replay.moc"
