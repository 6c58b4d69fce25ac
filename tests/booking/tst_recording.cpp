/*
 * Drives the terminal's recorder against a test database seeded by arrange. It checks which
 * booking rows, order hours, attendance rows and employee state each report, clock-in or clearing
 * leaves behind, and which messages it shows. Most booking cases are rows of one data-driven test:
 * each is built as a BookCase, written into the database, then copied into the recorder's fields
 * before Report runs. The concurrency tests use a HeldTransaction to stand for a terminal that has
 * written but not committed. A second terminal runs on its own thread with its own connection and
 * waits on those locks. cleanup resets the clock source that getShiftEnd fixes, so later tests do
 * not inherit it.
 */
#include "BookingFixture.h"
#include "booking/Recording.h"
#include "booking/RecordingView.h"
#include "common/Clock.h"
#include "common/ZmkError.h"
#include "booking/DM.h"
#include "data/DbErrors.h"

#include <QRegularExpression>
#include <QThread>
#include <QTest>

#include <cmath>
#include <functional>
#include <thread>

using namespace BookingFixture;

namespace {

// Shift F on Mondays: 7 to 16, normal time 6 to 18, unpaid breaks 9-9.25 and 12-12.5.
// Employee 7 works it; employee 8 has no shift plan. Activities P1 (order), O1 (offer),
// I1 (general); orders OF1..OF3 (A1..A3) and the offer OF4 without order.
void arrange(TestDatabase &db)
{
    addEmployee(db, "7");
    addEmployee(db, "8");
    addPlan(db, "7", DateTime::fromQDate(QDate(2026, 1, 1)), "F");
    addShift(db, "F", 1, 7, 16, 6, 18, "UE1", {{9, 9.25, false}, {12, 12.5, false}});
    addActivity(db, "P1", "P");
    addActivity(db, "O1", "O");
    addActivity(db, "I1", "I");
    // Each of OF1..OF3 gets the order number "A" plus its last character, so OF2 becomes A2;
    // auftrag below must build the same pairs for the fields to match the stored orders.
    for (const char *of : {"OF1", "OF2", "OF3"}) {
        const QString ofNumm = QString::fromLatin1(of);
        addOrder(db, ofNumm, QStringLiteral("A") + ofNumm.right(1), "...");
    }
    addOrder(db, "OF4", QString(), "...");
}

// The whole text against a pattern in which "*" stands for any text.
bool matches(const QString &pattern, const QString &text)
{
    // Each piece between stars is escaped on its own, so dots, brackets or "!" in a message are
    // taken literally and only "*" becomes a wildcard.
    QStringList pieces;
    for (const QString &piece : pattern.split(u'*'))
        pieces << QRegularExpression::escape(piece);
    // Anchoring makes the whole message match, not just a part of it, and DotMatchesEverything
    // lets a star span the "\r\n" inside two-line messages. A pattern without "*" is one piece and
    // must equal the text exactly.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

// Builds the order as the recorder's fields expect it, mirroring arrange: OF4 is the offer without
// an order number, every other name gets "A" plus its last character.
TAuftrag auftrag(const QString &ofNumm)
{
    TAuftrag a;
    a.OfNumm = ofNumm;
    if (ofNumm != QStringLiteral("OF4"))
        a.ANumm = QStringLiteral("A") + ofNumm.right(1);
    return a;
}

// Lists AUFSSTD as "offer activity cost planned actual", sorted by offer and activity. Both hours
// are rounded to six decimals before formatting, so sums such as 2 + 0.33 print as 2.33 rather
// than with floating-point noise.
QStringList planAndActual(TestDatabase &db)
{
    QStringList result;
    for (const QVariantList &r : db.rows("select ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD from AUFSSTD "
                                         "order by ASOFNUMM, ASRMTAT")) {
        result << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(r[0].toString(), r[1].toString(), r[2].toString())
                      .arg(std::round(r[3].toDouble() * 1e6) / 1e6)
                      .arg(std::round(r[4].toDouble() * 1e6) / 1e6);
    }
    return result;
}

// One report at the terminal; the defaults are a plain change of activity on order OF1.
struct BookCase
{
    // Every setter returns *this, so a data row can chain only the settings that differ from the
    // defaults below.
    BookCase &mit(const QString &v) { m_mit = v; return *this; }
    BookCase &tat(const QString &v) { m_tat = v; return *this; }
    BookCase &arbStart(TDateTime v) { m_arbStart = v; return *this; }
    BookCase &tatStart(TDateTime v) { m_tatStart = v; return *this; }
    BookCase &scan(TDateTime v) { m_scan = v; return *this; }
    BookCase &auf(const QStringList &v) { m_auf = v; return *this; }
    BookCase &aufsstd(const QStringList &v) { m_aufsstd = v; return *this; }
    BookCase &nacht() { m_nacht = true; return *this; }
    BookCase &pausen(int v) { m_pausen = v; return *this; }
    BookCase &keinePause() { m_keinePause = true; return *this; }
    BookCase &arbEnde() { m_arbEnde = true; return *this; }
    BookCase &memo(const QString &v) { m_memo = v; return *this; }
    BookCase &grid(int minutes) { m_grid = minutes; return *this; }
    BookCase &existing(double von, double bis) { m_existing = {von, bis}; return *this; }
    BookCase &failWhen(const QString &condition, const QString &table = QStringLiteral("ZEITERFA"))
    {
        m_failWhen = condition;
        m_failTable = table;
        return *this;
    }

    QString m_mit = QStringLiteral("7");
    QString m_tat = QStringLiteral("P1");
    // Defaults: employee 7 at work since 07:00, on the current activity since 08:00, reporting at
    // 12:00, a four-hour span that contains both of shift F's breaks.
    TDateTime m_arbStart = at(0, "07:00");
    TDateTime m_tatStart = at(0, "08:00");
    TDateTime m_scan = at(0, "12:00");
    QStringList m_auf{QStringLiteral("OF1")};
    QStringList m_aufsstd{QStringLiteral("OF1:10:2")}; // offer:planned:actual for activity P1
    bool m_nacht = false;
    // -1 means no break was entered; rows that keep it expect PausenDauer to come back as -1
    // unchanged.
    int m_pausen = -1;
    bool m_keinePause = false;
    bool m_arbEnde = false;
    QString m_memo;
    // 0 leaves the rounding settings unwritten; a positive value sets both tolerances to that many
    // minutes.
    int m_grid = 0;
    // Either empty or a von/bis pair in hours, written as an existing booking before the report.
    QList<double> m_existing;
    // Empty means no failing trigger; otherwise inserts into m_failTable fail whenever this SQL
    // condition holds for the new row.
    QString m_failWhen;
    QString m_failTable;
};

} // namespace

// Registers BookCase with the meta-type system so QTest can hold it in a data column, which needs
// it copyable and default-constructible.
Q_DECLARE_METATYPE(BookCase)

class TestRecording : public QObject
{
    Q_OBJECT

private:
    // A data module connected to the test database with the dialogue's tables open.
    struct Terminal
    {
        // Members are built before this body runs, the recorder included, so the recorder already
        // holds references to dm, fields and view before the connection is configured and opened.
        // Their declaration order puts dm, fields and view ahead of recorder so those references
        // are to constructed objects.
        explicit Terminal(TestDatabase &db)
        {
            db.configure(dm.IBCConnection);
            dm.IBCConnection.open();
            dm.OpenAllTables();
        }
        TDM dm;
        TRecordingFields fields;
        RecordingView view;
        TRecorder recorder{dm, fields, view};
    };

