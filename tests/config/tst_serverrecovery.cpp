// Runs through run-server-test: a Firebird server on 127.0.0.1 that the test kills (as kill -9)
// and starts again, with the terminal's connection and recording operations on it.
#include "booking/BookingFixture.h"
#include "booking/DM.h"
#include "booking/Recording.h"
#include "common/DateTime.h"
#include "data/DbErrors.h"
#include "data/DbTransaction.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// What the terminal records: each one is a write transaction of its own.
enum class Recording { Report, ClockIn, ClockOut };

// The message the recorder shows when a report overlaps existing bookings;
// uncommittedRowIsWaitedFor expects it after the suite's booking is committed.
const QString kUeberschneidung = QString::fromUtf8("Für diese Zeit existieren bereits Zeiterfassungseinträge !");

// The booking Monday of the booking tests at the given time.
TDateTime at(int hour, int minute)
{
    // Adds the hours as a fraction of a day: for example at(9, 30) is montag() + 9.5 / 24.
    return BookingFixture::montag() + (hour + minute / 60.0) / 24;
}

} // namespace

// Needed so that QTest data columns and QFETCH can carry Recording.
Q_DECLARE_METATYPE(Recording)

class TstServerRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void lostWhileIdle();
    void killedBetweenScanAndJa();
    void killedDuringTheBooking();
    void startUpAgainstAServerThatDoesNotAnswer();
    void serverThatAcceptsAndNeverAnswers();
    void heldRowIsAnsweredWithinTheLockTimeout_data();
    void heldRowIsAnsweredWithinTheLockTimeout();
    void uncommittedRowIsWaitedFor_data();
    void uncommittedRowIsWaitedFor();

private:
    void server(const char *command);
    // A statement on a connection of the test's own.
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    TRecordingFields report() const;
    // Runs the recording; true when it was written.
    static bool record(TRecorder &recorder, Recording recording, TDateTime at);
    // The rows a recording may write, as one text to compare before and after.
    QString writtenState();
};

// ZMK_SERVER_CONTROL names the program that server() runs with kill or start. The rows inserted
// next are the employee, activities, duty plan and shift that every recording reads; they are
// inserted once and kept for all tests.
void TstServerRecovery::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_CONTROL").isEmpty(), "run this program through tests/config/run-server-test");
    exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('7', 'Muster', '2020-01-01')");
    exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL) "
         "values ('I1', 'Allgemein', 'I', 1, 'K1', 0, '...')");
    exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL) "
         "values ('P1', 'Fertigung', 'P', 1, 'K1', 0, '...')");
    exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('7', '2026-01-01', 'F')");
    exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCUEVOR, SCUENACH) values ('F', 1, 7, 16, 6, 18)");
}

// Each test starts with no bookings, and employee 7 at work since 07:00 and on the activity since
// 08:00, which matches the start in report().
void TstServerRecovery::init()
{
    exec("delete from ZEITERFA");
    exec("update MITARBEI set MITATSTART = '2026-03-02 08:00:00', MIARBSTART = '2026-03-02 07:00:00'");
}

void TstServerRecovery::server(const char *command)
{
    // QProcess::execute runs the control program to its end and returns its exit code. Any code
    // other than 0 fails the test, but only this helper returns.
    QCOMPARE(QProcess::execute(qEnvironmentVariable("ZMK_SERVER_CONTROL"), {QString::fromLatin1(command)}), 0);
}

// A new connection per call keeps these statements apart from the connections under test,
// including those the server's kill has broken.
void TstServerRecovery::exec(const QString &sql)
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    TDbQuery(connection, {sql}).execute();
}

QVariant TstServerRecovery::scalar(const QString &sql)
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    TDbQuery query(connection, {sql});
    query.open();
    // Returns an empty QVariant when there is no row; toInt on it gives 0.
    return query.eof() ? QVariant() : query.record().value(0);
}

// A clock-in reports its own success. A report or clock-out counts as written only when Report
// returns Booked, so WriteFailed and any other result give false.
bool TstServerRecovery::record(TRecorder &recorder, Recording recording, TDateTime at)
{
    if (recording == Recording::ClockIn)
        return recorder.ClockIn(false, at);
    return recorder.Report(recording == Recording::ClockOut, false) == TRecorder::Booked;
}

