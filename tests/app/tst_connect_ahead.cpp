// After the idle disconnect the first character of an input starts connecting, so that the
// connection is open when the Enter of the scan arrives; a connect that fails meanwhile is
// answered only at the Enter, with the usual text.

#include "support/DialogueFixture.h"

#include "app/InputEdit.h"
#include "data/DM.h"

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
        TDbConnection &connection = f.window->DM->IBCConnection;
        f.window->tmInaktivTimer();
        QVERIFY(!connection.isConnected());

        QTest::keyClick(f.window->edInput, Qt::Key_4);
        QVERIFY(connection.isConnected());
        QTest::keyClicks(f.window->edInput, QStringLiteral("711"));
        QTest::keyClick(f.window->edInput, Qt::Key_Return);
        QCOMPARE(f.state(), 2);
        QVERIFY(!f.messageShown());
    }

    void failedConnectIsAnsweredAtTheEnter()
    {
        TDialogueFixture f;
        f.addEmployee(QStringLiteral("4711"));
        TDialogueFixture::setNow(TDialogueFixture::today(7, 0));
        TDbConnection &connection = f.window->DM->IBCConnection;
        const QString database = connection.database();
        f.window->tmInaktivTimer();
        connection.setDatabase(database + QStringLiteral(".weg"));

        QTest::keyClicks(f.window->edInput, QStringLiteral("4711"));
        QVERIFY(!connection.isConnected());
        QVERIFY(f.base.boxes.isEmpty());
        QVERIFY(!f.messageShown());
        QTest::keyClick(f.window->edInput, Qt::Key_Return);
        QCOMPARE(f.base.boxes.size(), 1);
        QCOMPARE(f.base.boxes.first().second, TDbConnection::kKeineVerbindung);
        QCOMPARE(f.state(), 1);

        // Reachable again: the next input connects and is served.
        connection.setDatabase(database);
        f.enter(QStringLiteral("4711"));
        QVERIFY(connection.isConnected());
        QCOMPARE(f.state(), 2);
    }
};

QTEST_MAIN(TestConnectAhead)
#include "tst_connect_ahead.moc"
