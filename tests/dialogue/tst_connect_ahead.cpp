// After the idle disconnect the first character of an input starts connecting, so that the
// connection is open when the Enter of the scan arrives; a connect that fails meanwhile is
// answered only at the Enter, with the usual text.

#include "support/DialogueFixture.h"

#include "booking/DM.h"

#include <QTest>

class TestConnectAhead : public QObject
{
    Q_OBJECT

private slots:
    void firstCharacterConnects()
    {
        TDialogueFixture f;
        f.addEmployee(QStringLiteral("4711"));
        TDialogueFixture::setNow(TDialogueFixture::today(7, 0));
        TDbConnection &connection = f.dm().IBCConnection;
        f.terminal->session().IdleTimeout();
        QVERIFY(!connection.isConnected());

        f.terminal->type(QStringLiteral("4"));
        QVERIFY(connection.isConnected());
        f.terminal->type(QStringLiteral("711"));
        f.enter(f.terminal->input);
        QCOMPARE(f.state(), 2);
        QVERIFY(!f.messageShown());
    }

    void failedConnectIsAnsweredAtTheEnter()
    {
        TDialogueFixture f;
        f.addEmployee(QStringLiteral("4711"));
        TDialogueFixture::setNow(TDialogueFixture::today(7, 0));
        TDbConnection &connection = f.dm().IBCConnection;
        const QString database = connection.database();
        f.terminal->session().IdleTimeout();
        connection.setDatabase(database + QStringLiteral(".weg"));

        f.terminal->type(QStringLiteral("4711"));
        QVERIFY(!connection.isConnected());
        QVERIFY(f.boxes().isEmpty());
        QVERIFY(!f.messageShown());
        f.enter(f.terminal->input);
        QVERIFY(f.boxes().isEmpty());
        QCOMPARE(f.terminal->message.value_or(QString()), TDbConnection::kKeineVerbindung);
        QCOMPARE(f.state(), 1);
        f.enter(QString());

        // Reachable again: the next input connects and is served.
        connection.setDatabase(database);
        f.enter(QStringLiteral("4711"));
        QVERIFY(connection.isConnected());
        QCOMPARE(f.state(), 2);
    }
};

QTEST_MAIN(TestConnectAhead)
#include "tst_connect_ahead.moc"
