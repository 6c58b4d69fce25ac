/*
 * Checks how command-line switches become TCommandLineOptions, how the main window takes those
 * options over, the single connection round when the window is first shown, and the failing
 * start-up. MainWindowFixture::create builds the window from the arguments without running the
 * start-up. MainWindowFixture::start runs the start-up as well. Message boxes are not shown but
 * collected in f.boxes as pairs of icon and text, so each test can count and read them. init and
 * cleanup fix the clock at 10:00 today and then restore it.
 */
#include "dialogue/CommandLine.h"
#include "common/Clock.h"
#include "booking/DM.h"
#include "platform/Version.h"
#include "dialogue/Session.h"
#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include "app/InputEdit.h"
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Today's date at the given time, turned into the program's own TDateTime type; the seconds
// default to 0.
TDateTime todayAt(int h, int m, int s = 0)
{
    return DateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(h, m, s)));
}

} // namespace

// The terminal's start: options from the command line, the one connection round at the first
// show, and what happens when the database can't be reached.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // With the clock fixed at 10:00, startupConnects can expect the clock panel to read
    // "10:00:00"; an empty source in cleanup hands timekeeping back.
    void init() { Clock::setFixed(todayAt(10, 0)); }
    void cleanup() { Clock::setSource({}); }

    // Times are fractions of a day. The defaults are 24.0 for the night boundary, which lies
    // beyond any day, and 1.0 for shutdown and close.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<double>("nachtgrenze");
        QTest::addColumn<double>("shutdown");
        QTest::addColumn<double>("close");
        // pause, abwesend, trevalmund, ab, te, pau, regieNeedText
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("usage");

        // The flags string holds one digit for each boolean switch, followed by R or '-' for
        // RegieNeedText.
        QTest::newRow("no parameters") << QStringList{} << 24.0 << 1.0 << 1.0 << "000000R" << false;
        // HHMM becomes hours over 24: /n2130 gives 21.5 / 24, about 0.896.
        QTest::newRow("night boundary") << QStringList{"/n2130"} << 21.5 / 24 << 1.0 << 1.0 << "000000R" << false;
        QTest::newRow("capital switch letter") << QStringList{"/N2130"} << 21.5 / 24 << 1.0 << 1.0 << "000000R" << false;
        // Hours and minutes are not range-checked: 25 h plus 90 min is 26.5 h, so the value lies
        // past a full day.
        QTest::newRow("no range test") << QStringList{"/n2590"} << 26.5 / 24 << 1.0 << 1.0 << "000000R" << false;
        // /t2400 yields 1.0, which equals the default, so it stores the same value as giving no
        // shutdown time.
        QTest::newRow("shutdown at 24:00 is no shutdown") << QStringList{"/t2400"} << 24.0 << 1.0 << 1.0 << "000000R" << false;
        QTest::newRow("close time") << QStringList{"/E1745"} << 24.0 << 1.0 << 17.75 / 24 << "000000R" << false;
        // Matching is case-insensitive; /Regie_ohne_Text is the one switch that clears a flag (R
        // becomes '-').
        QTest::newRow("every flag, any case")
            << QStringList{"/PAUSE", "/Abwesend", "/trevalmund", "/AB_Eingabe", "/te_eingabe", "/Pau_Eingabe", "/Regie_ohne_Text"}
            << 24.0 << 1.0 << 1.0 << "111111-" << false;
        // Parsing keeps what it read before the first bad switch and ignores the rest: only /pause
        // is applied.
        QTest::newRow("five-character night switch stops the parsing")
            << QStringList{"/pause", "/n213", "/abwesend", "/t1800"} << 24.0 << 1.0 << 1.0 << "100000R" << true;
        QTest::newRow("unknown switch stops the parsing")
            << QStringList{"/pause", "/xyz", "/abwesend"} << 24.0 << 1.0 << 1.0 << "100000R" << true;
        // /t1800 is applied first (18 / 24 = 0.75); "ab30" is not a number, so the close time
        // stays 1.0 and the usage flag is set.
        QTest::newRow("letters as hours") << QStringList{"/t1800", "/eab30"} << 24.0 << 0.75 << 1.0 << "000000R" << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        TCommandLineOptions o;
        // The result is false when any switch was not understood; the usage column holds its
        // negation.
        const bool understood = parseCommandLine(arguments, o);
        QTEST(o.Nachtgrenze, "nachtgrenze");
        QTEST(o.ShutdownTime, "shutdown");
        QTEST(o.CloseTime, "close");
        // Joining all seven flags into one string lets a single QTEST compare them; the order
        // matches the column's comment.
        const QString flags = QStringLiteral("%1%2%3%4%5%6%7")
                                  .arg(int(o.PauseDurcharbeiten))
                                  .arg(int(o.AbwesendEingebbar))
                                  .arg(int(o.Trevalmund))
                                  .arg(int(o.AB_eingabe))
                                  .arg(int(o.TE_eingabe))
                                  .arg(int(o.pau_eingabe))
                                  .arg(o.RegieNeedText ? "R" : "-");
        QTEST(flags, "flags");
        QTEST(!understood, "usage");
    }

    // The window takes the options over, answers a bad parameter with the usage box and shows
    // the letter keys only with their switch.
    void windowOptions()
    {
        MainWindowFixture f;
        // create applies the options at once: /pause, which comes before the unknown /xyz, is set,
        // and /trevalmund after it is not.
        TfrmMain &w = f.create({"/pause", "/xyz", "/trevalmund"});
        QVERIFY(w.session().options().PauseDurcharbeiten);
        QVERIFY(!w.session().options().Trevalmund);
        // Shown by the start-up, when the session it belongs to exists, and the start-up goes on.
        QVERIFY(f.boxes.isEmpty());
        // Only start shows the usage box, with no icon, and the dialogue still reaches question 1.
        TfrmMain &shown = f.start({"/pause", "/xyz", "/trevalmund"});
        QCOMPARE(shown.session().dialogue().question(), 1);
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes.at(0).first, TMessageIcon::None);
        QCOMPARE(f.boxes.at(0).second,
                 QString("usage message\r\nParameter:  /nHHMM /tHHMM /eHHMM /pause /abwesend /trevalmund "
                         "/AB_Eingabe /TE_Eingabe /Pau_Eingabe /Regie_ohne_Text"));
        // Because /trevalmund was never parsed, all four letter keys stay hidden.
        for (QPushButton *key : {ctl<QPushButton>(shown, "btKeybB"), ctl<QPushButton>(shown, "btKeybM"), ctl<QPushButton>(shown, "btKeybT"), ctl<QPushButton>(shown, "btKeybH")})
            QVERIFY(key->isHidden());

        MainWindowFixture g;
        // The switch in capitals alone shows the letter keys and produces no box.
        TfrmMain &v = g.create({"/TREVALMUND"});
        QVERIFY(g.boxes.isEmpty());
        for (QPushButton *key : {ctl<QPushButton>(v, "btKeybB"), ctl<QPushButton>(v, "btKeybM"), ctl<QPushButton>(v, "btKeybT"), ctl<QPushButton>(v, "btKeybH")})
            QVERIFY(!key->isHidden());
    }

    void startupConnects()
    {
        MainWindowFixture f(QString::fromUtf8("Müller Metallbau"));
        // The start-up reads this DEF_LOHN/BDETOLENDE row into rundEndeAb; missingSettingGivesZero
        // covers the case with no row.
        f.db.exec("insert into INIFILE (SECTION, NAME, WERT) values ('DEF_LOHN', 'BDETOLENDE', '15')");
        TfrmMain &w = f.start();

        // value(0) gives an empty pair when no box exists, so the failure text is empty, not out
        // of range.
        QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.value(0).second));
        // The company text from the fixture sits between "ZMK4" and the program version, each
        // separated by two spaces.
        QCOMPARE(w.windowTitle(), QString::fromUtf8("ZMK4  Müller Metallbau  ") + programVersion());
        QVERIFY(!programVersion().isEmpty());
        QCOMPARE(w.session().dialogue().state().rundEndeAb, 15);
        QCOMPARE(w.session().dialogue().question(), 1);
        QCOMPARE(ctl<QLabel>(w, "lbMessage")->text(), QString("Bitte geben Sie Ihre Personalnummer ein!"));
        QCOMPARE(ctl<TInputEdit>(w, "edInput")->text(), QString());
        QCOMPARE(ctl<QLabel>(w, "pnlUhrzeit")->text(), QString("10:00:00"));
        // A minimum size equal to the size means the window cannot be shrunk below its start size.
        QCOMPARE(w.minimumSize(), w.size());
        QVERIFY(ctl<QTimer>(w, "tmInaktiv")->isActive());
        QVERIFY(ctl<QTimer>(w, "Timer1")->isActive());
        // The connection is dropped until the first input; the check box follows it.
        QVERIFY(w.session().dataModule());
        QVERIFY(!w.session().dataModule()->IBCConnection.isConnected());
        QVERIFY(!ctl<QCheckBox>(w, "cbxConnect")->isChecked());
        // Opening the connection by hand shows that the check box follows later connection changes
        // too, not just the start-up state.
        w.session().dataModule()->IBCConnection.open();
        QVERIFY(ctl<QCheckBox>(w, "cbxConnect")->isChecked());
    }

    void missingSettingGivesZero()
    {
        MainWindowFixture f;
        TfrmMain &w = f.start();
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(w.session().dialogue().state().rundEndeAb, 0);
    }

    // Whether the database can't be reached or its folder table can't be read, the message
    // names the configured database and the program ends before the first question.
    void startupFails_data()
    {
        QTest::addColumn<bool>("databaseMissing");
        QTest::newRow("database unreachable") << true;
        QTest::newRow("folder table unreadable") << false;
    }

    void startupFails()
    {
        QFETCH(bool, databaseMissing);
        MainWindowFixture f;
        // In one case the path points at a file that does not exist in the database folder; in the
        // other, dropping PFADE makes reading the folder table fail on a reachable database.
        QString database = f.db.path();
        if (databaseMissing)
            database = f.db.folder() + QStringLiteral("/fehlt.fdb");
        else
            f.db.exec("drop table PFADE");
        // The start-up reads this connection entry, so the message must name exactly this DataBase
        // path.
        f.writeFirmenIni("[CONNECTION1]\r\nDataBase=" + database.toUtf8() + "\r\nServer=embedded\r\nText=Testfirma\r\n");
        TfrmMain &w = f.start();

        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes.at(0).first, TMessageIcon::Critical);
        const QString text = f.boxes.at(0).second;
        // The head ends in "\r"; the driver's own text follows after it.
        const QString head = QStringLiteral("Kann keine Serververbindung herstellen. (") + database + QStringLiteral(")\r");
        QVERIFY2(text.startsWith(head), qPrintable(text));
        // The driver's own words follow; the account's password is never among them.
        QVERIFY(text.size() > head.size());
        QVERIFY(!text.contains(QStringLiteral("pinewheel")));
        // No first question, and the program ends.
        QVERIFY(ctl<QLabel>(w, "lbMessage")->text().isEmpty());
        // The inactivity timer never started; QTRY_VERIFY keeps polling until the ending program
        // has hidden the window.
        QVERIFY(!ctl<QTimer>(w, "tmInaktiv")->isActive());
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
