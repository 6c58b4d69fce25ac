// Runs through run-server-test: the server steps of docs/admin.md on a private server as the
// administrator types them (the rights of a new terminal account, a terminal of that account,
// backup and restore), and the set-up check against the faults it must name.
#include "common/Clock.h"
#include "data/DbConnection.h"
#include "headless/HeadlessTerminal.h"
#include "headless/Installation.h"
#include "setupcheck/SetupCheck.h"
#include "support/TcpProxy.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Name of the account that initTestCase's script creates; that script, the REVOKE and GRANT in
// checkNamesEachFault and the expected findings all spell ZMK4T01 literally, so they change
// together with this value.
const QString kAccount = QStringLiteral("ZMK4T01");
// Spliced by arg() between single quotes into the CREATE USER line of initTestCase, so it must
// hold no quote character; accountConnection logs in with it.
const QString kAccountPassword = QStringLiteral("Terminal-1-Passwort");

// The guide's row count of every table of the suite, as its restore section gives it.
const QString kRowCount = QStringLiteral(R"(zeilen() { (. "$SYSDBA_FILE"; export ISC_USER ISC_PASSWORD
  isql-fb -q "$1" <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK RETURNS (TABELLE VARCHAR(63), ZEILEN BIGINT) AS
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1 INTO :TABELLE DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COUNT(*) FROM "' || TABELLE || '"' INTO :ZEILEN;
    SUSPEND;
  END
END^
SQL
) }
)");

// One value per data row of checkNamesEachFault; None runs the check on the untouched set-up, and
// each other value spoils exactly one thing before the check runs.
enum class TFault { None, RightMissing, IndexMissing, WrongPassword, SilentServer, ClockOffset };

} // namespace

// Lets QTest::addColumn and QFETCH carry TFault and TVerdict values in the data table.
Q_DECLARE_METATYPE(TFault)
Q_DECLARE_METATYPE(TVerdict)

class TstAdminGuide : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase once before the first test and cleanup after every test function
    // and data row; the tests run in the order declared here and share the server rows and the
    // account that initTestCase makes.
    void initTestCase();
    void cleanup();
    void terminalOfTheNewAccountBooks();
    void restoredCopyHasEveryRow();
    void checkNamesEachFault_data();
    void checkNamesEachFault();
    void checkCommandRunsWithoutDisplay();

private:
    // Runs a piece of the guide in bash with the server's details in its environment; fails the
    // test with what it printed when it fails.
    QByteArray shell(const QString &script);
    // As SYSDBA on the server, through the alias.
    QList<QVariantList> sysdba(const QString &sql, const QVariantList &values = {});
    // Gives the first column of the first row, or an invalid QVariant when the query returns no
    // rows.
    QVariant sysdbaScalar(const QString &sql, const QVariantList &values = {});
    // Connection details of the account as initTestCase creates it; callers change a copy to set a
    // wrong password or route it through the proxy.
    TInstallation::Connection accountConnection() const;

    // Exported as $WORK; holds the rights script, the backups and the restored database, and is
    // deleted together with the test object.
    QTemporaryDir m_work;
    // Read from ZMK_SERVER_PORT in initTestCase; shell exports it as $PORT, accountConnection uses
    // it and the proxy forwards to it.
    QString m_port;
};

