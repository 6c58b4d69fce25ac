// Runs through run-server-test: two terminal programs (terminal_driver, the headless terminal)
// on one Firebird server, sending Ja at the same moment, and one terminal across a server
// killed between the scan and Ja.
#include "booking/Recording.h"
#include "data/DbConnection.h"
#include "support/TestDatabase.h"
#include "TerminalProcess.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Rounds per race: each is one chance for both terminals to write; 16 have shown every
// interleaving in practice, and a round takes well under a second.
constexpr int kRounds = 16;

QDateTime today(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

QString hhmm(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("HH:mm"));
}

// Both terminals are waiting for their next line: written back to back, they start at once.
void sendBoth(TTerminalProcess &first, TTerminalProcess &second, const QByteArray &command)
{
    first.send(command);
    second.send(command);
}

// The dialogue of a report up to its last question: employee, activity, order.
bool scanReport(TTerminalProcess &terminal, const QDateTime &scan, const QString &employee)
{
    terminal.send("at " + hhmm(scan).toLatin1());
    terminal.reply();
    terminal.command("enter " + employee.toLatin1());
    terminal.command("enter 20");
    return terminal.command("enter A100").state == 7;
}

} // namespace

class TstTerminalRace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oneEmployeeOnTwoTerminals();
    void twoEmployeesOnOneOrder();
    void clockInOnTwoTerminals();
    void serverKilledBeforeJa();

private:
    void server(const char *command);
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    void exec(const QString &sql, const QVariantList &values = {}) { rows(sql, values); }
    void atWorkSince(const QString &employee, const QVariant &since);
    // The hours of all booking rows of the employee; -1 when two of them overlap.
    double bookedHours(const QString &employee);
};

void TstTerminalRace::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_CONTROL").isEmpty(), "run this program through tests/config/run-server-test");
    for (const char *employee : {"11", "12"})
        exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values (?, 'Muster', '2020-01-01')",
             {QString::fromLatin1(employee)});
    exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, TARMTAT) "
         "values ('20', 'Montage', 'P', 0, 'K01', 0, '...', '20')");
    exec("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)");
    exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASMONTZULG) "
         "values ('O100', 'A100', 'K1', 'Gegenstand', ?, '...')",
         {QDate::currentDate().addDays(30)});
    // A day shift from 7:00 to 16:00 with an unpaid break from 12:00 to 12:30, every weekday.
    for (int day = 1; day <= 7; ++day)
        exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
             "values ('TAG', ?, 7, 16, 12, 12.5, 0)",
             {day});
    for (const char *employee : {"11", "12"})
        exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, 'TAG')",
             {QString::fromLatin1(employee), QDate::currentDate().addDays(-60)});
}

void TstTerminalRace::init()
{
    exec("delete from ZEITERFA");
    exec("delete from MIZEIT");
    exec("delete from AUFSSTD");
    exec("update MITARBEI set MITATSTART = NULL, MIARBSTART = NULL");
}

void TstTerminalRace::server(const char *command)
{
    QCOMPARE(QProcess::execute(qEnvironmentVariable("ZMK_SERVER_CONTROL"), {QString::fromLatin1(command)}), 0);
}

QList<QVariantList> TstTerminalRace::rows(const QString &sql, const QVariantList &values)
{
    // A connection per statement: the server may have been killed since the last one.
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    try {
        return runChecked(connection, sql, values);
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(sql), e.what());
        return {};
    }
}

