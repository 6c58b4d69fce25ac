// Runs through run-server-test, which starts a Firebird server on 127.0.0.1 with a test user.
#include "common/ZmkError.h"
#include "config/DBIniFile.h"
#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "config/LocalIni.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstServerConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpThroughTheServer();
    void wrongPasswordRefused();

private:
    // A firmen.ini with a section CONNECTION4 for the test server, the given password.
    void writeFirmenIni(const QString &password);

    QTemporaryDir iniDir;
    QString port;
    QString database;
    QString user;
    QString password;
};

void TstServerConnection::initTestCase()
{
    port = qEnvironmentVariable("ZMK_SERVER_PORT");
    database = qEnvironmentVariable("ZMK_SERVER_DATABASE");
    user = qEnvironmentVariable("ZMK_SERVER_USER");
    password = qEnvironmentVariable("ZMK_SERVER_PASSWORD");
    QVERIFY2(!port.isEmpty() && !database.isEmpty() && !user.isEmpty() && !password.isEmpty(),
             "run this program through tests/config/run-server-test");
}

void TstServerConnection::writeFirmenIni(const QString &sectionPassword)
{
    QFile file(iniDir.filePath(QStringLiteral("firmen.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = QStringLiteral("[CONNECTION4]\r\nText=Testfirma\r\nServer=127.0.0.1\r\nPort=%1\r\n"
                                        "DataBase=%2\r\nDatenPfad=D:\\Daten\\\r\nUser=%3\r\nPassword=%4\r\n")
                             .arg(port, database, user, sectionPassword);
    file.write(text.toUtf8());
}

void TstServerConnection::startUpThroughTheServer()
{
    writeFirmenIni(password);
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(4);
    QCOMPARE(ini.Firmenname, QStringLiteral("Testfirma"));

    TDbConnection connection;
    ini.SetConnectionProps(connection);
    QCOMPARE(connection.server(), QStringLiteral("127.0.0.1"));
    connection.open();
    QVERIFY(connection.isConnected());

    TDbQuery who(connection, {QStringLiteral("select CURRENT_USER, MON$REMOTE_PROTOCOL from MON$ATTACHMENTS"),
                              QStringLiteral("where MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
    who.open();
    QCOMPARE(who.field(0).asString().trimmed(), user);
    QCOMPARE(who.field(1).asString().trimmed(), QStringLiteral("TCPv4"));
    who.close();

    ini.ReadPfade(connection);
    QCOMPARE(ini.GetPfad(0), QStringLiteral("D:\\Daten\\Buchhaltung\\"));
    QCOMPARE(ini.GetPfadfromString(QStringLiteral("zmk_daten")), QStringLiteral("D:\\Daten\\"));

    QCOMPARE(TDBIniFile(connection, 1).ReadInteger(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), 0), 5);
    connection.close();
}

void TstServerConnection::wrongPasswordRefused()
{
    const QString wrong = QStringLiteral("falsch") + password;
    writeFirmenIni(wrong);
    TLocalIni ini(iniDir.path());
    ini.ReadConnectionInfo(4);
    TDbConnection connection;
    ini.SetConnectionProps(connection);
    try {
        connection.open();
        QFAIL("the server accepted a wrong password");
    } catch (const EZmkError &e) {
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!e.message().contains(wrong));
        QVERIFY(!e.message().contains(password));
    }
    QVERIFY(!connection.isConnected());
}

QTEST_GUILESS_MAIN(TstServerConnection)
#include "tst_serverconnection.moc"
