// The README's walkthrough of the demo, input by input, on the demo company of db/demo.sql:
// what each question asks and which key answers it, and what the report books.

#include "support/DialogueFixture.h"

#include <QProcess>
#include <QTest>

class WalkthroughTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reportOfHuber();

private:
    void loadDemo(TestDatabase &db);
};

void WalkthroughTest::init()
{
    TDialogueFixture::setNow(TDialogueFixture::today(11, 30));
}

void WalkthroughTest::loadDemo(TestDatabase &db)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-i"), QStringLiteral(ZMK_DEMO_SQL), db.path()});
    QVERIFY(isql.waitForFinished(60000));
    QVERIFY2(isql.exitCode() == 0, isql.readAllStandardError().constData());
}

void WalkthroughTest::reportOfHuber()
{
    TDialogueFixture f;
    // The script runs in a process of its own, which the engine lets in only while this one
    // holds the database closed; the terminal has closed its connection after start-up.
    f.db.connection().close();
    loadDemo(f.db);
    f.db.connection().open();
    if (QTest::currentTestFailed())
        return;
    // Huber (1001) is at work since 07:00 and reports at 11:30.
    struct Step
    {
        QString input;
        int state;
        QString prompt;
    };
    const QList<Step> steps = {
        {QStringLiteral("1001"), 3, QStringLiteral("Welche Tätigkeit haben Sie bis jetzt verrichtet ?")},
        {QStringLiteral("10"), 4, QStringLiteral("Für welchen Auftrag haben Sie gearbeitet ?")},
        {QStringLiteral("A100"), 7, QStringLiteral("Eingabe abschließen")},
        {QStringLiteral("+"), 1, QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!")},
    };
    for (const Step &s : steps) {
        f.enter(s.input);
        QVERIFY2(!f.messageShown(), qPrintable(s.input + QStringLiteral(": ") + f.message()));
        QCOMPARE(f.state(), s.state);
        QCOMPARE(f.prompt(), s.prompt);
    }
    QCOMPARE(f.thankYouShown(), 1);

    const auto rows = f.db.rows(QStringLiteral("SELECT ZETARMTAT, ZEOFNUMM, MIN(ZEANFANG), MAX(ZEENDE) FROM ZEITERFA "
                                               "WHERE ZEMINUMM = '1001' AND ZEAUFZDAT = CURRENT_DATE "
                                               "GROUP BY ZETARMTAT, ZEOFNUMM"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("10"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("OF26001"));
    QCOMPARE(rows[0][2].toDouble(), 7.0);
    QCOMPARE(rows[0][3].toDouble(), 11.5);
    // Work goes on: the next activity runs from the report on.
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT EXTRACT(HOUR FROM MITATSTART) * 60 + EXTRACT(MINUTE FROM MITATSTART) "
                                        "FROM MITARBEI WHERE MINUMM = '1001'"))
                 .toInt(),
             11 * 60 + 30);
}

QTEST_MAIN(WalkthroughTest)
#include "tst_walkthrough.moc"