    // Another terminal's transaction, held open on a connection of its own until commit().
    struct HeldTransaction
    {
        // The transaction stays open after the constructor, so each row written through exec stays
        // locked against other connections until the test calls commit or rollback on connection.
        explicit HeldTransaction(TestDatabase &db)
        {
            db.configure(connection);
            connection.open();
            connection.startTransaction();
        }
        void exec(const QString &sql)
        {
            TDbQuery(connection, {sql}).execute();
        }
        TDbConnection connection;
    };

    // One operation of a second terminal, on a thread of its own so that it can wait for a lock
    // the test holds; the thread makes its own connection, as a connection stays on its thread.
    static std::thread otherTerminal(TestDatabase &db, TRecordingFields fields,
                                     std::function<void(TRecorder &, RecordingView &)> operation,
                                     int lockTimeout = TDbConnection::kDefaultLockTimeout)
    {
        // db is captured by reference, so every caller joins the thread before its TestDatabase
        // goes out of scope. fields and operation are copied into the thread. The lock timeout is
        // set before open so the thread's writes wait for the chosen time.
        return std::thread([&db, fields, operation, lockTimeout]() mutable {
            TDM dm;
            db.configure(dm.IBCConnection);
            dm.IBCConnection.setLockTimeout(lockTimeout);
            dm.IBCConnection.open();
            dm.OpenAllTables();
            RecordingView view;
            TRecorder recorder(dm, fields, view);
            operation(recorder, view);
        });
    }

    // A report of the second terminal, giving its result and messages when the thread ends.
    static std::thread reportOnOtherTerminal(TestDatabase &db, const TRecordingFields &fields,
                                             TRecorder::TReportResult &result, QStringList &messages,
                                             int lockTimeout = TDbConnection::kDefaultLockTimeout)
    {
        // result and messages are written on the other thread through these references; the caller
        // reads them only after join.
        return otherTerminal(
            db, fields,
            [&result, &messages](TRecorder &recorder, RecordingView &view) {
                result = recorder.Report(false, false);
                messages = view.messages;
            },
            lockTimeout);
    }

    // Lets a thread reach its lock wait before the holder commits.
    static void commitAfterAWhile(HeldTransaction &held)
    {
        // The half second is a pause, not a signal: it assumes the other thread has started its
        // write and is waiting on the held lock by the time the commit releases it.
        QThread::msleep(500);
        held.connection.commit();
    }

    // tatStart goes to MITATSTART and arbStart to MIARBSTART, bound in that order; callers pass
    // the activity start first.
    static void setEmployeeState(TestDatabase &db, const QString &mit, TDateTime tatStart, TDateTime arbStart)
    {
        db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?",
                {DateTime::toQDateTime(tatStart), DateTime::toQDateTime(arbStart), mit});
    }

    // The business suite's trigger on the booking rows that updates employee 8's row, which the
    // tests then let another transaction hold; employee 7 at work since 08:00.
    static void arrangeTriggerOnTheRows(TestDatabase &db)
    {
        arrange(db);
        setEmployeeState(db, "7", at(0, "08:00"), at(0, "07:00"));
        // The trigger runs before every booking insert and writes employee 8's row, so each
        // insertion needs that row's lock; a test that holds the row makes the recorder's insert
        // wait inside the trigger.
        db.exec("create trigger T_ZEITERFA_MELDUNG for ZEITERFA before insert as begin "
                "update MITARBEI set MIZMKTEXT = 'gebucht' where MINUMM = '8'; end");
    }

