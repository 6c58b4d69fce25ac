// Runs through run-server-test: three terminal programs (terminal_driver, the headless terminal)
// on one Firebird server that is killed while they work. They go on offline on their local
// copies and keep what the employees confirm; one of them is killed and started again; while
// the server is away the office closes an order, books a period by hand and enters a leaving
// date. Once the server is back, every kept entry is booked exactly once or refused with its
// reason, and a journal replayed a second time writes nothing.
#include "journal/Journal.h"
#include "support/TestDatabase.h"
#include "TerminalProcess.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kGespeichert = QStringLiteral("Gespeichert. Wird gebucht, sobald die Datenbank erreichbar ist.");

} // namespace

class TstOffline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workshopDayAcrossAnOutage();

private:
    void server(const char *command);
    static QList<QVariantList> rows(const QString &sql, const QVariantList &values = {}) { return serverRows(sql, values); }
    static QVariant scalar(const QString &sql, const QVariantList &values = {}) { return serverScalar(sql, values); }
    void exec(const QString &sql, const QVariantList &values = {}) { rows(sql, values); }
    QDateTime at(int hour, int minute) const { return QDateTime(m_day, QTime(hour, minute)); }
    // A terminal with its installation in a folder of its own, started at 06:50 of the day.
    std::unique_ptr<TTerminalProcess> startTerminal(const QString &name, const QString &port = {});
    // The employee's booking rows in order: from, to and order; empty when two overlap.
    QList<QVariantList> bookings(const QString &employee);
    // Scan, activity 20 and the orders at the given time; the reply to Ja.
    TReply report(TTerminalProcess &terminal, const char *time, const char *employee, const QList<QByteArray> &orders);

    QTemporaryDir m_folders;
    QDate m_day;
};

void TstOffline::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_CONTROL").isEmpty(), "run this program through tests/config/run-server-test");
    QVERIFY(m_folders.isValid());
    m_day = QDate::currentDate();
    for (const char *employee : {"21", "22", "23", "24", "25", "26", "27"})
        exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values (?, 'Muster', '2020-01-01')", {QString::fromLatin1(employee)});
    exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, TARMTAT) "
         "values ('20', 'Montage', 'P', 0, 'K01', 0, '...', '20')");
    exec("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)");
    for (const char *order : {"A100", "A101", "A102"})
        exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASMONTZULG) "
             "values (?, ?, 'K1', 'Gegenstand', ?, '...')",
             {QString::fromLatin1(order).replace(u'A', u'O'), QString::fromLatin1(order), m_day.addDays(30)});
    // A day shift from 7:00 to 16:00 with an unpaid break from 12:00 to 12:30, every weekday.
    for (int day = 1; day <= 7; ++day)
        exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ) "
             "values ('TAG', ?, 7, 16, 12, 12.5, 0)",
             {day});
    for (const char *employee : {"21", "22", "23", "24", "25", "26", "27"})
        exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, 'TAG')",
             {QString::fromLatin1(employee), m_day.addDays(-60)});
    // At work since 07:00, all but 24, who comes later.
    for (const char *employee : {"21", "22", "23", "25", "26", "27"}) {
        exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?",
             {at(7, 0), at(7, 0), QString::fromLatin1(employee)});
        exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values (?, ?, '07:00')", {QString::fromLatin1(employee), m_day});
    }
}

void TstOffline::server(const char *command)
{
    QCOMPARE(QProcess::execute(qEnvironmentVariable("ZMK_SERVER_CONTROL"), {QString::fromLatin1(command)}), 0);
}

std::unique_ptr<TTerminalProcess> TstOffline::startTerminal(const QString &name, const QString &port)
{
    auto terminal = std::make_unique<TTerminalProcess>(
        QStringList{m_folders.filePath(name), at(6, 50).toString(Qt::ISODate)}, port);
    if (!terminal->started())
        qWarning("terminal %s did not start: %s", qPrintable(name), terminal->log().constData());
    terminal->command("on " + m_day.toString(Qt::ISODate).toLatin1());
    return terminal;
}

