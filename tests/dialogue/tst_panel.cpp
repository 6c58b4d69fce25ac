#include "common/Clock.h"
#include "support/DialogueFixture.h"

#include <QTest>

namespace {

QDate today()
{
    return QDate::currentDate();
}

TDateTime todayAt(int h, int m, int sec = 0)
{
    return DateTime::fromQDateTime(QDateTime(today(), QTime(h, m, sec)));
}

QString shortDate(const QDate &d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

// Every line of the panel, in the order of the group.
QStringList lines(const TPanelDisplay &p)
{
    return {p.mitarbeiter, p.zeitintervall, p.summen, p.urlAnspr, p.tat, p.ofNumm, p.aNumm, p.aKunde,
            p.gegenSt, p.fertigBis.text, p.auftragRest.text, p.tatRest.text, p.weitAuf1, p.weitAuf2, p.weitAuf3};
}

} // namespace

// The group "Eingaben": employee, interval, sums, vacation, the first order with its hours and
// the further orders. The vacation entitlement comes from the database's own date, so the scans
// happen today.
class TestPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDialogueFixture> f;

    const TPanelDisplay &panel() const { return f->terminal->panel; }

    // Employee 4711 at work since 07:00 with an early shift that has a quarter-hour unpaid break
    // at 09:00 and a paid one of ten minutes at 10:00; 2 h booked today and 3 h on Monday.
    void arrange()
    {
        TestDatabase &db = f->db;
        const QDate monday = today().addDays(1 - today().dayOfWeek());
        db.exec("insert into MITARBEI (MINUMM, MINAME, MITATSTART, MIARBSTART, MIURLAB) values ('4711', 'Huber Franz', ?, ?, ?)",
                {QDateTime(today(), QTime(7, 0)), QDateTime(today(), QTime(7, 0)), QDate(today().year(), today().month(), 1)});
        db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('4712', 'Maier Eva', ?)", {today()});
        db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values ('20', 'Montage', 'P', '001', '...', '20')");
        db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values ('30', 'Offerte', 'O', '001', '...', '30')");
        db.exec("insert into KUNDEN (KDNUMM, KDNAME1) values ('K1', 'Kunde Eins')");
        for (int i = 1; i <= 7; ++i)
            db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASMONTZULG) values (?, ?, 'K1', 'Pumpe', ?, '...')",
                    {QStringLiteral("O%1").arg(i), QStringLiteral("A%1").arg(i), today().addDays(30)});
        db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('O1', '20', '001', 10, 2)");
        db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('O1', '40', '001', 5, 1)");
        // Another offer whose number O1 is a prefix of: a text filter must not take it in.
        db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values ('O10', '20', '001', 100, 0)");
        db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('4711', ?, 'F')", {today().addDays(-30)});
        db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('4712', ?, 'F')", {today().addDays(-30)});
        for (int day = 1; day <= 7; ++day)
            db.exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCP1VON, SCP1BIS, SCP1BEZ, SCP2VON, SCP2BIS, SCP2BEZ) "
                    "values ('F', ?, 6, 16, 9, 9.25, 0, 10, ?, 1)",
                    {day, 10 + 1.0 / 6});
        db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZETARMTAT) values ('4711', ?, 4, 6.5, 0.5, '20')", {today()});
        if (monday != today())
            db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZETARMTAT) values ('4711', ?, 7, 10, 0, '20')", {monday});
    }

    // A report of the activity on the given number of orders (offers for activity 30), each
    // one answered as the employee would.
    void serve(const QString &tat, int orders)
    {
        const QString prefix = tat == "30" ? QStringLiteral("O") : QStringLiteral("A");
        f->enter("4711");
        f->enter(tat);
        for (int i = 1; i <= orders; ++i) {
            if (i > 1)
                f->enter("WEIT.AUFT.S");
            f->enter(prefix + QString::number(i));
        }
        QVERIFY2(!f->messageShown(), qPrintable(f->message()));
        QCOMPARE(f->state(), 7);
    }