QVariant TstTerminalRace::scalar(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> r = rows(sql, values);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

void TstTerminalRace::atWorkSince(const QString &employee, const QVariant &since)
{
    exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?", {since, since, employee});
}

double TstTerminalRace::bookedHours(const QString &employee)
{
    double sum = 0;
    double lastEnd = -1;
    for (const QVariantList &row : rows("select ZEANFANG, ZEENDE from ZEITERFA where ZEMINUMM = ? order by ZEANFANG",
                                        {employee})) {
        const double from = row.at(0).toDouble();
        const double to = row.at(1).toDouble();
        if (from < lastEnd - 1e-9) {
            qWarning("employee %s: a row from %g overlaps the one ending at %g", qPrintable(employee), from, lastEnd);
            return -1;
        }
        sum += to - from;
        lastEnd = to;
    }
    return sum;
}

// Both terminals have scanned the same report; both send Ja. Exactly one books it, the other
// names the other terminal and books nothing, round after round.
void TstTerminalRace::oneEmployeeOnTwoTerminals()
{
    atWorkSince("11", today(7, 0));
    TTerminalProcess a, b;
    QVERIFY(a.started() && b.started());
    int thanksA = 0, thanksB = 0;
    QMap<QString, int> refusals;
    for (int round = 1; round <= kRounds; ++round) {
        const QDateTime scan = today(7, 0).addSecs(round * 15 * 60);
        QVERIFY(scanReport(a, scan, "11") && scanReport(b, scan, "11"));
        // Whoever is told first has a head start of microseconds; each terminal gets it in turn.
        sendBoth(round % 2 ? a : b, round % 2 ? b : a, "ja");
        const TReply ra = a.reply(), rb = b.reply();
        const bool aBooked = ra.thankYous == thanksA + 1;
        const bool bBooked = rb.thankYous == thanksB + 1;
        QVERIFY2(aBooked != bBooked, qPrintable(QStringLiteral("round %1: A %2 '%3', B %4 '%5'")
                                                    .arg(round).arg(ra.thankYous - thanksA).arg(ra.message)
                                                    .arg(rb.thankYous - thanksB).arg(rb.message)));
        const TReply &loser = aBooked ? rb : ra;
        QCOMPARE((aBooked ? ra : rb).message, QString());
        QVERIFY2(loser.message == TRecorder::kAnderesTerminal || loser.message == TRecorder::kGleichzeitig,
                 qPrintable(loser.message));
        ++refusals[loser.message];
        QCOMPARE(ra.boxes + rb.boxes, QString());
        QCOMPARE(ra.state, 1);
        QCOMPARE(rb.state, 1);
        thanksA = ra.thankYous;
        thanksB = rb.thankYous;
        QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), round);
        QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '11'").toDateTime(), scan);
    }
    QCOMPARE(thanksA + thanksB, kRounds);
    // How the races went, for the log: which terminal won, which refusal the other one saw.
    qInfo("A booked %d, B %d; refused as booked by the other terminal %d, as at the same moment %d", thanksA,
          thanksB, refusals.value(TRecorder::kAnderesTerminal), refusals.value(TRecorder::kGleichzeitig));
    // The rows tile the time from 7:00 to the last scan, once.
    QCOMPARE(bookedHours("11"), kRounds * 0.25);
    QCOMPARE(scalar("select min(ZEANFANG) from ZEITERFA").toDouble(), 7.0);
    QCOMPARE(scalar("select max(ZEENDE) from ZEITERFA").toDouble(), 7.0 + kRounds * 0.25);
    QCOMPARE(scalar("select ASISTSTD from AUFSSTD where ASOFNUMM = 'O100'").toDouble(), kRounds * 0.25);
    QVERIFY(!scalar("select MIARBSTART from MITARBEI where MINUMM = '11'").isNull());
}

// Two employees on one order at the same moment: both book, and the order's actual hours grow
// by exactly what both booked, from the first round that creates its row on.
void TstTerminalRace::twoEmployeesOnOneOrder()
{
    atWorkSince("11", today(7, 0));
    atWorkSince("12", today(7, 0));
    TTerminalProcess a, b;
    QVERIFY(a.started() && b.started());
    for (int round = 1; round <= kRounds; ++round) {
        const QDateTime scan = today(7, 0).addSecs(round * 15 * 60);
        QVERIFY(scanReport(a, scan, "11") && scanReport(b, scan, "12"));
        sendBoth(round % 2 ? a : b, round % 2 ? b : a, "ja");
        const TReply ra = a.reply(), rb = b.reply();
        QCOMPARE(ra.message + ra.boxes, QString());
        QCOMPARE(rb.message + rb.boxes, QString());
        QCOMPARE(ra.thankYous, round);
        QCOMPARE(rb.thankYous, round);
        QCOMPARE(scalar("select ASISTSTD from AUFSSTD where ASOFNUMM = 'O100' and ASRMTAT = '20'").toDouble(),
                 2 * round * 0.25);
    }
    QCOMPARE(bookedHours("11"), kRounds * 0.25);
    QCOMPARE(bookedHours("12"), kRounds * 0.25);
    QCOMPARE(scalar("select count(*) from AUFSSTD").toInt(), 1);
}