    // Employee 7's report of activity I1 from 08:00 to 09:30.
    static TRecordingFields reportOfSeven()
    {
        // The span 08:00 to 09:30 is 1.5 hours and contains shift F's 9-9.25 break, which is why
        // the expected rows show p0.25.
        TRecordingFields fields;
        fields.mit = "7";
        fields.tat = "I1";
        fields.MiTatStart = at(0, "08:00");
        fields.ScanZeit = at(0, "09:30");
        return fields;
    }

private slots:
    // getShiftEnd fixes the clock; resetting it after every test keeps later tests on the default
    // source.
    void cleanup() { Clock::setSource({}); }

    void bookWorkPeriod_data()
    {
        QTest::addColumn<BookCase>("c");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("messages"); // "*" matches any text
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("hours"); // AUFSSTD afterwards
        QTest::addColumn<int>("pausenDauer");

        // 7 to 11.5 contains the 9-9.25 break, so p0.25; the actual hours grow by the whole span,
        // 2 + 4.5 = 6.5, without the break taken off.
        QTest::newRow("one order") << BookCase().tatStart(at(0, "07:00")).scan(at(0, "11:30")) << true << QStringList()
            << QStringList{"7-11.5 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"} << QStringList{"OF1 P1 K1 10 6.5"} << -1;
        // Open hours are planned minus actual: OF1 5 - 2 = 3, OF2 1 - 0 = 1. The four hours split
        // 3:1 into 8-11 and 11-12, the break falls in the first part only, and the actuals become
        // 5 and 1.
        QTest::newRow("two orders by open hours 3:1, remark on each")
            << BookCase().auf({"OF1", "OF2"}).aufsstd({"OF1:5:2", "OF2:1:0"}).memo("Montage") << true << QStringList()
            << QStringList{"8-11 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:Montage", "11-12 p0 pb0 ue:- zl:.../0 of:OF2 bem:Montage"}
            << QStringList{"OF1 P1 K1 5 5", "OF2 P1 K1 1 1"} << -1;
        // OF1 has 2 planned and 3 actual, so no open hours, and OF2 has no row; the four hours are
        // halved, OF1 rises from 3 to 5 and OF2 gets a new row with 0 planned and 2 actual.
        QTest::newRow("two orders without open hours: halves, new row for the second")
            << BookCase().auf({"OF1", "OF2"}).aufsstd({"OF1:2:3"}) << true << QStringList()
            << QStringList{"8-10 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-", "10-12 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"}
            << QStringList{"OF1 P1 K1 2 5", "OF2 P1 K1 0 2"} << -1;
        // One hour in thirds gives bounds 8.33 and 8.67; the hours follow the rounded bounds, so
        // the middle part gets 8.67 - 8.33 = 0.34 and the three add up to exactly 1.
        QTest::newRow("three equal shares")
            << BookCase().scan(at(0, "09:00")).auf({"OF1", "OF2", "OF3"}).aufsstd({"OF1:1:0", "OF2:1:0", "OF3:1:0"})
            << true << QStringList()
            << QStringList{"8-8.33 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.33-8.67 p0 pb0 ue:- zl:.../0 of:OF2 bem:-",
                           "8.67-9 p0 pb0 ue:- zl:.../0 of:OF3 bem:-"}
            << QStringList{"OF1 P1 K1 1 0.33", "OF2 P1 K1 1 0.34", "OF3 P1 K1 1 0.33"} << -1;
        // The offer has no AUFSSTD row, so one is created for O1 with 0 planned and the hour
        // booked.
        QTest::newRow("offer") << BookCase().tat("O1").scan(at(0, "09:00")).auf({"OF4"}).aufsstd({}) << true
            << QStringList() << QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:OF4 bem:-"} << QStringList{"OF4 O1 K1 0 1"} << -1;
        // The default AUFSSTD row is stored under this case's activity, I1; a general activity
        // books no order, so that row stays at 10 and 2.
        QTest::newRow("general activity") << BookCase().tat("I1").scan(at(0, "09:00")).auf({}) << true << QStringList()
            << QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:- bem:-"} << QStringList{"OF1 I1 K1 10 2"} << -1;
        // 22:00 to 06:00 becomes 10 to 18 in the shifted hours; of shift F's breaks only 12-12.5
        // lies inside, hence p0.5, and the 8 hours bring OF1 from 2 to 10.
        QTest::newRow("night shift: shifted by 12 hours, code 200, on the date of the work start")
            << BookCase().nacht().arbStart(at(0, "22:00")).tatStart(at(0, "22:00")).scan(at(1, "06:00")).arbEnde() << true
            << QStringList() << QStringList{"10-18 p0.5 pb0 ue:200 zl:.../0 of:OF1 bem:-"}
            << QStringList{"OF1 P1 K1 10 10"} << -1;
        // The half-hour part cannot hold 45 minutes of break, so the break is cut to 30 minutes,
        // p0.5, and PausenDauer comes back as 30.
        QTest::newRow("entered break cut to the part")
            << BookCase().scan(at(0, "08:30")).pausen(45) << true << QStringList()
            << QStringList{"8-8.5 p0.5 pb0 ue:- zl:.../0 of:OF1 bem:-"} << QStringList{"OF1 P1 K1 10 2.5"} << 30;
        // Open hours 1:1 give two one-hour parts, and the 30 entered minutes are shared equally as
        // 0.25 each.
        QTest::newRow("entered break spread over the parts")
            << BookCase().scan(at(0, "10:00")).pausen(30).auf({"OF1", "OF2"}).aufsstd({"OF1:1:0", "OF2:1:0"}) << true
            << QStringList()
            << QStringList{"8-9 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-", "9-10 p0.25 pb0 ue:- zl:.../0 of:OF2 bem:-"}
            << QStringList{"OF1 P1 K1 1 1", "OF2 P1 K1 1 1"} << 30;
        // 8 to 13 contains 0.75 hours of the shift's breaks; with the break worked through only
        // 0.25 is deducted.
        QTest::newRow("break worked through") << BookCase().scan(at(0, "13:00")).keinePause() << true << QStringList()
            << QStringList{"8-13 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"} << QStringList{"OF1 P1 K1 10 7"} << -1;
        // A scan before the activity start is refused; the AUFSSTD row and the employee's state
        // keep their values.
        QTest::newRow("report before the activity start: refused")
            << BookCase().tatStart(at(0, "10:00")).scan(at(0, "09:00")) << false
            << QStringList{"Die Zeit von 02.03. 10:00 bis 02.03. 09:00 kann nicht gebucht werden.\r\n"
                           "Bitte lassen Sie die Zeiterfassung kontrollieren."}
            << QStringList() << QStringList{"OF1 P1 K1 10 2"} << -1;
        // 07:05 to 07:14 with a 15-minute grid rounds to an empty span; the report still counts as
        // booked and thanked, but no row is written.
        QTest::newRow("grid: rounded to nothing, confirmed without a row")
            << BookCase().grid(15).arbStart(at(0, "07:05")).tatStart(at(0, "07:05")).scan(at(0, "07:14")) << true
            << QStringList() << QStringList() << QStringList{"OF1 P1 K1 10 2"} << -1;
        // The first activity's start 07:10 rounds up to 7.25; the end is not a work end and stays
        // 11:40 = 11.67, so 4.42 hours take OF1 to 6.42.
        QTest::newRow("grid: first activity of the day has its start rounded")
            << BookCase().grid(15).arbStart(at(0, "07:10")).tatStart(at(0, "07:10")).scan(at(0, "11:40")) << true
            << QStringList() << QStringList{"7.25-11.67 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"}
            << QStringList{"OF1 P1 K1 10 6.42"} << -1;
        // The later activity's start 07:10 stays 7.17 unrounded; the work end 11:40 rounds down to
        // 11.5, so 4.33 hours take OF1 to 6.33.
        QTest::newRow("grid: later activity, end rounded on a work end")
            << BookCase().grid(15).arbStart(at(0, "06:00")).tatStart(at(0, "07:10")).scan(at(0, "11:40")).arbEnde()
            << true << QStringList() << QStringList{"7.17-11.5 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"}
            << QStringList{"OF1 P1 K1 10 6.33"} << -1;
        // 18 seconds is 0.005 hours and 54 seconds 0.015 hours: 8.005 goes down to 8.00 and 11.015
        // up to 11.02, each to the even hundredth, giving 3.02 hours and 5.02 actual.
        QTest::newRow("half hundredths round to the even one")
            << BookCase().tatStart(at(0, "08:00:18")).scan(at(0, "11:00:54")) << true << QStringList()
            << QStringList{"8-11.02 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"} << QStringList{"OF1 P1 K1 10 5.02"} << -1;
        // The existing 9-10 row lies inside 8-12, so the report is refused and only that row
        // remains.
        QTest::newRow("overlap") << BookCase().existing(9, 10) << false
            << QStringList{"Für diese Zeit existieren bereits Zeiterfassungseinträge !"}
            << QStringList{"9-10 p0 pb0 ue:- zl:-/0 of:- bem:-"} << QStringList{"OF1 P1 K1 10 2"} << -1;
        // Employee 8 was given no plan in arrange, so the report stops before writing.
        QTest::newRow("no shift plan") << BookCase().mit("8") << false << QStringList{"Ihr Dienstplan existiert nicht !"}
                                       << QStringList() << QStringList{"OF1 P1 K1 10 2"} << -1;
        QTest::newRow("failed write") << BookCase().failWhen("NEW.ZEANFANG >= 0") << false
                                      << QStringList{"Zeiterfa - Exception ! *Testfehler*"} << QStringList()
                                      << QStringList{"OF1 P1 K1 10 2"} << -1;
        // The first part's insert fails; the expected AUFSSTD values show that the hours already
        // added for nothing remain, as the whole report is rolled back.
        QTest::newRow("failed write of the first of two parts: nothing is booked")
            << BookCase().failWhen("NEW.ZEOFNUMM = 'OF1'").auf({"OF1", "OF2"}).aufsstd({"OF1:1:0", "OF2:1:0"}) << false
            << QStringList{"Zeiterfa - Exception ! *Testfehler*"} << QStringList()
            << QStringList{"OF1 P1 K1 1 0", "OF2 P1 K1 1 0"} << -1;
        // Here the first part's insert succeeds before the second fails; the expected tables show
        // that row and both hour updates undone with it.
        QTest::newRow("failed write of the second of two parts: nothing is booked")
            << BookCase().failWhen("NEW.ZEOFNUMM = 'OF2'").auf({"OF1", "OF2"}).aufsstd({"OF1:1:0", "OF2:1:0"}) << false
            << QStringList{"Zeiterfa - Exception ! *Testfehler*"} << QStringList()
            << QStringList{"OF1 P1 K1 1 0", "OF2 P1 K1 1 0"} << -1;
        // With no AUFSSTD row the recorder has to insert one, and that insert fails; the message
        // is the database's own, and AUFSSTD stays empty.
        QTest::newRow("failed write of the order's hours: reported, nothing is booked")
            << BookCase().aufsstd({}).failWhen("1 = 1", "AUFSSTD") << false
            << QStringList{"Fehler der Datenbank: *Testfehler*"} << QStringList() << QStringList() << -1;
    }
    void bookWorkPeriod()
    {
        QFETCH(BookCase, c);
        QFETCH(bool, ok);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, hours);
        QFETCH(int, pausenDauer);
        TestDatabase db;
        arrange(db);
        // The employee's starts are set before any other setup so that each case begins from its
        // own activity and work start.
        setEmployeeState(db, c.m_mit, c.m_tatStart, c.m_arbStart);
        // Each entry is "offer:planned:actual"; the rows are stored under the case's activity with
        // cost centre K1, as the expected hours show.
        for (const QString &s : c.m_aufsstd) {
            const QStringList p = s.split(u':');
            db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values (?, ?, 'K1', ?, ?)",
                    {p[0], c.m_tat, p[1].toDouble(), p[2].toDouble()});
        }
        if (c.m_grid > 0) {
            setSetting(db, "BDEIMMERRUNDEN", "1");
            setSetting(db, "BDETOLANFA", QString::number(c.m_grid));
            setSetting(db, "BDETOLENDE", QString::number(c.m_grid));
        }
        // The existing booking is written before the failing trigger is installed below, so a
        // trigger on ZEITERFA cannot make the setup's own insert fail.
        if (!c.m_existing.isEmpty())
            addBooking(db, c.m_mit, c.m_arbStart, c.m_existing[0], c.m_existing[1]);
        if (!c.m_failWhen.isEmpty())
            failInsertsWhen(db, c.m_failTable, c.m_failWhen);

        // The terminal connects only after all setup writes, so its tables are opened on the
        // prepared data.
        Terminal t(db);
        t.fields.mit = c.m_mit;
        t.fields.tat = c.m_tat;
        t.fields.ScanZeit = c.m_scan;
        t.fields.MiTatStart = c.m_tatStart;
        for (const QString &of : c.m_auf)
            t.fields.auf << auftrag(of);
        t.fields.nacht = c.m_nacht;
        t.fields.PausenDauer = c.m_pausen;
        t.fields.ZeiterfaMemo = c.m_memo;

        QCOMPARE(t.recorder.Report(c.m_arbEnde, c.m_keinePause) == TRecorder::Booked, ok);

        // The counts are compared first so that the loop below cannot index past the end of either
        // list.
        QCOMPARE(t.view.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(matches(messages[i], t.view.messages[i]), qPrintable(t.view.messages[i]));
        QCOMPARE(t.view.thankYous, ok ? 1 : 0);
        QCOMPARE(bookings(db), rows);
        QCOMPARE(planAndActual(db), hours);
        // PausenDauer is read back from the fields because the recorder writes the break it
        // actually booked there.
        QCOMPARE(t.fields.PausenDauer, pausenDauer);
        // The employee's state moves with the booking and only with it.
        const auto state = db.rows("select MITATSTART, MIARBSTART from MITARBEI where MINUMM = ?", {c.m_mit});
        if (!ok)
            QCOMPARE(state[0][0].toDateTime(), DateTime::toQDateTime(c.m_tatStart));
        else if (c.m_arbEnde)
            QVERIFY(state[0][0].isNull() && state[0][1].isNull());
        else
            QCOMPARE(state[0][0].toDateTime(), DateTime::toQDateTime(c.m_scan));
        // Every booking is dated on the day of the work start.
        const auto dates = db.rows("select distinct ZEAUFZDAT from ZEITERFA");
        // At most one distinct date: a split report or a night past midnight still dates all its
        // rows on one day.
        QVERIFY(dates.size() <= 1);
        if (!dates.isEmpty())
            QCOMPARE(dates[0][0].toDate(), DateTime::toQDate(c.m_arbStart));
    }

    // An activity unknown to the database makes Report throw EZmkError instead of showing a
    // message; nothing is booked and the activity start is not moved.
    void bookWorkPeriodUnknownActivityPasses()
    {
        TestDatabase db;
        arrange(db);
        setEmployeeState(db, "7", at(0, "08:00"), at(0, "07:00"));
        Terminal t(db);
        t.fields.mit = "7";
        t.fields.tat = "NIX";
        t.fields.ScanZeit = at(0, "09:00");
        t.fields.MiTatStart = at(0, "08:00");
        QVERIFY_THROWS_EXCEPTION(EZmkError, t.recorder.Report(false, false));
        QCOMPARE(t.view.thankYous, 0);
        QCOMPARE(bookings(db), QStringList());
        QCOMPARE(db.scalar("select MITATSTART from MITARBEI where MINUMM = '7'").toDateTime(),
                 DateTime::toQDateTime(at(0, "08:00")));
    }

    // Terminal A has recorded the employee but not yet committed when terminal B reports: B
    // waits, clashes with A's commit, tries again and then sees that A was first.
    void reportWaitingForAnotherTerminalBooksNothing()
    {
        TestDatabase db;
        arrange(db);
        setEmployeeState(db, "7", at(0, "08:00"), at(0, "07:00"));
        HeldTransaction a(db);
        // Terminal A's row is inserted directly, so it carries no order and prints as zl:-/0.
        a.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT) "
               "values ('7', '2026-03-02', 8, 12, 0, 0, 'I1')");
        a.exec("update MITARBEI set MITATSTART = '2026-03-02 12:00:00' where MINUMM = '7'");

        TRecordingFields fields;
        fields.mit = "7";
        fields.tat = "I1";
        fields.MiTatStart = at(0, "08:00");
        fields.ScanZeit = at(0, "12:00");
        // Starting from Booked makes the later check prove that the thread overwrote the result.
        TRecorder::TReportResult result = TRecorder::Booked;
        QStringList messages;
        std::thread b = reportOnOtherTerminal(db, fields, result, messages);
        commitAfterAWhile(a);
        b.join();

        // After waiting for A and clashing with its commit, B reads the moved activity start and
        // refuses with the other-terminal message rather than booking 08:00 to 12:00 a second
        // time.
        QCOMPARE(result, TRecorder::Refused);
        QCOMPARE(messages, QStringList{TRecorder::kAnderesTerminal});
        QCOMPARE(bookings(db), QStringList{"8-12 p0 pb0 ue:- zl:-/0 of:- bem:-"});
    }

    // The business suite's trigger on the booking rows updates a row that another terminal holds:
    // the insertion of the row clashes with it like any write of the report, and the report is
    // written in a fresh transaction once the other has finished.
    void clashInsideTheRowInsertionIsTriedAgain()
    {
        TestDatabase db;
        arrangeTriggerOnTheRows(db);
        HeldTransaction a(db);
        // Holding employee 8's row blocks the trigger, so B's insertion waits inside it rather
        // than on B's own rows.
        a.exec("update MITARBEI set MIZMKTEXT = 'anderes Terminal' where MINUMM = '8'");

        const TRecordingFields fields = reportOfSeven();
        // Starting from Refused makes the check below prove that the retried report was booked.
        TRecorder::TReportResult result = TRecorder::Refused;
        QStringList messages;
        std::thread b = reportOnOtherTerminal(db, fields, result, messages);
        commitAfterAWhile(a);
        b.join();

        QCOMPARE(messages, QStringList());
        QCOMPARE(result, TRecorder::Booked);
        QCOMPARE(bookings(db), QStringList{"8-9.5 p0.25 pb0 ue:- zl:.../0 of:- bem:-"});
    }

    // Such a trigger waits for a row that another program holds past the lock timeout: the
    // employee reads that the data is being changed elsewhere, nothing is written, and the
    // next try books once.
    void rowHeldInsideTheRowInsertion()
    {
        TestDatabase db;
        arrangeTriggerOnTheRows(db);
        HeldTransaction a(db);
        a.exec("update MITARBEI set MIZMKTEXT = 'anderes Programm' where MINUMM = '8'");

        const TRecordingFields fields = reportOfSeven();
        TRecorder::TReportResult result = TRecorder::Booked;
        QStringList messages;
        // A lock timeout of 1 makes B give up while A still holds the row; A is not committed
        // before B ends.
        std::thread b = reportOnOtherTerminal(db, fields, result, messages, 1);
        b.join();
        QCOMPARE(result, TRecorder::WriteFailed);
        // Nothing is written, and the message tells the employee the data is locked.
        QCOMPARE(messages, QStringList{DbText::kGesperrt});
        QCOMPARE(bookings(db), QStringList());

        // Rolling back releases the row; the second report reuses result and messages, which its
        // thread overwrites.
        a.connection.rollback();
        std::thread again = reportOnOtherTerminal(db, fields, result, messages);
        again.join();
        QCOMPARE(messages, QStringList());
        QCOMPARE(result, TRecorder::Booked);
        QCOMPARE(bookings(db), QStringList{"8-9.5 p0.25 pb0 ue:- zl:.../0 of:- bem:-"});
    }

    // The link breaks while the insertion of the row waits in such a trigger for another
    // terminal's lock: the employee reads the terminal's message of a lost connection, and
    // nothing is written.
    void lostLinkInsideTheRowInsertion()
    {
        TestDatabase db;
        arrangeTriggerOnTheRows(db);
        // The fixture's own attachment id is kept so the delete below spares the connection the
        // test database uses.
        const QVariant fixture = db.scalar("select CURRENT_CONNECTION from RDB$DATABASE");
        HeldTransaction a(db);
        a.exec("update MITARBEI set MIZMKTEXT = 'anderes Terminal' where MINUMM = '8'");

        const TRecordingFields fields = reportOfSeven();
        TRecorder::TReportResult result = TRecorder::Booked;
        QStringList messages;
        std::thread b = reportOnOtherTerminal(db, fields, result, messages);
        QThread::msleep(500);
        // Deleting from the server's attachment monitoring table disconnects every user attachment
        // but this one and the fixture's, which leaves B's connection as the one cut while it
        // waits in the trigger.
        TDbQuery cut(a.connection, {QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                                   "CURRENT_CONNECTION and MON$ATTACHMENT_ID <> :FIXTURE "
                                                   "and MON$SYSTEM_FLAG = 0")});
        cut.setParam(QStringLiteral("FIXTURE"), fixture.toLongLong());
        cut.execute();
        // The rollback releases employee 8's row after B's link is already gone.
        a.connection.rollback();
        b.join();

        QCOMPARE(result, TRecorder::WriteFailed);
        QCOMPARE(messages, QStringList{TDbConnection::kKeineVerbindung});
        QCOMPARE(bookings(db), QStringList());
    }

    // Two employees on one order at once: the later booking adds its hours to the earlier one's.
    void concurrentBookingsOnOneOrderAllCount()
    {
        TestDatabase db;
        arrange(db);
        addEmployee(db, "9");
        addPlan(db, "9", DateTime::fromQDate(QDate(2026, 1, 1)), "F");
        setEmployeeState(db, "9", at(0, "08:00"), at(0, "07:00"));
        db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('OF1', 'P1', 'K1', 10, 2)");
        HeldTransaction a(db);
        // A adds 1.5 hours without committing, so B's update of the same AUFSSTD row waits for it.
        a.exec("update AUFSSTD set ASISTSTD = ASISTSTD + 1.5 where ASOFNUMM = 'OF1' and ASRMTAT = 'P1'");

        TRecordingFields fields;
        fields.mit = "9";
        fields.tat = "P1";
        fields.auf << auftrag("OF1");
        fields.MiTatStart = at(0, "08:00");
        fields.ScanZeit = at(0, "09:00");
        TRecorder::TReportResult result = TRecorder::Refused;
        std::thread b = otherTerminal(db, fields, [&](TRecorder &recorder, RecordingView &) {
            result = recorder.Report(false, false);
        });
        commitAfterAWhile(a);
        b.join();

        QCOMPARE(result, TRecorder::Booked);
        // 2 + 1.5 from A + 1 from B's 8 to 9 = 4.5: B's hours are added to the committed value,
        // not to the 2 it could have read before A committed.
        QCOMPARE(planAndActual(db), QStringList{"OF1 P1 K1 10 4.5"});
    }

    // A second clock-in of one employee at once leaves one attendance row.
    void concurrentClockInOnce()
    {
        TestDatabase db;
        arrange(db);
        HeldTransaction a(db);
        // A sets both starts and writes the attendance row of 07:00 without committing, as a first
        // clock-in would.
        a.exec("update MITARBEI set MITATSTART = '2026-03-02 07:00:00', MIARBSTART = '2026-03-02 07:00:00' "
               "where MINUMM = '7'");
        a.exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00:00')");

        TRecordingFields fields;
        fields.mit = "7";
        bool clockedIn = true;
        QStringList messages;
        std::thread b = otherTerminal(db, fields, [&](TRecorder &recorder, RecordingView &view) {
            // B clocks in one second later and waits for A's locks before deciding.
            clockedIn = recorder.ClockIn(false, at(0, "07:00:01"));
            messages = view.messages;
        });
        commitAfterAWhile(a);
        b.join();

        // After A's commit B refuses with the other-terminal message, and exactly one MIZEIT row
        // exists.
        QVERIFY(!clockedIn);
        QCOMPARE(messages, QStringList{TRecorder::kAnderesTerminal});
        QCOMPARE(db.scalar("select count(*) from MIZEIT").toInt(), 1);
    }

    void getShiftEnd_data()
    {
        QTest::addColumn<QString>("schicht"); // shift of the plan entry in force today; empty: none
        QTest::addColumn<bool>("defined");
        QTest::newRow("defined for today") << "G" << true;
        QTest::newRow("shift without today's weekday") << "H" << false;
        QTest::newRow("no plan entry") << "" << false;
    }
    void getShiftEnd()
    {
        QFETCH(QString, schicht);
        QFETCH(bool, defined);
        TestDatabase db;
        arrange(db);
        addEmployee(db, "20");
        const QDate today = QDate::currentDate();
        // The shift ends at 10 + weekday, so the weekday used can be read off the result.
        for (int tag = 1; tag <= 7; ++tag)
            addShift(db, "G", tag, 7, 10 + tag, 6, 18, "", {});
        if (!schicht.isEmpty()) {
            // The entries start three days ago, yesterday and in two days, so today falls under
            // the entry from yesterday, with X entries on either side.
            addPlan(db, "20", DateTime::fromQDate(today.addDays(-3)), "X");
            addPlan(db, "20", DateTime::fromQDate(today.addDays(-1)), schicht);
            addPlan(db, "20", DateTime::fromQDate(today.addDays(2)), "X");
        }
        // Noon of today in day units, so the recorder's weekday lookup uses today's date.
        Clock::setFixed(DateTime::fromQDate(today) + 0.5);
        Terminal t(db);
        t.fields.mit = "20";
        const std::optional<double> ende = t.recorder.GetShiftEnd();
        if (defined) {
            QCOMPARE(ende, std::optional(10.0 + today.dayOfWeek()));
            QCOMPARE(t.view.boxes, QStringList());
        } else {
            // A missing shift yields 0.0 with a box naming the shift and weekday; with no plan
            // entry the shift in the box is empty.
            QCOMPARE(ende, std::optional(0.0));
            QCOMPARE(t.view.boxes, QStringList{QStringLiteral("Es existieren keine Schichtzeiten zu Schicht:%1 Tag:%2")
                                                   .arg(schicht)
                                                   .arg(today.dayOfWeek())});
        }
        QVERIFY(t.view.messages.isEmpty());
    }

    void clockInAndOut_data()
    {
        QTest::addColumn<bool>("manuell");
        QTest::addColumn<int>("geheTag");
        QTest::addColumn<QVariant>("kennz");
        QTest::addColumn<QVariant>("geht");
        // A scan of 16:00:30 ends the work, and the attendance row's leave time keeps the seconds.
        QTest::newRow("at the terminal, leaves the same day") << false << 0 << QVariant() << QVariant(QTime(16, 0, 30));
        // Only a manual clock-in writes "A" into MZKENNZ; at the terminal the field stays null.
        QTest::newRow("entered by hand") << true << 0 << QVariant(QString("A")) << QVariant(QTime(16, 0, 30));
        // geheTag 1 puts the scan on the next day; no second row is opened, and the arrival's row
        // of 2 March is closed.
        QTest::newRow("leaves on a later date: the row of the arrival closes")
            << false << 1 << QVariant() << QVariant(QTime(16, 0, 30));
    }
    void clockInAndOut()
    {
        QFETCH(bool, manuell);
        QFETCH(int, geheTag);
        QFETCH(QVariant, kennz);
        QFETCH(QVariant, geht);
        TestDatabase db;
        arrange(db);
        Terminal t(db);
        t.fields.mit = "7";
        const TDateTime kommt = at(0, "07:03:20");

        // ClockIn sets both starts to the arrival and stamps MIZTLASTTS, which must not stay null.
        QVERIFY(t.recorder.ClockIn(manuell, kommt));
        QCOMPARE(t.view.thankYous, 1);
        auto state = db.rows("select MITATSTART, MIARBSTART, MIZTLASTTS from MITARBEI where MINUMM = '7'");
        QCOMPARE(state[0][0].toDateTime(), DateTime::toQDateTime(kommt));
        QCOMPARE(state[0][1].toDateTime(), DateTime::toQDateTime(kommt));
        QVERIFY(!state[0][2].isNull());

        t.fields.tat = "I1";
        t.fields.MiTatStart = kommt;
        t.fields.ScanZeit = at(geheTag, "16:00:30");
        // Report with a work end clears both starts and writes the leave time into the open
        // attendance row.
        QCOMPARE(t.recorder.Report(true, false), TRecorder::Booked);
        state = db.rows("select MITATSTART, MIARBSTART from MITARBEI where MINUMM = '7'");
        QVERIFY(state[0][0].isNull());
        QVERIFY(state[0][1].isNull());
        const auto zeit = db.rows("select MZMINUMM, MZDATUM, MZKOMMT, MZGEHT, MZKENNZ from MIZEIT");
        QCOMPARE(zeit.size(), 1);
        QCOMPARE(zeit[0][0].toString(), QString("7"));
        QCOMPARE(zeit[0][1].toDate(), QDate(2026, 3, 2));
        QCOMPARE(zeit[0][2].toTime(), QTime(7, 3, 20));
        QCOMPARE(zeit[0][3].isNull(), geht.isNull());
        if (!geht.isNull())
            QCOMPARE(zeit[0][3].toTime(), geht.toTime());
        QCOMPARE(zeit[0][4].isNull(), kennz.isNull());
        if (!kennz.isNull())
            QCOMPARE(zeit[0][4].toString(), kennz.toString());
        QVERIFY(t.view.messages.isEmpty());
    }

    void clockInFailureWritesNothing()
    {
        TestDatabase db;
        arrange(db);
        // Every MIZEIT insert fails, so the clock-in fails after writing the employee's state.
        failInsertsWhen(db, "MIZEIT", "1 = 1");
        Terminal t(db);
        t.fields.mit = "7";
        QVERIFY(!t.recorder.ClockIn(false, at(0, "07:00")));
        // The failure comes as kSchreibfehler and no thank-you is shown.
        QCOMPARE(t.view.messages, QStringList{TRecorder::kSchreibfehler});
        QCOMPARE(t.view.thankYous, 0);
        // The employee's state, written before the attendance row failed, went with it.
        QVERIFY(db.scalar("select MIARBSTART from MITARBEI where MINUMM = '7'").isNull());
        QCOMPARE(db.scalar("select count(*) from MIZEIT").toInt(), 0);
    }

    void employeeState()
    {
        TestDatabase db;
        arrange(db);
        setEmployeeState(db, "7", at(0, "08:00"), at(0, "07:00"));
        db.exec("update MITARBEI set MIZMKTEXT = 'Bitte im Büro melden' where MINUMM = '7'");
        Terminal t(db);
        t.fields.mit = "7";

        // ClearEmployeeMessage empties MIZMKTEXT and ClearEmployeeStart both starts; each returns
        // true and shows nothing.
        QVERIFY(t.recorder.ClearEmployeeMessage());
        QVERIFY(t.recorder.ClearEmployeeStart());
        const auto state = db.rows("select MITATSTART, MIARBSTART, MIZMKTEXT from MITARBEI where MINUMM = '7'");
        QVERIFY(state[0][0].isNull());
        QVERIFY(state[0][1].isNull());
        QVERIFY(state[0][2].isNull());
        QVERIFY(t.view.messages.isEmpty());
    }

    // With the database out of reach every operation reports the lost connection and returns its
    // failure, none of them as an exception; the next operation connects afresh by itself.
    void unreachableDatabase()
    {
        TestDatabase db;
        arrange(db);
        setEmployeeState(db, "7", at(0, "08:00"), at(0, "07:00"));
        Terminal t(db);
        t.fields.mit = "7";
        t.fields.tat = "I1";
        t.fields.MiTatStart = at(0, "08:00");
        t.fields.ScanZeit = at(0, "09:00");
        TDbConnection &connection = t.dm.IBCConnection;
        const QString database = connection.database();
        connection.close();
        // The connection is closed and pointed at a file name that does not exist, so every later
        // attempt to connect fails.
        connection.setDatabase(database + QStringLiteral(".weg"));

        // Each of the five operations fails in its own way: WriteFailed, nullopt (unlike the 0.0
        // of a missing shift), or false.
        QCOMPARE(t.recorder.Report(false, false), TRecorder::WriteFailed);
        QCOMPARE(t.recorder.GetShiftEnd(), std::nullopt);
        QVERIFY(!t.recorder.ClockIn(false, at(0, "07:00")));
        QVERIFY(!t.recorder.ClearEmployeeStart());
        QVERIFY(!t.recorder.ClearEmployeeMessage());
        // One lost-connection message for each of the five operations, and no message box.
        QCOMPARE(t.view.messages, QStringList(5, TDbConnection::kKeineVerbindung));
        QCOMPARE(t.view.thankYous, 0);
        QCOMPARE(t.view.boxes, QStringList());
        QCOMPARE(bookings(db), QStringList());
        QCOMPARE(db.scalar("select MITATSTART from MITARBEI where MINUMM = '7'").toDateTime(),
                 DateTime::toQDateTime(at(0, "08:00")));

        // Only the path is restored, with no explicit open: the next Report connects by itself and
        // books the 8-9 hour.
        connection.setDatabase(database);
        QCOMPARE(t.recorder.Report(false, false), TRecorder::Booked);
        QCOMPARE(bookings(db), QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:- bem:-"});
        // Pins the exact text of the write-failure message.
        QCOMPARE(TRecorder::kSchreibfehler, QString("Es konnte nicht in die Mitarbeiterdatei geschreiben werden!"));
    }
};

// Builds a main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