TReply TstOffline::report(TTerminalProcess &terminal, const char *time, const char *employee,
                          const QList<QByteArray> &orders)
{
    terminal.command(QByteArray("at ") + time);
    terminal.command(QByteArray("enter ") + employee);
    terminal.command("enter 20");
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (i > 0)
            terminal.command("enter WEIT.AUFT.S");
        terminal.command("enter " + orders.at(i));
    }
    return terminal.command("ja");
}

QList<QVariantList> TstOffline::bookings(const QString &employee)
{
    const QList<QVariantList> r = rows(
        "select ZEANFANG, ZEENDE, ZEOFNUMM from ZEITERFA where ZEMINUMM = ? and ZEAUFZDAT = ? order by ZEANFANG, ZEOFNUMM",
        {employee, m_day});
    double lastEnd = -1;
    for (const QVariantList &row : r) {
        if (row.at(0).toDouble() < lastEnd - 1e-9)
            return {};
        lastEnd = row.at(1).toDouble();
    }
    return r;
}

void TstOffline::workshopDayAcrossAnOutage()
{
    auto a = startTerminal("a");
    auto b = startTerminal("b");
    auto c = startTerminal("c");
    // The idle disconnect makes each terminal's local copy.
    for (TTerminalProcess *t : {a.get(), b.get(), c.get()})
        QCOMPARE(t->command("idle").banner, QString());

    server("kill");

    // A report with one order: kept, not booked, and the banner counts it.
    TReply r = report(*a, "10:00", "25", {"A100"});
    QCOMPARE(r.message, kGespeichert);
    QCOMPARE(r.banner, QStringLiteral("Offline – Meldungen werden gespeichert (1 offen)"));
    QCOMPARE(r.state, 1);
    // His second report builds on the first one kept: it starts at 10:00, not at 07:00.
    QCOMPARE(report(*a, "11:00", "25", {"A100"}).message, kGespeichert);
    QCOMPARE(report(*a, "11:30", "21", {"A100"}).message, kGespeichert);

    // Killed right after "Gespeichert", the terminal starts again offline with what it kept.
    a->kill();
    a = startTerminal("a");
    QCOMPARE(a->command("at 11:34").banner, QStringLiteral("Offline – Meldungen werden gespeichert (3 offen)"));
    QCOMPARE(report(*a, "11:35", "22", {"A100", "A101"}).message, kGespeichert);

    // Arbeitsende, and a clock-in of an employee not at work.
    b->command("at 11:40");
    b->command("enter 23");
    b->command("enter 20");
    b->command("enter A100");
    QCOMPARE(b->command("enter TATENDE...S").message, kGespeichert);
    b->command("at 11:45");
    QCOMPARE(b->command("enter 24").state, 2);
    r = b->command("ja");
    QCOMPARE(r.message, kGespeichert);
    QCOMPARE(r.banner, QStringLiteral("Offline – Meldungen werden gespeichert (2 offen)"));

    // On the third terminal: a report on an order the office closes meanwhile, and one of an
    // employee whom it gives a leaving date.
    QCOMPARE(report(*c, "11:50", "26", {"A102"}).message, kGespeichert);
    QCOMPARE(report(*c, "11:55", "27", {"A100"}).message, kGespeichert);

    server("start");
    exec("update AUFTRAG set ASABGESCHL = ? where ANUMM = 'A102'", {m_day});
    exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEOFNUMM) values ('23', ?, 9, 10, 'O100')", {m_day});
    exec("update MITARBEI set MIAUSTR = ? where MINUMM = '27'", {m_day.addDays(-1)});
    const int before = scalar("select count(*) from ZEITERFA").toInt();

    for (TTerminalProcess *t : {a.get(), b.get(), c.get()}) {
        t->command("at 12:00");
        QCOMPARE(t->command("settle 60", 70000).banner, QString());
    }

    // Booked once each, in their order, with the times they were confirmed at.
    const auto hours = [](const QList<QVariantList> &spansRows) {
        QStringList spans;
        for (const QVariantList &row : spansRows)
            spans << QStringLiteral("%1-%2 %3").arg(row.at(0).toDouble()).arg(row.at(1).toDouble()).arg(row.at(2).toString());
        return spans.join(QStringLiteral(", "));
    };
    QCOMPARE(hours(bookings("25")), QStringLiteral("7-10 O100, 10-11 O100"));
    QCOMPARE(hours(bookings("21")), QStringLiteral("7-11.5 O100"));
    QCOMPARE(bookings("22").size(), 2);
    QCOMPARE(bookings("22").first().at(0).toDouble(), 7.0);
    // Stored in hundredths of an hour.
    QVERIFY(qAbs(bookings("22").last().at(1).toDouble() - (11.0 + 35.0 / 60)) < 0.01);
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '22'").toDateTime(), at(11, 35));
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '25'").toDateTime(), at(11, 0));
    QCOMPARE(scalar("select MIARBSTART from MITARBEI where MINUMM = '24'").toDateTime(), at(11, 45));
    QCOMPARE(scalar("select count(*) from MIZEIT where MZMINUMM = '24' and MZKOMMT = '11:45'").toInt(), 1);
    // The three refused: nothing written for them, their state as before.
    QCOMPARE(hours(bookings("23")), QStringLiteral("9-10 O100"));
    QCOMPARE(hours(bookings("26")), QString());
    QCOMPARE(hours(bookings("27")), QString());
    QCOMPARE(scalar("select MITATSTART from MITARBEI where MINUMM = '23'").toDateTime(), at(7, 0));
    // Actual hours grown by exactly the hours booked on the order's planned-hours row.
    QCOMPARE(scalar("select sum(ASISTSTD) from AUFSSTD where ASOFNUMM = 'O100'").toDouble(),
             scalar("select sum(ZEENDE - ZEANFANG) from ZEITERFA where ZEOFNUMM = 'O100' and ZEMINUMM <> '23'").toDouble());

    // Each refused employee is told at his next scan on that terminal.
    b->command("at 12:05");
    QVERIFY2(b->command("enter 23").message.startsWith(QStringLiteral("Ihre Meldung von 11:40 konnte nicht gebucht werden: ")),
             "the refusal is told");
    b->command("enter STORNO....S");
    c->command("at 12:05");
    r = c->command("enter 26");
    QVERIFY2(r.message.startsWith(QStringLiteral("Ihre Meldung von 11:50 konnte nicht gebucht werden: ")), qPrintable(r.message));

    // The journal lists them with their reasons.
    const TJournal journal(m_folders.filePath(QStringLiteral("c/data/zmk4/journal")));
    int refused = 0;
    for (const TJournalRecord &record : journal.read().records)
        if (const auto *result = std::get_if<TJournalResult>(&record); result && result->outcome == TJournalOutcome::Refused) {
            QVERIFY(!result->reason.isEmpty());
            ++refused;
        }
    QCOMPARE(refused, 2);

    // Every entry of one journal replayed again, as if none had a result: nothing is written.
    const int booked = scalar("select count(*) from ZEITERFA").toInt();
    QVERIFY(booked > before);
    const QString again = m_folders.filePath(QStringLiteral("again"));
    {
        const TJournal copy(m_folders.filePath(QStringLiteral("again/data/zmk4/journal")));
        TJournal original(m_folders.filePath(QStringLiteral("a/data/zmk4/journal")));
        TJournal target(copy.folder());
        for (const TJournalRecord &record : original.read().records)
            if (std::holds_alternative<TJournalEntry>(record))
                target.append(record);
    }
    a.reset();
    auto replayer = startTerminal("again");
    replayer->command("at 12:10");
    QCOMPARE(replayer->command("settle 60", 70000).banner, QString());
    QCOMPARE(scalar("select count(*) from ZEITERFA").toInt(), booked);
    QCOMPARE(scalar("select count(*) from MIZEIT").toInt(), scalar("select count(distinct MZMINUMM) from MIZEIT").toInt());
}

QTEST_GUILESS_MAIN(TstOffline)
#include "tst_offline.moc"