QString TstServerRecovery::writtenState()
{
    // Joins the counts of bookings, arrivals and open arrivals, the activity start and the summed
    // actual hours into one text per MITARBEI row, and scalar takes the first. Comparing the text
    // before and after a try shows whether anything was written.
    return scalar("select (select count(*) from ZEITERFA) || ' bookings, ' || (select count(*) from MIZEIT) "
                  "|| ' arrivals, ' || (select count(*) from MIZEIT where MZGEHT is null) || ' open, start ' "
                  "|| coalesce(cast(MITATSTART as varchar(24)), '-') || ', actual hours ' "
                  "|| (select sum(ASISTSTD) from AUFSSTD) from MITARBEI")
        .toString();
}

TRecordingFields TstServerRecovery::report() const
{
    // Employee 7 reports on activity I1, on it since 08:00 and scanned at 09:00, so a booked
    // report covers 08:00 to 09:00 and moves MITATSTART to 09:00.
    TRecordingFields fields;
    fields.mit = QStringLiteral("7");
    fields.tat = QStringLiteral("I1");
    fields.MiTatStart = at(8, 0);
    fields.ScanZeit = at(9, 0);
    return fields;
}

void TstServerRecovery::lostWhileIdle()
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    // The kill and restart happen between statements, so the client still holds an attachment that
    // the new server process does not know.
    server("kill");
    server("start");

    // Still "open" to the driver: the first statement finds the link broken and drops it.
    TDbQuery query(connection, {QStringLiteral("select MINUMM from MITARBEI")});
    QVERIFY_THROWS_EXCEPTION(EDbConnectionLost, query.open());
    QVERIFY(!connection.isConnected());
    // Reopening after the loss is enough; the same query object then runs again.
    connection.open();
    query.open();
    QCOMPARE(query.field(0).asString(), QStringLiteral("7"));
}

void TstServerRecovery::killedBetweenScanAndJa()
{
    TDM dm;
    configureTestServer(dm.IBCConnection);
    dm.IBCConnection.open();
    // Tables are opened and the employee located before the kill, as the scan would do, so the
    // report's write is the first use of the dead link.
    dm.OpenAllTables();
    QVERIFY(dm.tbMitarbei.findKey({QStringLiteral("7")}));
    server("kill");
    server("start");

    TRecordingFields fields = report();
    BookingFixture::RecordingView view;
    TRecorder recorder(dm, fields, view);
    // The failed write is answered with the no-connection text alone, and ZEITERFA stays empty.
    QCOMPARE(recorder.Report(false, false), TRecorder::WriteFailed);
    QCOMPARE(view.messages, QStringList{TDbConnection::kKeineVerbindung});
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 0);

    // The employee is as before and reports again on a fresh connection.
    dm.IBCConnection.open();
    // The same recorder and fields book after the reopen, so nothing from the failed try has to be
    // entered again.
    QCOMPARE(recorder.Report(false, false), TRecorder::Booked);
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 1);
    QCOMPARE(scalar("select MITATSTART from MITARBEI").toDateTime(), DateTime::toQDateTime(at(9, 0)));
}

void TstServerRecovery::killedDuringTheBooking()
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    {
        TDbTransaction transaction(connection);
        TDbQuery(connection, {QStringLiteral("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, "
                                             "ZEPAUBEZ, ZETARMTAT) values ('7', '2026-03-02', 8, 9, 0, 0, 'I1')")})
            .execute();
        // The kill comes after the insert and before any commit, so the restarted server must not
        // keep the insert.
        server("kill");
        server("start");
        // The next statement of the open transaction finds the link gone. The transaction object
        // then leaves its scope with the connection already dropped.
        QVERIFY_THROWS_EXCEPTION(EDbConnectionLost,
                                 TDbQuery(connection, {QStringLiteral("update MITARBEI set MITATSTART = NULL")}).execute());
    }
    QVERIFY(!connection.isConnected());
    // No booking and an unchanged MITATSTART show that the insert was undone and the update never
    // took effect.
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 0);
    QVERIFY(!scalar("select MITATSTART from MITARBEI").isNull());
    connection.open();
    QVERIFY(connection.isConnected());
}

