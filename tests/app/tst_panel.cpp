#include "common/Clock.h"
#include "app/InputEdit.h"
#include "data/DM.h"
#include "support/MainWindowFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

QDate today()
{
    return QDate::currentDate();
}

TDateTime todayAt(int h, int m)
{
    return DateTime::fromQDateTime(QDateTime(today(), QTime(h, m)));
}

QString shortDate(const QDate &d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

const QColor red(255, 0, 0);
const QColor black(0, 0, 0);

QColor colorOf(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// The group "Eingaben": employee, interval, sums, vacation, the first order with its hours and
// the further orders. The vacation entitlement comes from the database's own date, so the scans
// happen today.
class TestPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;

    TfrmMain &w() { return f->window(); }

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

    // The dialogue's state at a report of activity 20 at 11:30 on the given orders.
    void serve(const QString &mit, const QString &tat, int orders, int qu = 7)
    {
        w().DM->IBCConnection.open();
        w().DM->OpenAllTables();
        w().mit = mit;
        w().tat = tat;
        w().ScanZeit = todayAt(11, 30);
        w().qu = qu;
        w().auf.clear();
        for (int i = 1; i <= orders; ++i)
            w().auf.append(TAuftrag{QStringLiteral("A%1").arg(i), QStringLiteral("O%1").arg(i), QStringLiteral("Kunde Eins"),
                                    QStringLiteral("Pumpe"), DateTime::fromQDate(today().addDays(30))});
        w().RefreshInfoPanel();
    }

    QList<QLabel *> labels()
    {
        return w().GroupBox2->findChildren<QLabel *>();
    }

private slots:
    void init()
    {
        Clock::setFixed(todayAt(11, 30));
        f = std::make_unique<MainWindowFixture>();
        arrange();
        f->start();
        QVERIFY(f->boxes.isEmpty());
    }
    void cleanup()
    {
        f.reset();
        Clock::setSource({});
    }

    void emptyWithoutEmployee()
    {
        QCOMPARE(labels().size(), 15);
        for (QLabel *l : labels())
            QVERIFY2(l->text().isEmpty(), qPrintable(l->text()));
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
        serve("4711", tat, 7);
        QCOMPARE(w().lbMitarbeiter->text(), QString("Mitarbeiter: Huber Franz"));
        QCOMPARE(w().lbZeitintervall->text(), QString("Intervall: 07:00 - 11:30"));
        // Open hours 4.5 less the shift's breaks in the interval (0.25 unpaid + 1/6 paid).
        QCOMPARE(w().LastPC_Pause, 0.25 + 1.0 / 6);
        const bool monday = today().dayOfWeek() == 1;
        QCOMPARE(w().lbSummen->text(), QStringLiteral("Tag: 6,1 h Woche: %1 h").arg(monday ? "6,1" : "9,1"));
        // One month of a yearly 25 days of 8 hours.
        QCOMPARE(w().lbUrlAnspr->text(), QString("Url.anspruch: 16,67 h"));
        QCOMPARE(w().lbOfNumm->text(), QString("Offert: O1"));
        QCOMPARE(w().lbANumm->text(), QString("Auftrag: A1"));
        QCOMPARE(w().lbAKunde->text(), QString("Kunde: Kunde Eins"));
        QCOMPARE(w().lbGegenSt->text(), QString("Gegenstand: Pumpe"));
        QCOMPARE(w().lbFertigBis->text(), "Fertig bis: " + shortDate(today().addDays(30)));
        QCOMPARE(colorOf(w().lbFertigBis), black);
        // All activities of offer O1 (15 planned, 3 done), not those of O10.
        QCOMPARE(w().lbAuftragRest->text(), QString("Auftrag: 15,00 Rest: 7,92"));
        QCOMPARE(colorOf(w().lbAuftragRest), black);
        if (tat == "20") {
            QCOMPARE(w().lbTat->text(), QString::fromUtf8("Tätigkeit: Montage"));
            QCOMPARE(w().lbTatRest->text(), QString::fromUtf8("Tätigkeit: 10,00 Rest: 3,92"));
            QCOMPARE(colorOf(w().lbTatRest), black);
        } else {
            // Offer O1 has no row for activity 30: the order line alone.
            QVERIFY(w().lbTatRest->text().isEmpty());
        }
        QTEST(w().lbWeitAuf1->text(), "weitAuf1");
        QTEST(w().lbWeitAuf2->text(), "weitAuf2");
        QTEST(w().lbWeitAuf3->text(), "weitAuf3");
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
        serve("4711", "20", 1);
        w().auf.first().FertDat = DateTime::fromQDate(today().addDays(finishInDays));
        w().RefreshInfoPanel();
        QCOMPARE(colorOf(w().lbFertigBis), lateRed ? red : black);
        QCOMPARE(colorOf(w().lbTatRest), restRed ? red : black);
        // The whole offer: planned + 5 of the other activity, 3 done, about 4.08 open.
        QCOMPARE(colorOf(w().lbAuftragRest), planned + 5 - 3 - 4.08 < 0 ? red : black);
        QVERIFY(w().lbTatRest->text().contains(restRed ? "Rest: -" : "Rest: 3,92"));
        QVERIFY(w().lbWeitAuf1->text().isEmpty());
    }

    // At the work-start question only the name is shown.
    void workStartQuestion()
    {
        serve("4711", QString(), 0, 2);
        QCOMPARE(w().lbMitarbeiter->text(), QString("Mitarbeiter: Huber Franz"));
        for (QLabel *l : labels())
            if (l != w().lbMitarbeiter)
                QVERIFY2(l->text().isEmpty(), qPrintable(l->text()));
    }

    // The vacation entitlement is read at the employee's scan and kept for the dialogue: a
    // vacation day booked meanwhile shows only in the next dialogue.
    void vacationReadOncePerDialogue()
    {
        f->db.exec("insert into TAETIGKE (TANUMM, TANAME, TATART, TAKONUMM, TAWEGZUL, TARMTAT) values ('90', 'Urlaub', 'U', '001', '...', '90')");
        const auto input = [this](const QString &text) {
            w().edInput->setText(text);
            QTest::keyClick(w().edInput, Qt::Key_Return);
        };
        input("4711");
        QCOMPARE(w().qu, 3);
        QCOMPARE(w().lbUrlAnspr->text(), QString("Url.anspruch: 16,67 h"));

        f->db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZETARMTAT) values ('4711', ?, 7, 15.5, 0.5, '90')",
                   {QDate(today().year(), today().month(), 1)});
        input("20");
        QCOMPARE(w().qu, 4);
        QCOMPARE(w().lbUrlAnspr->text(), QString("Url.anspruch: 16,67 h"));

        input("STORNO....S");
        QCOMPARE(w().qu, 1);
        input("4711");
        QCOMPARE(w().lbUrlAnspr->text(), QString("Url.anspruch: 8,67 h"));
    }

    // The break figure is kept per employee and scan time: an entered break shows in the
    // interval but does not change the sums until the scan time or the employee changes.
    void breakCache()
    {
        serve("4711", "20", 0);
        const QString sums = w().lbSummen->text();
        QCOMPARE(w().LastPC_Mit, QString("4711"));
        QCOMPARE(w().LastPC_Scanzeit, todayAt(11, 30));

        w().PausenDauer = 20;
        w().RefreshInfoPanel();
        QCOMPARE(w().lbZeitintervall->text(), QString("Intervall: 07:00 - 11:30 Pau:20min"));
        QCOMPARE(w().LastPC_Pause, 0.25 + 1.0 / 6);
        QCOMPARE(w().lbSummen->text(), sums);

        w().ScanZeit = todayAt(11, 45);
        w().RefreshInfoPanel();
        QCOMPARE(w().LastPC_Pause, 20 / 60.0);
        QCOMPARE(w().LastPC_Scanzeit, todayAt(11, 45));

        // A break longer than the interval is cut to it, and stays cut for the booking.
        w().PausenDauer = 999;
        w().mit = "4712";
        w().RefreshInfoPanel();
        QCOMPARE(w().lbMitarbeiter->text(), QString("Mitarbeiter: Maier Eva"));
        QVERIFY(w().lbZeitintervall->text().isEmpty()); // not at work
        QCOMPARE(w().LastPC_Mit, QString("4711"));
        f->db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = '4712'",
                   {QDateTime(today(), QTime(11, 0)), QDateTime(today(), QTime(11, 0))});
        w().RefreshInfoPanel();
        QCOMPARE(w().LastPC_Mit, QString("4712"));
        QCOMPARE(w().PausenDauer, 45);
        QCOMPARE(w().LastPC_Pause, 0.75);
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
        w().DM->IBCConnection.open();
        w().DM->OpenAllTables();
        w().mit = "4711"; // at work since 07:00
        w().qu = 7;
        w().ScanZeit = DateTime::fromQDateTime(QDateTime(today(), scan));
        w().PausenDauer = entered;
        w().RefreshInfoPanel();
        QCOMPARE(w().PausenDauer, kept);
        QCOMPARE(w().LastPC_Pause, kept / 60.0);
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