void TstAdminGuide::initTestCase()
{
    // The harness supplies the ZMK_SERVER_ variables; without them every later step would fail
    // less clearly, so the run stops here.
    QVERIFY2(!qEnvironmentVariable("ZMK_SERVER_SYSDBA_FILE").isEmpty(), "run this program through tests/config/run-server-test");
    m_port = qEnvironmentVariable("ZMK_SERVER_PORT");
    // An employee at work since 07:00 on the day shift, an activity booked on orders and an open order.
    sysdba("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('11', 'Muster', '2020-01-01')");
    sysdba("insert into TAETIGKE (TANUMM, TANAME, TATART, TABDEZEIT, TAKONUMM, TAMONT, TAWEGZUL, TARMTAT) "
           "values ('20', 'Montage', 'P', 0, 'K01', 0, '...', '20')");
    sysdba("insert into KUNDEN (KDNUMM, KDNAME1, KDAKTIV) values ('K1', 'Kunde Eins', 1)");
    // ASFERTDAT lies 30 days after the run's date, so it stays in the future on whatever day the
    // suite runs.
    sysdba("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASMONTZULG) "
           "values ('O100', 'A100', 'K1', 'Gegenstand', ?, '...')",
           {QDate::currentDate().addDays(30)});
    // SCTAG takes 1 to 7, so the TAG shift from 7 to 16 exists on every weekday and the 07:00
    // start lies inside it on any run date.
    for (int day = 1; day <= 7; ++day)
        sysdba("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS) values ('TAG', ?, 7, 16)", {day});
    // Dated 60 days back, so the roster entry already lies before the day of the run.
    sysdba("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('11', ?, 'TAG')", {QDate::currentDate().addDays(-60)});

    // The guide's rights step: the script printed by the terminal program, the account made and
    // the script run as SYSDBA against the alias.
    shell(QStringLiteral(R"("$ZMK4" --grants ZMK4T01 > "$WORK/zmk4-rechte.sql"
(. "$SYSDBA_FILE"; export ISC_USER ISC_PASSWORD
 echo "CREATE USER ZMK4T01 PASSWORD '%1';" | isql-fb -q -bail "localhost/$PORT:$ALIAS"
 isql-fb -q -bail -i "$WORK/zmk4-rechte.sql" "localhost/$PORT:$ALIAS")
)")
              .arg(kAccountPassword));
}

// A clock set by one test would otherwise stay set; clearing it after each row keeps the fixed
// 11:30 of terminalOfTheNewAccountBooks and the 120 s offset of the clock row away from later
// tests.
void TstAdminGuide::cleanup()
{
    Clock::setSource({});
}

