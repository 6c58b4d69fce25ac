/*
 * Checks GrantScript: which account names isAccountName accepts, and that the script forAccount
 * builds grants exactly the privileges terminalRights lists, in their order, to the upper-cased
 * account, and ends with COMMIT. accountNames runs once per row of accountNames_data.
 */
#include "setupcheck/GrantScript.h"
#include "setupcheck/TerminalRights.h"

#include <QRegularExpression>
#include <QTest>

class TstGrantScript : public QObject
{
    Q_OBJECT

private slots:
    void accountNames_data();
    void accountNames();
    void oneGrantPerRight();
};

void TstGrantScript::accountNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("terminal account") << QStringLiteral("ZMK4T01") << true;
    QTest::newRow("lower case") << QStringLiteral("zmk4t02") << true;
    QTest::newRow("underscore and dollar") << QStringLiteral("T_1$") << true;
    QTest::newRow("31 characters") << QString(31, u'A') << true;
    // One character more than the accepted 31-character row, so the limit lies between them.
    QTest::newRow("32 characters") << QString(32, u'A') << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading digit") << QStringLiteral("1ZMK") << false;
    // From here every row is refused: statement separator, comment marker, quotes, a blank, a
    // non-ASCII letter.
    QTest::newRow("statement after it") << QStringLiteral("ZMK4T01; DROP TABLE ZEITERFA") << false;
    QTest::newRow("comment") << QStringLiteral("ZMK4T01--") << false;
    QTest::newRow("quoted") << QStringLiteral("\"ZMK4T01\"") << false;
    QTest::newRow("blank") << QStringLiteral("ZMK4 T01") << false;
    QTest::newRow("umlaut") << QStringLiteral("PRÜFER") << false;
}

void TstGrantScript::accountNames()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QCOMPARE(GrantScript::isAccountName(name), taken);
}

// Every right of the list is granted once, to the account in upper case, and nothing else is.
void TstGrantScript::oneGrantPerRight()
{
    const QString script = GrantScript::forAccount(QStringLiteral("zmk4t01"));
    // MultilineOption lets ^ match at each line start; group 1 captures the privilege, group 2 the
    // account.
    const QRegularExpression grant(QStringLiteral("^GRANT (.+) TO USER (\\S+);"), QRegularExpression::MultilineOption);
    QStringList granted;
    for (auto it = grant.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QCOMPARE(match.captured(2), QStringLiteral("ZMK4T01"));
        granted << match.captured(1);
    }
    QStringList expected;
    for (const TRight &right : terminalRights())
        expected << right.privilege();
    // The lists are compared in order, so a missing, extra, repeated or reordered grant fails.
    QCOMPARE(granted, expected);
    QVERIFY(granted.contains(QStringLiteral("UPDATE (MZGEHT) ON MIZEIT")));
    QVERIFY(granted.contains(QStringLiteral("EXECUTE ON PROCEDURE CALCURLAUB")));
    QVERIFY(script.trimmed().endsWith(QStringLiteral("COMMIT;")));
}

QTEST_GUILESS_MAIN(TstGrantScript)
#include "tst_grantscript.moc"