namespace {
// A socket listening on a port of 127.0.0.1 that the system chooses, with the given queue;
// -1 when that fails. The address is filled in.
int listenOnLoopback(int backlog, sockaddr_in &address)
{
    // The zeroed address has port 0, so bind takes a port the system chooses; getsockname then
    // writes that port back into address in network byte order.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(listener, backlog) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}
} // namespace

void TstServerRecovery::startUpAgainstAServerThatDoesNotAnswer()
{
    // A listening socket whose queue is full: the kernel drops further connection requests
    // without an answer, as a host behind a firewall does.
    sockaddr_in address = {};
    // A backlog of 0, filled by the three non-blocking connects below, which are never accepted.
    // The connection's own connect request then gets no answer.
    const int listener = listenOnLoopback(0, address);
    QVERIFY(listener >= 0);
    socklen_t length = sizeof address;
    std::vector<int> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(queued.back(), reinterpret_cast<sockaddr *>(&address), length);
    }
    // ntohs turns the chosen port into host order for the text.
    const QString port = QString::number(ntohs(address.sin_port));

    TDbConnection connection;
    configureTestServer(connection);
    connection.setPort(port);
    // Connect timeout of 2 s. The check below accepts a give-up between 1.9 s and 4 s, so it is
    // this timeout that ends the wait.
    connection.setConnectTimeout(2);
    QElapsedTimer clock;
    clock.start();
    try {
        connection.open();
        QFAIL("a connect to a port without an answer succeeded");
    } catch (const EDbConnectFailed &e) {
        QCOMPARE(e.message(), TDbConnection::kKeineVerbindung);
    }
    qInfo("gave up after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() >= 1900 && clock.elapsed() < 4000);
    for (const int fd : queued)
        ::close(fd);
    ::close(listener);
}

void TstServerRecovery::serverThatAcceptsAndNeverAnswers()
{
    // Takes the connection and then says nothing, as a hung server does.
    sockaddr_in address = {};
    // A backlog of 4 lets the TCP connect complete without accept. Since nothing is ever read or
    // written, the connection waits for the server's first answer.
    const int listener = listenOnLoopback(4, address);
    QVERIFY(listener >= 0);

    TDbConnection connection;
    configureTestServer(connection);
    connection.setPort(QString::number(ntohs(address.sin_port)));
    connection.setConnectTimeout(2);
    QElapsedTimer clock;
    clock.start();
    try {
        connection.open();
        QFAIL("a connect to a server that never answers succeeded");
    } catch (const EDbConnectFailed &e) {
        QCOMPARE(e.message(), TDbConnection::kKeineVerbindung);
    }
    qInfo("gave up after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() >= 1900 && clock.elapsed() < 4000);
    QVERIFY(!connection.isConnected());
    ::close(listener);
}

void TstServerRecovery::heldRowIsAnsweredWithinTheLockTimeout_data()
{
    // hold is an update that changes no value but locks the row. Each row pairs it with a
    // recording that writes that table.
    QTest::addColumn<QString>("hold");
    QTest::addColumn<Recording>("recording");
    QTest::addColumn<bool>("onOrder");
    const QString employee = "update MITARBEI set MINAME = MINAME";
    const QString attendance = "update MIZEIT set MZKENNZ = MZKENNZ";
    const QString plannedHours = "update AUFSSTD set ASSOLLSTD = ASSOLLSTD";
    const QString booking = "update ZEITERFA set ZEBEMER = ZEBEMER";
    QTest::newRow("employee row, report") << employee << Recording::Report << false;
    QTest::newRow("employee row, clock-in") << employee << Recording::ClockIn << false;
    QTest::newRow("employee row, clock-out") << employee << Recording::ClockOut << false;
    QTest::newRow("attendance row, clock-in") << attendance << Recording::ClockIn << false;
    QTest::newRow("attendance row, clock-out") << attendance << Recording::ClockOut << false;
    // onOrder rows book activity P1 on order O1, so the recording writes O1's planned-hours row,
    // which hold locks.
    QTest::newRow("planned-hours row, report") << plannedHours << Recording::Report << true;
    QTest::newRow("planned-hours row, clock-out") << plannedHours << Recording::ClockOut << true;
    QTest::newRow("booking row, report") << booking << Recording::Report << false;
    QTest::newRow("booking row, clock-out") << booking << Recording::ClockOut << false;
}

void TstServerRecovery::heldRowIsAnsweredWithinTheLockTimeout()
{
    QFETCH(QString, hold);
    QFETCH(Recording, recording);
    QFETCH(bool, onOrder);
    // The day so far: a booking from 07:00 to 08:00 and the planned hours of the order. Come at
    // 07:00 and at work since 08:00; or, for a clock-in, gone again at 07:30.
    exec("delete from MIZEIT");
    exec("delete from AUFSSTD");
    exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT) "
         "values ('7', '2026-03-02', 7, 8, 0, 0, 'I1')");
    exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('O1', 'P1', 'K1', 10, 0)");
    // For a clock-in the employee is not at work and the 07:00 arrival was closed at 07:30, so the
    // clock-in adds a new arrival. Otherwise the 07:00 arrival is still open.
    if (recording == Recording::ClockIn) {
        exec("update MITARBEI set MITATSTART = NULL, MIARBSTART = NULL");
        exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT, MZGEHT) values ('7', '2026-03-02', '07:00', '07:30')");
    } else {
        exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')");
    }
    // Snapshot taken before the suite locks anything; after the failed try and the suite's
    // rollback, the state must match it exactly.
    const QString before = writtenState();
    const int bookings = scalar("select count(*) from ZEITERFA").toInt();
    const int arrivals = scalar("select count(*) from MIZEIT").toInt();
    // The business suite changes the row and keeps its transaction open.
    TDbConnection suite;
    configureTestServer(suite);
    suite.open();
    // The suite's transaction stays open with the row updated, so the terminal's write on that row
    // must wait for the lock.
    suite.startTransaction();
    TDbQuery(suite, {hold}).execute();

    TDM dm;
    configureTestServer(dm.IBCConnection);
    // With a lock timeout of 2 s, the recorder must give up and answer in under 4 s, as checked
    // below.
    dm.IBCConnection.setLockTimeout(2);
    dm.IBCConnection.open();
    dm.OpenAllTables();
    TRecordingFields fields = report();
    if (onOrder) {
        fields.tat = QStringLiteral("P1");
        // Adds an order entry naming O1, so the report's hours go to O1's planned-hours row.
        fields.auf << TAuftrag{QStringLiteral("A1"), QStringLiteral("O1"), {}, {}, 0};
    }
    BookingFixture::RecordingView view;
    TRecorder recorder(dm, fields, view);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!record(recorder, recording, fields.ScanZeit));
    qInfo("answered after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() < 2000 + 2000);
    QCOMPARE(view.messages, QStringList{DbText::kGesperrt});
    suite.rollback();
    QCOMPARE(writtenState(), before);

    // Once the row is free, the next try books once.
    view.messages.clear();
    // Same recorder, second try. A clock-in adds an arrival and no booking, while a report or
    // clock-out adds one booking; only a clock-out closes the open arrival.
    QVERIFY(record(recorder, recording, fields.ScanZeit));
    const bool clockIn = recording == Recording::ClockIn;
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), bookings + (clockIn ? 0 : 1));
    QCOMPARE(scalar("select count(*) from MIZEIT").toInt(), arrivals + (clockIn ? 1 : 0));
    QCOMPARE(scalar("select count(*) from MIZEIT where MZGEHT is null").toInt(),
             recording == Recording::ClockOut ? 0 : 1);
    // The order's actual hours must equal its booked hours, so no part of the failed try is
    // counted. With no order rows both sides are 0.
    QCOMPARE(scalar("select sum(ASISTSTD) from AUFSSTD").toDouble(),
             scalar("select coalesce(sum(ZEENDE - ZEANFANG), 0) from ZEITERFA where ZEOFNUMM = 'O1'").toDouble());
}

