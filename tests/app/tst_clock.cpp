#include "common/Clock.h"
#include "booking/DM.h"
#include "dialogue/Session.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include "app/InputEdit.h"
#include <QPointer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

TDateTime todayAt(int h, int m, int s = 0)
{
    return DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(h, m, s)));
}

// Employee 4711, at work since 7:00, has scanned a minute before the close time at noon.
TfrmMain &scannedBeforeTheCloseTime(MainWindowFixture &f)
{
    f.db.exec("insert into MITARBEI (MINUMM, MINAME, MITATSTART, MIARBSTART, MIURLAB) values ('4711', 'Huber', ?, ?, ?)",
              {QDateTime(QDate::currentDate(), QTime(7, 0)), QDateTime(QDate::currentDate(), QTime(7, 0)), QDate::currentDate()});
    Clock::setFixed(todayAt(11, 59));
    TfrmMain &w = f.start({"/e1200"});
    ctl<TInputEdit>(w, "edInput")->setText(QStringLiteral("4711"));
    QTest::keyClick(ctl<TInputEdit>(w, "edInput"), Qt::Key_Return);
    return w;
}

} // namespace

// The clock tick: time and date, the countdown warnings, the power-off at the shutdown time,
// the end of the program at the close time, and the idle disconnect.
class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::setSource({}); }

    void timeAndDate()
    {
        MainWindowFixture f;
        TfrmMain &w = f.create();
        Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9))));
        w.session().Tick();
        QCOMPARE(ctl<QLabel>(w, "pnlUhrzeit")->text(), QString("07:05:09"));
        QCOMPARE(ctl<QLabel>(w, "pnlDatum")->text(), QString("04.03.26"));
    }

    // The warning counts the whole minutes left from 15 down to 0; the close warning wins.
    void countdown_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("warning"); // empty: hidden

        const QStringList shutdown{"/t1800"};
        const QStringList close{"/e1800"};
        QTest::newRow("sixteen minutes before") << shutdown << QTime(17, 44, 0) << QString();
        QTest::newRow("15:59 before") << shutdown << QTime(17, 44, 1) << "Rechner wird in 15 Min. heruntergefahren !";
        QTest::newRow("30 s before") << shutdown << QTime(17, 59, 30) << "Rechner wird in 0 Min. heruntergefahren !";
        QTest::newRow("close, 15:59 before") << close << QTime(17, 44, 1) << "Programm wird in 15 Min. beendet !";
        QTest::newRow("close, sixteen minutes before") << close << QTime(17, 44, 0) << QString();
        QTest::newRow("both within 15 minutes") << QStringList{"/t1810", "/e1805"} << QTime(17, 55, 0)
                                                << "Programm wird in 10 Min. beendet !";
        QTest::newRow("shutdown near, close far") << QStringList{"/t1800", "/e2000"} << QTime(17, 50, 0)
                                                  << "Rechner wird in 10 Min. heruntergefahren !";
        QTest::newRow("no times, before midnight") << QStringList{} << QTime(23, 50, 0) << QString();
        QTest::newRow("24:00 is no time") << QStringList{"/t2400", "/e2400"} << QTime(23, 59, 59) << QString();
    }

    void countdown()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QTime, now);
        QFETCH(QString, warning);
        MainWindowFixture f;
        // Not shown: passed times do not act, the countdown is computed all the same.
        TfrmMain &w = f.create(arguments);
        Clock::setFixed(DateTime::fromQDateTime(QDateTime(QDate::currentDate(), now)));
        w.session().Tick();
        QCOMPARE(ctl<QLabel>(w, "lbAchtung")->isHidden(), warning.isEmpty());
        if (!warning.isEmpty())
            QCOMPARE(ctl<QLabel>(w, "lbAchtung")->text(), warning);
        QCOMPARE(f.powerOff.calls, 0);
    }

    void powerOffAtShutdownTime()
    {
        MainWindowFixture f;
        Clock::setFixed(todayAt(17, 59, 59));
        TfrmMain &w = f.start({"/t1800"});
        QVERIFY(f.boxes.isEmpty());
        Clock::setFixed(todayAt(18, 0, 0));
        w.session().Tick();
        QCOMPARE(f.powerOff.calls, 0);

        Clock::setFixed(todayAt(18, 0, 1));
        w.session().Tick();
        QCOMPARE(f.powerOff.calls, 1);
        QVERIFY(!w.session().dataModule());
        QVERIFY(!ctl<QTimer>(w, "Timer1")->isActive());
        // The system goes down by itself; the program does not end first.
        QVERIFY(!ctl<QTimer>(w, "tmClosing")->isActive());
        QVERIFY(w.isVisible());
    }

    // A time already passed acts in the start-up's own tick; start-up goes no further.
    void startupAfterTheTimes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("powerOffs");
        QTest::newRow("shutdown passed") << QStringList{"/t1800"} << 1;
        QTest::newRow("shutdown and close passed: only the power-off") << QStringList{"/e1830", "/t1800"} << 1;
        QTest::newRow("close passed") << QStringList{"/e1800"} << 0;
    }

    void startupAfterTheTimes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, powerOffs);
        MainWindowFixture f;
        Clock::setFixed(todayAt(19, 0));
        TfrmMain &w = f.start(arguments);
        QCOMPARE(f.powerOff.calls, powerOffs);
        QVERIFY(!w.session().dataModule());
        QVERIFY(!ctl<QTimer>(w, "Timer1")->isActive());
        QCOMPARE(ctl<QTimer>(w, "tmClosing")->isActive(), powerOffs == 0);
        QVERIFY(ctl<QLabel>(w, "lbMessage")->text().isEmpty());
        QVERIFY(!ctl<QTimer>(w, "tmInaktiv")->isActive());
    }

    void closeAtCloseTime()
    {
        MainWindowFixture f;
        Clock::setFixed(todayAt(17, 59));
        TfrmMain &w = f.start({"/e1800"});
        Clock::setFixed(todayAt(18, 0, 1));
        w.session().Tick();
        QVERIFY(!ctl<QTimer>(w, "Timer1")->isActive());
        QVERIFY(!w.session().dataModule());
        QVERIFY(!ctl<QCheckBox>(w, "cbxConnect")->isChecked());
        QVERIFY(ctl<QTimer>(w, "tmClosing")->isActive());
        QVERIFY(w.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 3000);
        QCOMPARE(f.powerOff.calls, 0);
    }

    // Without a data module and a clock the terminal can serve nobody: when the system
    // refuses to go down, the program ends.
    void powerOffRefused()
    {
        MainWindowFixture f;
        f.powerOff.accept = false;
        Clock::setFixed(todayAt(17, 0));
        TfrmMain &w = f.start({"/t1700"});
        Clock::setFixed(todayAt(17, 0, 1));
        w.session().Tick();
        QCOMPARE(f.powerOff.calls, 1);
        QVERIFY(!w.session().dataModule());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 3000);
    }

    // A tick while an input is being handled (here: while its error box is open) takes the
    // decision, but the data module stays until the handling has ended.
    void decisionWaitsForTheHandling_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("powerOffs");
        QTest::newRow("close time") << "/e1200" << 0;
        QTest::newRow("shutdown time") << "/t1200" << 1;
    }

    void decisionWaitsForTheHandling()
    {
        QFETCH(QString, argument);
        QFETCH(int, powerOffs);
        MainWindowFixture f;
        int powerOffsDuringHandling = -1;
        // The start-up is one handling from its first step, the usage message of an unknown
        // switch, to its disconnect.
        f.services.messageBox = [&](TMessageIcon, const QString &) {
            Clock::setFixed(todayAt(12, 0, 1));
            f.window().session().Tick();
            powerOffsDuringHandling = f.powerOff.calls;
        };
        Clock::setFixed(todayAt(11, 59));
        TfrmMain &w = f.start({argument, "/xyz"});

        QCOMPARE(powerOffsDuringHandling, 0);
        QVERIFY(!w.session().dataModule());
        QCOMPARE(f.powerOff.calls, powerOffs);
        QCOMPARE(ctl<QTimer>(w, "tmClosing")->isActive(), powerOffs == 0);
    }

    // A decision taken while the dialogue waits in a modal search sends the search back, so
    // that an unattended terminal still ends at its time; the data module goes afterwards.
    void decisionSendsBackAModalDialog()
    {
        MainWindowFixture f;
        TfrmMain &w = scannedBeforeTheCloseTime(f);
        QCOMPARE(w.session().dialogue().question(), 3);

        // The search goes with the data module it works on: watched, not held.
        QPointer<QWidget> dialog;
        bool dialogShown = false;
        bool dataModuleDuringHandling = false;
        QTimer::singleShot(0, &w, [&] {
            dialog = QApplication::activeModalWidget();
            dialogShown = dialog != nullptr;
            Clock::setFixed(todayAt(12, 0, 1));
            w.session().Tick();
            dataModuleDuringHandling = w.session().dataModule() != nullptr;
        });
        ctl<QPushButton>(w, "btSearch")->click();

        QVERIFY(dialogShown);
        QVERIFY(!dialog || !dialog->isVisible());
        QVERIFY(dataModuleDuringHandling);
        QVERIFY(!w.session().dataModule());
        QVERIFY(ctl<QTimer>(w, "tmClosing")->isActive());
        QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.value(0).second));
    }

    // Two modal windows stacked, a box over the search as a failed read shows it: the close time
    // closes both, so that the handling below them returns and the program ends.
    void decisionClosesStackedModalDialogs()
    {
        MainWindowFixture f;
        TfrmMain &w = scannedBeforeTheCloseTime(f);
        QCOMPARE(w.session().dialogue().question(), 3);

        int stacked = 0;
        QTimer::singleShot(0, &w, [&] {
            QTimer::singleShot(0, &w, [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    stacked += top->isVisible() && top->isModal() ? 1 : 0;
                Clock::setFixed(todayAt(12, 0, 1));
                w.session().Tick();
            });
            QMessageBox::critical(QApplication::activeModalWidget(), QStringLiteral("ZMK4"), QStringLiteral("Fehler"));
        });
        ctl<QPushButton>(w, "btSearch")->click();

        QCOMPARE(stacked, 2);
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!(top->isVisible() && top->isModal()), qPrintable(top->objectName()));
        QVERIFY(!w.session().dataModule());
        QVERIFY(ctl<QTimer>(w, "tmClosing")->isActive());
    }

    void idleDisconnect()
    {
        MainWindowFixture f;
        Clock::setFixed(todayAt(9, 0));
        TfrmMain &w = f.start();
        QVERIFY(ctl<QTimer>(w, "tmInaktiv")->isActive());
        QCOMPARE(ctl<QTimer>(w, "tmInaktiv")->interval(), 60000);
        w.session().dataModule()->IBCConnection.open();
        QVERIFY(ctl<QCheckBox>(w, "cbxConnect")->isChecked());

        w.session().IdleTimeout();
        QVERIFY(!ctl<QTimer>(w, "tmInaktiv")->isActive());
        QVERIFY(!w.session().dataModule()->IBCConnection.isConnected());
        QVERIFY(!ctl<QCheckBox>(w, "cbxConnect")->isChecked());

        // Already down: only the timer stops.
        ctl<QTimer>(w, "tmInaktiv")->start();
        w.session().IdleTimeout();
        QVERIFY(!ctl<QTimer>(w, "tmInaktiv")->isActive());
        QVERIFY(f.boxes.isEmpty());
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