// Each call starts a fresh bash, so a shell function such as zeilen from kRowCount must be defined
// in the same script that uses it.
QByteArray TstAdminGuide::shell(const QString &script)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These are the variable names the guide's snippets use, so the snippets run exactly as
    // written.
    environment.insert(QStringLiteral("ZMK4"), QStringLiteral(ZMK4_PROGRAM));
    environment.insert(QStringLiteral("WORK"), m_work.path());
    environment.insert(QStringLiteral("PORT"), m_port);
    environment.insert(QStringLiteral("ALIAS"), qEnvironmentVariable("ZMK_SERVER_ALIAS"));
    environment.insert(QStringLiteral("SYSDBA_FILE"), qEnvironmentVariable("ZMK_SERVER_SYSDBA_FILE"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -e ends the script at the first failing command, -u makes an unset variable an error, and
    // pipefail makes the echo piped into isql-fb fail when isql-fb fails; each of these gives a
    // non-zero exit and so a test failure.
    process.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    // A step still running after 120 s counts as failed; the QProcess destructor ends it.
    const bool finished = process.waitForFinished(120000);
    // The channels are merged, so the returned text and the failure message include the error
    // output too.
    const QByteArray output = process.readAll();
    // qFail records the failure but does not return from the caller, which goes on with whatever
    // the script printed.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("%1\n%2").arg(script, QString::fromUtf8(output))), __FILE__, __LINE__);
    return output;
}

QList<QVariantList> TstAdminGuide::sysdba(const QString &sql, const QVariantList &values)
{
    // A new connection is opened on every call.
    TDbConnection connection;
    configureTestServer(connection);
    connection.setDatabase(qEnvironmentVariable("ZMK_SERVER_ALIAS"));
    connection.setUserName(QStringLiteral("SYSDBA"));
    QFile file(qEnvironmentVariable("ZMK_SERVER_SYSDBA_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("SYSDBA's password file cannot be read");
    // Takes the password from the same file the snippets source: a line ISC_PASSWORD="pw" or
    // ISC_PASSWORD=pw both give pw. MultilineOption lets ^ and $ match at each line, and without
    // such a line the password is empty.
    const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?$"), QRegularExpression::MultilineOption);
    connection.setPassword(line.match(QString::fromUtf8(file.readAll())).captured(1));
    connection.open();
    return runChecked(connection, sql, values);
}

QVariant TstAdminGuide::sysdbaScalar(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> rows = sysdba(sql, values);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

TInstallation::Connection TstAdminGuide::accountConnection() const
{
    TInstallation::Connection connection;
    connection.host = QStringLiteral("localhost");
    connection.port = m_port;
    connection.database = qEnvironmentVariable("ZMK_SERVER_ALIAS");
    connection.user = kAccount;
    connection.password = kAccountPassword;
    // This 3 s limit is what the silent-server row expects to read back in its finding.
    connection.connectTimeout = 3;
    return connection;
}

// The account made by the guide's script books a report: every right the booking needs is in it.
void TstAdminGuide::terminalOfTheNewAccountBooks()
{
    const QDateTime start(QDate::currentDate(), QTime(7, 0));
    sysdba("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = '11'", {start, start});
    // The terminal's clock stands at 11:30, 4 h 30 min after the 07:00 start, which gives the 4.5
    // hours checked at the end.
    Clock::setFixed(DateTime::fromQDateTime(start.addSecs(4 * 3600 + 30 * 60)));
    const TInstallation installation(accountConnection());
    THeadlessTerminal terminal({}, installation.folder());
    QVERIFY(terminal.start());
    // Employee 11, activity 20 and order A100 are the rows initTestCase inserted; after them the
    // Ja button is clicked.
    terminal.enter(QStringLiteral("11"));
    terminal.enter(QStringLiteral("20"));
    terminal.enter(QStringLiteral("A100"));
    terminal.click(TAnswerButton::Ja);
    // Any message box fails the test, and the text of the first box becomes the failure message.
    QVERIFY2(terminal.boxes.isEmpty(), qPrintable(terminal.boxes.value(0).second));
    QCOMPARE(terminal.message.value_or(QString()), QString());
    QCOMPARE(terminal.thankYous, 1);
    // 07:00 to 11:30 is 4.5, and the sum over all ZEITERFA rows of employee 11 must equal it.
    QCOMPARE(sysdbaScalar("select sum(ZEENDE - ZEANFANG) from ZEITERFA where ZEMINUMM = '11'").toDouble(), 4.5);
    // The same 4.5 hours must also reach order O100 under activity 20.
    QCOMPARE(sysdbaScalar("select ASISTSTD from AUFSSTD where ASOFNUMM = 'O100' and ASRMTAT = '20'").toDouble(), 4.5);
}

// Backup and restore as the guide writes them: the restored copy has every row of every table.
void TstAdminGuide::restoredCopyHasEveryRow()
{
    // MIZEIT then holds exactly this row, which is the 1 the count check below expects.
    sysdba("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('11', CURRENT_DATE, '07:00')");
    // The kRowCount prefix defines zeilen, and its quoted 'SQL' here-document keeps bash from
    // expanding the RDB$ names. The steps back up into a 0700 folder under umask 077, pick the
    // newest backup by ls -t, restore it under a new name, validate it with gfix and diff the
    // counts of original and copy. Any differing count therefore fails the step before cat prints
    // the copy's counts.
    const QByteArray counts = shell(kRowCount + QStringLiteral(R"(
install -d -m 0700 "$WORK/backups" "$WORK/srv"
(umask 077; . "$SYSDBA_FILE"; export ISC_USER ISC_PASSWORD
 gbak -b "localhost/$PORT:$ALIAS" "$WORK/backups/firma-$(date +%F).fbk")
sicherung=$(ls -t "$WORK"/backups/firma-*.fbk | head -n1)
(umask 077; . "$SYSDBA_FILE"; export ISC_USER ISC_PASSWORD
 gbak -c "$sicherung" "localhost/$PORT:$WORK/srv/firma-neu.fdb"
 gfix -v -full "localhost/$PORT:$WORK/srv/firma-neu.fdb")
zeilen "localhost/$PORT:$ALIAS" > "$WORK/vorher.txt"
zeilen "localhost/$PORT:$WORK/srv/firma-neu.fdb" > "$WORK/nachher.txt"
diff "$WORK/vorher.txt" "$WORK/nachher.txt"
cat "$WORK/nachher.txt"
)"));
    // The \b after the count keeps a count of 10 or 12 from passing as 1.
    QVERIFY2(QRegularExpression(QStringLiteral("MIZEIT\\s+1\\b")).match(QString::fromUtf8(counts)).hasMatch(),
             counts.constData());
    // MITARBEI holds the single employee inserted by initTestCase.
    QVERIFY2(QRegularExpression(QStringLiteral("MITARBEI\\s+1\\b")).match(QString::fromUtf8(counts)).hasMatch(),
             counts.constData());
}

void TstAdminGuide::checkNamesEachFault_data()
{
    // subject names the report line to look up, verdict is what that line must say, and finding is
    // a text its finding must contain.
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<TVerdict>("verdict");
    QTest::addColumn<QString>("finding");

    // With nothing spoiled, the rights line must report 23 von 23.
    QTest::newRow("all held") << TFault::None << QStringLiteral("Rechte") << TVerdict::Ok << QStringLiteral("23 von 23");
    QTest::newRow("right missing") << TFault::RightMissing << QStringLiteral("Recht DELETE ON ZEITERFA")
                                   << TVerdict::Failed << QStringLiteral("fehlt dem Konto ZMK4T01");
    QTest::newRow("index missing") << TFault::IndexMissing << QStringLiteral("Index AUFTRAG (ASABGESCHL, ANUMM) absteigend")
                                   << TVerdict::Failed << QStringLiteral("fehlt oder ist inaktiv");
    QTest::newRow("wrong password") << TFault::WrongPassword << QStringLiteral("Verbindung") << TVerdict::Failed
                                    << QStringLiteral("kennt das Konto ZMK4T01 mit diesem Passwort nicht");
    QTest::newRow("silent server") << TFault::SilentServer << QStringLiteral("Verbindung") << TVerdict::Failed
                                   << QStringLiteral("nimmt die Verbindung an, antwortet aber nicht innerhalb von 3 s");
    // The clock row is a warning, not a failure; -120 s is the offset expected when the terminal
    // runs 120 s ahead of the server.
    QTest::newRow("clock offset") << TFault::ClockOffset << QStringLiteral("Uhrzeit") << TVerdict::Warning
                                  << QStringLiteral("Abweichung -120 s");
}

// Each fault is named on a line of its own with its verdict; every other line that was checked
// holds (but the account's, which a test run as root warns of).
void TstAdminGuide::checkNamesEachFault()
{
    QFETCH(TFault, fault);
    QFETCH(QString, subject);
    QFETCH(TVerdict, verdict);
    QFETCH(QString, finding);

    TInstallation::Connection connection = accountConnection();
    // Made for every row and forwarding to the real server port; only the silent-server row points
    // the connection at it.
    TTcpProxy proxy(m_port.toUShort());
    switch (fault) {
    case TFault::None:
        break;
    case TFault::RightMissing:
        sysdba("REVOKE DELETE ON ZEITERFA FROM USER ZMK4T01");
        break;
    case TFault::IndexMissing:
        sysdba("DROP INDEX IX_AUFTRAG_OFFEN_ANUMM_DESC");
        break;
    case TFault::WrongPassword:
        connection.password = QStringLiteral("falsch");
        break;
    case TFault::SilentServer:
        connection.host = QStringLiteral("127.0.0.1");
        connection.port = QString::number(proxy.port());
        // In Silent mode the proxy accepts the connection without an answer following, so the
        // check runs into the 3 s timeout.
        proxy.setMode(TTcpProxy::TMode::Silent);
        break;
    case TFault::ClockOffset:
        // The server's clock is the machine's; the terminal's runs two minutes ahead.
        Clock::setSource([] { return DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(120)); });
        break;
    }
    const TInstallation installation(connection);
    const TCheckReport report = TSetupCheck(installation.folder()).run();
    proxy.setMode(TTcpProxy::TMode::Forward);
    // Server changes are undone before any check below, because a failing QVERIFY returns at once
    // and the following rows share the server.
    switch (fault) {
    case TFault::RightMissing:
        sysdba("GRANT DELETE ON ZEITERFA TO USER ZMK4T01");
        break;
    case TFault::IndexMissing:
        sysdba("CREATE DESCENDING INDEX IX_AUFTRAG_OFFEN_ANUMM_DESC ON AUFTRAG (ASABGESCHL, ANUMM)");
        break;
    default:
        break;
    }

    // The joined lines serve as the failure message, so a mismatch shows the whole report.
    QStringList text;
    for (const TCheckLine &line : report.lines())
        text << line.text();
    const QString all = text.join(u'\n');
    const TCheckLine *named = report.line(subject);
    QVERIFY2(named, qPrintable(all));
    QCOMPARE(named->verdict, verdict);
    QVERIFY2(named->finding.contains(finding), qPrintable(all));
    // A remedy is given exactly when the verdict is not Ok.
    QCOMPARE(named->remedy.isEmpty(), verdict == TVerdict::Ok);
    // Only the subject line may differ from Ok. The Konto line is exempt because a run as root
    // warns there, and lines marked NotChecked are skipped.
    for (const TCheckLine &line : report.lines()) {
        if (&line != named && line.subject != QLatin1String("Konto") && line.verdict != TVerdict::NotChecked)
            QVERIFY2(line.verdict == TVerdict::Ok, qPrintable(all));
    }
    // Only a Failed verdict makes the exit status kFailed; the clock row's warning does not.
    QCOMPARE(report.exitStatus() == TCheckReport::kFailed, verdict == TVerdict::Failed);
}

// The command as the administrator and zmk4-kiosk-setup run it: no display, a line per check,
// and the exit status says whether all held.
void TstAdminGuide::checkCommandRunsWithoutDisplay()
{
    // Runs the command once with the account's password and once with a wrong one.
    for (const bool rightPassword : {true, false}) {
        TInstallation::Connection connection = accountConnection();
        if (!rightPassword)
            connection.password = QStringLiteral("falsch");
        const TInstallation installation(connection);
        const QString program = QDir(installation.folder()).filePath(QStringLiteral("zmk4"));
        QVERIFY(QFile::copy(QStringLiteral(ZMK4_PROGRAM), program));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With every display variable removed, a program that tried to open a window would fail,
        // so a passing run shows --check needs none.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Points the copy's configuration location into the installation folder.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(installation.folder()).filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(program, {QStringLiteral("--check")});
        QVERIFY(process.waitForFinished(60000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // The rights line must appear only when the connection works, and the connection error
        // line only when it does not.
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("^OK +Rechte: 23 von 23"), QRegularExpression::MultilineOption))
                     == rightPassword,
                 qPrintable(output));
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("^FEHLER +Verbindung: "), QRegularExpression::MultilineOption))
                     == !rightPassword,
                 qPrintable(output));
        // The offline work is on for a server: the engine its local copy needs is tried.
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("^OK +Lokale Kopie: .* der eingebettete Motor arbeitet"),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(output));
        // A wrong password gives kFailed. The right one gives kAllHeld, or kWarnings when the
        // effective uid is 0, because the Konto line then warns.
        const int expected = rightPassword ? (::geteuid() == 0 ? TCheckReport::kWarnings : TCheckReport::kAllHeld)
                                           : TCheckReport::kFailed;
        QCOMPARE(process.exitCode(), expected);
    }
}

QTEST_MAIN(TstAdminGuide)
#include "tst_adminguide.moc"