// The same employee clocks in on two terminals at once: one attendance row per round.
void TstTerminalRace::clockInOnTwoTerminals()
{
    TTerminalProcess a, b;
    QVERIFY(a.started() && b.started());
    int thanksA = 0, thanksB = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // Gone again, as a clock-out leaves the employee: an arrival still open refuses a new one.
        exec("update MITARBEI set MITATSTART = NULL, MIARBSTART = NULL where MINUMM = '11'");
        exec("update MIZEIT set MZGEHT = MZKOMMT where MZMINUMM = '11' and MZGEHT is null");
        const QDateTime scan = today(6, 30).addSecs(round * 60);
        for (TTerminalProcess *t : {&a, &b}) {
            t->command("at " + hhmm(scan).toLatin1());
            QCOMPARE(t->command("enter 11").state, 2);
        }
        sendBoth(round % 2 ? a : b, round % 2 ? b : a, "ja");
        const TReply ra = a.reply(), rb = b.reply();
        const bool aBooked = ra.thankYous == thanksA + 1;
        QVERIFY2(aBooked != (rb.thankYous == thanksB + 1), qPrintable(QStringLiteral("round %1").arg(round)));
        const TReply &loser = aBooked ? rb : ra;
        QVERIFY2(loser.message == TRecorder::kAnderesTerminal || loser.message == TRecorder::kGleichzeitig,
                 qPrintable(loser.message));
        QCOMPARE(ra.boxes + rb.boxes, QString());
        QCOMPARE(ra.state, 1);
        QCOMPARE(rb.state, 1);
        thanksA = ra.thankYous;
        thanksB = rb.thankYous;
        QCOMPARE(scalar("select count(*) from MIZEIT").toInt(), round);
        QCOMPARE(scalar("select count(*) from MIZEIT where MZKOMMT = ?", {scan.time()}).toInt(), 1);
        QCOMPARE(scalar("select MIARBSTART from MITARBEI where MINUMM = '11'").toDateTime(), scan);
    }
}

// The server dies after the scan: Ja shows the terminal's own message, writes nothing and
// starts the dialogue again; a scan while the server is down is refused at the connect; with
// the server back, the same report books once.
void TstTerminalRace::serverKilledBeforeJa()
{
    atWorkSince("11", today(7, 0));
    TTerminalProcess t;
    QVERIFY(t.started());
    QVERIFY(scanReport(t, today(9, 0), "11"));
    server("kill");
    const TReply failed = t.command("ja");
    QCOMPARE(failed.message, TDbConnection::kKeineVerbindung);
    QCOMPARE(failed.boxes, QString());
    QCOMPARE(failed.thankYous, 0);
    QCOMPARE(failed.state, 1);
    const TReply refused = t.command("enter 11");
    QCOMPARE(refused.message + refused.boxes, TDbConnection::kKeineVerbindung);
    QCOMPARE(refused.thankYous, 0);
    QCOMPARE(refused.state, 1);
    // In the log: the Ja as a booking not made, with the personnel number, whichever of its steps
    // found the link broken; the refused scan as an error shown, before any employee is known.
    // One more command, so that the lines the scan wrote have been read with its answer.
    t.send("at " + hhmm(today(9, 0)).toLatin1());
    t.reply();
    const QByteArray log = t.log();
    const QByteArray text = TDbConnection::kKeineVerbindung.toUtf8();
    QVERIFY2(log.count(QByteArray("zmk4: Personalnummer 11 nicht gebucht: ").append(text).append('\n')) == 1,
             log.constData());
    QVERIFY2(log.count(QByteArray("zmk4: Fehlermeldung: ").append(text).append('\n')) == 1, log.constData());
    server("start");
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), 0);
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '11'").toDateTime(), today(7, 0));
    QCOMPARE(scalar("select count(*) from AUFSSTD").toInt(), 0);

    QVERIFY(scanReport(t, today(9, 0), "11"));
    const TReply booked = t.command("ja");
    QCOMPARE(booked.message + booked.boxes, QString());
    QCOMPARE(booked.thankYous, 1);
    QCOMPARE(booked.state, 1);
    const QList<QVariantList> written = rows("select ZEANFANG, ZEENDE from ZEITERFA");
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toDouble(), 7.0);
    QCOMPARE(written.at(0).at(1).toDouble(), 9.0);
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '11'").toDateTime(), today(9, 0));
    QCOMPARE(scalar("select ASISTSTD from AUFSSTD where ASOFNUMM = 'O100'").toDouble(), 2.0);
}

QTEST_GUILESS_MAIN(TstTerminalRace)
#include "tst_terminalrace.moc"
