// Runs through run-server-test, which starts a Firebird server on 127.0.0.1 with a test user.
#include "common/Clock.h"
#include "common/ZmkError.h"
#include "config/DBIniFile.h"
#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "data/DbReadScope.h"
#include "data/DbTransaction.h"
#include "config/LocalIni.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

class TstServerConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpThroughTheServer();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void connectBegunAhead();
    void clockLoggedWithTheFirstTransaction_data();
    void clockLoggedWithTheFirstTransaction();

private:
    // A firmen.ini with a section CONNECTION4 for the test server, the given password.
    void writeFirmenIni(const QString &password);

    // Holds the firmen.ini for every test; writeFirmenIni truncates it, so each test reads only
    // the section it just wrote.
    QTemporaryDir iniDir;
    // These four are read from the environment in initTestCase, and every test builds its
    // firmen.ini from them.
    QString port;
    QString database;
    QString user;
    QString password;
};

void TstServerConnection::initTestCase()
{
    // The run-server-test script sets these variables. If any one is missing, initTestCase fails
    // and QtTest then runs no test function at all.
    port = qEnvironmentVariable("ZMK_SERVER_PORT");
    database = qEnvironmentVariable("ZMK_SERVER_DATABASE");
    user = qEnvironmentVariable("ZMK_SERVER_USER");
    password = qEnvironmentVariable("ZMK_SERVER_PASSWORD");
    QVERIFY2(!port.isEmpty() && !database.isEmpty() && !user.isEmpty() && !password.isEmpty(),
             "run this program through tests/config/run-server-test");
}

// Lines end in CRLF. The password is a parameter so that wrongPasswordRefused can write a wrong
// one while the member password still holds the real one.
void TstServerConnection::writeFirmenIni(const QString &sectionPassword)
{
    QFile file(iniDir.filePath(QStringLiteral("firmen.ini")));
    // A failing QVERIFY returns only from this helper: the test is marked failed, but the caller
    // goes on running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = QStringLiteral("[CONNECTION4]\r\nText=Testfirma\r\nServer=127.0.0.1\r\nPort=%1\r\n"
                                        "DataBase=%2\r\nDatenPfad=D:\\Daten\\\r\nUser=%3\r\nPassword=%4\r\n")
                             .arg(port, database, user, sectionPassword);
    // The QFile closes, and so flushes, when it leaves scope at the end of the function, before
    // any TLocalIni reads the file.
    file.write(text.toUtf8());
}

void TstServerConnection::startUpThroughTheServer()
{
    writeFirmenIni(password);
    TLocalIni ini(iniDir.path());
    // Number 4 selects the [CONNECTION4] section written above.
    ini.ReadConnectionInfo(4);
    QCOMPARE(ini.Firmenname, QStringLiteral("Testfirma"));

    TDbConnection connection;
    // Copies the section's settings into the connection; the next line checks that the server
    // address was carried over.
    ini.SetConnectionProps(connection);
    QCOMPARE(connection.server(), QStringLiteral("127.0.0.1"));
    connection.open();
    QVERIFY(connection.isConnected());

    // MON$ATTACHMENTS restricted to CURRENT_CONNECTION yields the row of this attachment only. A
    // protocol of TCPv4 shows the attach went over the network to 127.0.0.1.
    TDbQuery who(connection, {QStringLiteral("select CURRENT_USER, MON$REMOTE_PROTOCOL from MON$ATTACHMENTS"),
                              QStringLiteral("where MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
    who.open();
    QCOMPARE(who.field(0).asString().trimmed(), user);
    QCOMPARE(who.field(1).asString().trimmed(), QStringLiteral("TCPv4"));
    who.close();

    // ReadPfade reads through the open connection. Both expected paths begin with the DatenPfad
    // written into firmen.ini, D:\Daten\.
    ini.ReadPfade(connection);
    QCOMPARE(ini.GetPfad(0), QStringLiteral("D:\\Daten\\Buchhaltung\\"));
    QCOMPARE(ini.GetPfadfromString(QStringLiteral("zmk_daten")), QStringLiteral("D:\\Daten\\"));

    // Reads key BDETOLENDE of section DEF_LOHN through the connection, with 0 as the default. The
    // 5 must come from the test database, because a missing key would give 0.
    QCOMPARE(TDBIniFile(connection, 1).ReadInteger(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), 0), 5);
    connection.close();
}

void TstServerConnection::wrongPasswordRefused_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::newRow("connect") << false;
    QTest::newRow("connect begun ahead") << true;
}

void TstServerConnection::wrongPasswordRefused()
{
    QFETCH(bool, ahead);
    // The prefix keeps the wrong password distinct from the real one, so the checks below can tell
    // whether either text appears in the error message.
    const QString wrong = QStringLiteral("falsch") + password;
    writeFirmenIni(wrong);
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(4);
    TDbConnection connection;
    ini.SetConnectionProps(connection);
    // In this row the connect is begun before open(), so the refusal has to surface when open()
    // completes that pending connect.
    if (ahead)
        connection.openAhead();
    try {
        connection.open();
        QFAIL("the server accepted a wrong password");
    } catch (const EZmkError &e) {
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!e.message().contains(wrong));
        QVERIFY(!e.message().contains(password));
    }
    // After the refusal the connection must not count as connected, in both rows.
    QVERIFY(!connection.isConnected());
}