void TstServerRecovery::uncommittedRowIsWaitedFor_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<Recording>("recording");
    QTest::addColumn<bool>("commit");
    // 9.8333 hours is about 09:50, inside the report's 07:00 to 10:10, so a committed booking
    // overlaps it.
    const QString booking = "insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT) "
                            "values ('7', '2026-03-02', 9, 9.8333, 0, 0, 'I1')";
    const QString arrival = "insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')";
    QTest::newRow("booking 09:00-09:50 committed, report 07:00-10:10") << booking << Recording::Report << true;
    QTest::newRow("booking 09:00-09:50 rolled back, report 07:00-10:10") << booking << Recording::Report << false;
    QTest::newRow("arrival 07:00 committed, clock-in") << arrival << Recording::ClockIn << true;
    QTest::newRow("arrival 07:00 rolled back, clock-in") << arrival << Recording::ClockIn << false;
}

void TstServerRecovery::uncommittedRowIsWaitedFor()
{
    QFETCH(QString, insert);
    QFETCH(Recording, recording);
    QFETCH(bool, commit);
    const bool clockIn = recording == Recording::ClockIn;
    exec("delete from MIZEIT");
    if (clockIn) {
        exec("update MITARBEI set MITATSTART = NULL, MIARBSTART = NULL");
    } else {
        // For a report the employee has been on the activity since 07:00, so the report would
        // cover 07:00 to 10:10.
        exec("update MITARBEI set MITATSTART = '2026-03-02 07:00:00', MIARBSTART = '2026-03-02 07:00:00'");
        exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')");
    }
    // The business suite inserts the row and has not committed yet.
    TDbConnection suite;
    configureTestServer(suite);
    suite.open();
    suite.startTransaction();
    // The suite's insert stays uncommitted, so the terminal must wait for its outcome instead of
    // reading past it.
    TDbQuery(suite, {insert}).execute();

    TDM dm;
    configureTestServer(dm.IBCConnection);
    // A 30 s lock timeout outlasts the 500 ms before the suite ends, so the recorder waits for the
    // outcome instead of giving up.
    dm.IBCConnection.setLockTimeout(30);
    dm.IBCConnection.open();
    dm.OpenAllTables();
    TRecordingFields fields = report();
    fields.MiTatStart = clockIn ? -1.0 : at(7, 0);
    fields.ScanZeit = clockIn ? at(7, 5) : at(10, 10);
    BookingFixture::RecordingView view;
    TRecorder recorder(dm, fields, view);
    // The suite ends its transaction while the terminal waits for the row.
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (commit)
            suite.commit();
        else
            suite.rollback();
    });
    const bool written = record(recorder, recording, fields.ScanZeit);
    ending.join();

    // Written exactly when the suite's row went away: a committed row makes the report overlap, or
    // the clock-in meet an open arrival.
    QCOMPARE(written, !commit);
    const QDateTime start = scalar("select MITATSTART from MITARBEI").toDateTime();
    if (clockIn) {
        // If the suite committed, its 07:00 arrival is the open one and MITATSTART stays empty. If
        // it rolled back, the terminal's own 07:05 arrival is the only open one and sets the
        // start.
        QCOMPARE(view.messages, commit ? QStringList{TRecorder::kOffenesKommen} : QStringList());
        QCOMPARE(scalar("select count(*) from MIZEIT where MZGEHT is null").toInt(), 1);
        QCOMPARE(start, commit ? QDateTime() : DateTime::toQDateTime(at(7, 5)));
        QCOMPARE(scalar("select MZKOMMT from MIZEIT").toTime(), commit ? QTime(7, 0) : QTime(7, 5));
        return;
    }
    // Either way there is one booking: the suite's 09:00 one when committed, otherwise the
    // terminal's from 07:00, which moves MITATSTART to the 10:10 scan.
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 1);
    if (commit) {
        QCOMPARE(view.messages, QStringList{kUeberschneidung});
        QCOMPARE(scalar("select ZEANFANG from ZEITERFA").toDouble(), 9.0);
        QCOMPARE(start, DateTime::toQDateTime(at(7, 0)));
    } else {
        QCOMPARE(scalar("select ZEANFANG from ZEITERFA").toDouble(), 7.0);
        QCOMPARE(start, DateTime::toQDateTime(at(10, 10)));
    }
}

QTEST_GUILESS_MAIN(TstServerRecovery)
#include "tst_serverrecovery.moc"