private slots:
    void init()
    {
        Clock::setFixed(todayAt(11, 30));
        f = std::make_unique<TDialogueFixture>(QStringList{"/pau_eingabe"}, false);
        arrange();
        f->start();
    }
    void cleanup()
    {
        f.reset();
        Clock::setSource({});
    }

    void emptyWithoutEmployee()
    {
        for (const QString &line : lines(panel()))
            QVERIFY2(line.isEmpty(), qPrintable(line));
    }

    // Seven orders: the first in full, the second to sixth on the three lines, then only "...".
    void sevenOrders_data()
    {
        QTest::addColumn<QString>("tat");
        QTest::addColumn<QString>("weitAuf1");
        QTest::addColumn<QString>("weitAuf2");
        QTest::addColumn<QString>("weitAuf3");
        QTest::newRow("orders") << "20" << QString::fromUtf8("weitere Aufträge: A2") << "A3, A4" << "A5, A6, ...";
        QTest::newRow("offers") << "30" << "weitere Offerte: O2" << "O3, O4" << "O5, O6, ...";
    }

    void sevenOrders()
    {
        QFETCH(QString, tat);
        serve(tat, 7);
        QCOMPARE(panel().mitarbeiter, QString("Mitarbeiter: Huber Franz"));
        QCOMPARE(panel().zeitintervall, QString("Intervall: 07:00 - 11:30"));
        // Open hours 4.5 less the shift's breaks in the interval (0.25 unpaid + 1/6 paid).
        const bool monday = today().dayOfWeek() == 1;
        QCOMPARE(panel().summen, QStringLiteral("Tag: 6,1 h Woche: %1 h").arg(monday ? "6,1" : "9,1"));
        // One month of a yearly 25 days of 8 hours.
        QCOMPARE(panel().urlAnspr, QString("Url.anspruch: 16,67 h"));
        QCOMPARE(panel().ofNumm, QString("Offert: O1"));
        QCOMPARE(panel().aNumm, QString("Auftrag: A1"));
        QCOMPARE(panel().aKunde, QString("Kunde: Kunde Eins"));
        QCOMPARE(panel().gegenSt, QString("Gegenstand: Pumpe"));
        QCOMPARE(panel().fertigBis.text, "Fertig bis: " + shortDate(today().addDays(30)));
        QVERIFY(!panel().fertigBis.warning);
        // All activities of offer O1 (15 planned, 3 done), not those of O10; 4.08 h open.
        QCOMPARE(panel().auftragRest.text, QString("Auftrag: 15,00 Rest: 7,92"));
        QVERIFY(!panel().auftragRest.warning);
        if (tat == "20") {
            QCOMPARE(panel().tat, QString::fromUtf8("Tätigkeit: Montage"));
            QCOMPARE(panel().tatRest.text, QString::fromUtf8("Tätigkeit: 10,00 Rest: 3,92"));
            QVERIFY(!panel().tatRest.warning);
        } else {
            // Offer O1 has no row for activity 30: the order line alone.
            QVERIFY(panel().tatRest.text.isEmpty());
        }
        QTEST(panel().weitAuf1, "weitAuf1");
        QTEST(panel().weitAuf2, "weitAuf2");
        QTEST(panel().weitAuf3, "weitAuf3");
    }

    void warningColours_data()
    {
        QTest::addColumn<int>("finishInDays");
        QTest::addColumn<double>("planned"); // planned hours of O1 with activity 20
        QTest::addColumn<bool>("lateRed");
        QTest::addColumn<bool>("restRed");
        QTest::newRow("finish yesterday, rests negative") << -1 << 1.0 << true << true;
        QTest::newRow("finish today, once the day has begun") << 0 << 10.0 << true << false;
        QTest::newRow("finish tomorrow") << 1 << 10.0 << false << false;
    }

    void warningColours()
    {
        QFETCH(int, finishInDays);
        QFETCH(double, planned);
        QFETCH(bool, lateRed);
        QFETCH(bool, restRed);
        f->db.exec("update AUFSSTD set ASSOLLSTD = ? where ASOFNUMM = 'O1' and ASRMTAT = '20'", {planned});
        f->db.exec("update AUFTRAG set ASFERTDAT = ? where ANUMM = 'A1'", {today().addDays(finishInDays)});
        serve("20", 1);
        QCOMPARE(panel().fertigBis.warning, lateRed);
        QCOMPARE(panel().tatRest.warning, restRed);
        // The whole offer: planned + 5 of the other activity, 3 done, about 4.08 open.
        QCOMPARE(panel().auftragRest.warning, planned + 5 - 3 - 4.08 < 0);
        QVERIFY(panel().tatRest.text.contains(restRed ? "Rest: -" : "Rest: 3,92"));
        QVERIFY(panel().weitAuf1.isEmpty());
    }

    // At the work-start question only the name is shown.
    void workStartQuestion()
    {
        f->enter("4712");
        QCOMPARE(f->state(), 2);
        QCOMPARE(panel().mitarbeiter, QString("Mitarbeiter: Maier Eva"));
        for (const QString &line : lines(panel()).mid(1))
            QVERIFY2(line.isEmpty(), qPrintable(line));
    }

    // The vacation entitlement is read at the employee's scan and kept for the dialogue: a
    // vacation day booked meanwhile shows only in the next dialogue.
    void vacationReadOncePerDialogue()
    {
        f->db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values ('90', 'Urlaub', 'U', '001', '...', '90')");
        f->enter("4711");
        QCOMPARE(f->state(), 3);
        QCOMPARE(panel().urlAnspr, QString("Url.anspruch: 16,67 h"));

        f->db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZETARMTAT) values ('4711', ?, 7, 15.5, 0.5, '90')",
                   {QDate(today().year(), today().month(), 1)});
        f->enter("20");
        QCOMPARE(f->state(), 4);
        QCOMPARE(panel().urlAnspr, QString("Url.anspruch: 16,67 h"));

        f->enter("STORNO....S");
        QCOMPARE(f->state(), 1);
        f->enter("4711");
        QCOMPARE(panel().urlAnspr, QString("Url.anspruch: 8,67 h"));
    }

    // The break figure is kept per employee and scan time: an entered break shows in the
    // interval but does not change the sums until the scan time or the employee changes.
    void breakCache()
    {
        serve("20", 1);
        const QString sums = panel().summen;
        const QString rest = panel().auftragRest.text;

        f->enter("PAUSEEING.S");
        f->enter("20");
        QCOMPARE(f->state(), 7);
        QCOMPARE(panel().zeitintervall, QString("Intervall: 07:00 - 11:30 Pau:20min"));
        QCOMPARE(panel().summen, sums);
        QCOMPARE(panel().auftragRest.text, rest);
    }

    // An entered break is cut to the whole minutes of the interval, and only when it is longer:
    // a break exactly as long as the interval stays whole.
    void enteredBreakCutToTheInterval_data()
    {
        QTest::addColumn<QTime>("scan");
        QTest::addColumn<int>("entered");
        QTest::addColumn<int>("kept");
        QTest::newRow("as long as the interval") << QTime(7, 20) << 20 << 20;
        QTest::newRow("one minute longer") << QTime(7, 20) << 21 << 20;
        QTest::newRow("seconds of a minute begun do not count") << QTime(7, 20, 59) << 30 << 20;
        QTest::newRow("shorter") << QTime(7, 7) << 7 << 7;
        QTest::newRow("shorter, other minute") << QTime(7, 34) << 33 << 33;
    }

    void enteredBreakCutToTheInterval()
    {
        QFETCH(QTime, scan);
        QFETCH(int, entered);
        QFETCH(int, kept);
        Clock::setFixed(DateTime::fromQDateTime(QDateTime(today(), scan)));
        serve("20", 1);
        f->enter("PAUSEEING.S");
        f->enter(QString::number(entered));
        QCOMPARE(f->state(), 7);
        QCOMPARE(f->fields().PausenDauer, kept);
        QVERIFY(panel().zeitintervall.endsWith(QStringLiteral(" Pau:%1min").arg(kept)));
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