// The connect begun ahead is the one that open() completes, and one never completed is detached
// once it has come: either way no attachment is left over.
void TstServerConnection::connectBegunAhead()
{
    writeFirmenIni(password);
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(4);
    // Counting only attachments whose remote PID is this process keeps other clients of the same
    // server out of the count.
    const auto attachmentsOfThisProcess = [](TDbConnection &connection) {
        TDbQuery count(connection, {QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = %1")
                                        .arg(qint64(getpid()))});
        count.open();
        const int n = count.field(0).asInteger();
        count.close();
        return n;
    };
    {
        TDbConnection connection;
        ini.SetConnectionProps(connection);
        connection.openAhead();
        // openAhead only begins the connect; the connection is not connected until open()
        // completes it.
        QVERIFY(!connection.isConnected());
        connection.open();
        QVERIFY(connection.isConnected());
        // One attachment: open() completed the pending connect instead of starting a second one.
        QCOMPARE(attachmentsOfThisProcess(connection), 1);
    }
    {
        // This connection begins a connect and is destroyed without open(); its destruction must
        // detach the attachment once it arrives.
        TDbConnection left;
        ini.SetConnectionProps(left);
        left.openAhead();
    }
    TDbConnection check;
    ini.SetConnectionProps(check);
    check.open();
    // QTRY_COMPARE retries for up to five seconds, since the abandoned attach may still be
    // arriving or detaching. The single attachment left is check itself.
    QTRY_COMPARE(attachmentsOfThisProcess(check), 1);
}

namespace {
// What the log (standard error) receives while it lives.
class TLogCapture
{
public:
    // Flushing first sends anything already buffered to the real stderr. The original descriptor
    // is kept as a duplicate, and then descriptor 2 is pointed at an anonymous temporary file.
    TLogCapture()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::tmpfile();
        dup2(fileno(m_file), STDERR_FILENO);
    }
    // Flushes what the test logged, puts the saved descriptor back on STDERR_FILENO, and then
    // closes both the duplicate and the temporary file.
    ~TLogCapture()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::fclose(m_file);
    }
    // The flush makes everything logged so far land in the file. The QFile reads that same FILE
    // from its start, so every call returns the whole log, not just the new part.
    QString text() const
    {
        std::fflush(stderr);
        QFile file;
        file.open(m_file, QIODevice::ReadOnly);
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }

private:
    int m_saved = -1;
    std::FILE *m_file = nullptr;
};
} // namespace

void TstServerConnection::clockLoggedWithTheFirstTransaction_data()
{
    // terminalAhead is the number of seconds the terminal's clock runs ahead of the system's. 120
    // is past the 30 s limit, so both rows with it expect the warning, and 0 expects the plain
    // clock line.
    QTest::addColumn<int>("terminalAhead");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("line");
    QTest::newRow("same clock, reads") << 0 << false << QStringLiteral("zmk4: Uhrzeit: Server ");
    QTest::newRow("two minutes ahead, reads") << 120 << false
                                              << QStringLiteral("zmk4: Warnung: Uhrzeit weicht mehr als 30 s vom Server ab");
    QTest::newRow("two minutes ahead, a write") << 120 << true
                                                << QStringLiteral("zmk4: Warnung: Uhrzeit weicht mehr als 30 s vom Server ab");
}

// The server's clock is read once per connect, in the first transaction after it rather than
// one of its own, and logged as before: a warning when the clocks are more than 30 s apart.
void TstServerConnection::clockLoggedWithTheFirstTransaction()
{
    QFETCH(int, terminalAhead);
    QFETCH(bool, write);
    QFETCH(QString, line);
    writeFirmenIni(password);
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(4);
    TDbConnection connection;
    ini.SetConnectionProps(connection);
    // The qScopeGuard below puts the clock source back even when a QCOMPARE returns early, so
    // later tests do not inherit the shifted clock.
    Clock::setSource([terminalAhead] { return DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(terminalAhead)); });
    const auto reset = qScopeGuard([] { Clock::setSource({}); });
    TLogCapture log;
    // Each connect must add the line exactly once, and only with its first transaction. On the
    // second pass the count is 1 right after open() and 2 after the scope.
    for (int connect = 1; connect <= 2; ++connect) {
        connection.open();
        QCOMPARE(log.text().count(line), connect - 1);
        {
            // The scope's first transaction, a write or a read depending on the row, is where the
            // clock line is expected. The last query of the scope is a further transaction and
            // must not add a second line.
            const TDbReadScope reads(connection);
            if (write) {
                TDbTransaction transaction(connection);
                TDbQuery(connection, {QStringLiteral("update MITARBEI set MIZMKTEXT = NULL where MINUMM = 'x'")}).execute();
                transaction.commit();
            } else {
                TDbQuery read(connection, {QStringLiteral("select count(*) from MITARBEI")});
                read.open();
                read.close();
            }
            TDbQuery(connection, {QStringLiteral("select count(*) from MITARBEI")}).open();
        }
        QCOMPARE(log.text().count(line), connect);
        connection.close();
    }
}

QTEST_GUILESS_MAIN(TstServerConnection)
#include "tst_serverconnection.moc"
