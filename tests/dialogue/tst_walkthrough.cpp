// The README's walkthrough of the demo, input by input, on the demo company of db/demo.sql made
// at the moment the demo starts: what each question asks and which key answers it, and what the
// report books, at every hour of the day.

#include "support/DialogueFixture.h"

#include "common/DateTime.h"

#include <QProcess>
#include <QTest>

class WalkthroughTest : public QObject
{
    Q_OBJECT

private slots:
    void reportOfHuber_data();
    void reportOfHuber();

private:
    void loadDemo(TestDatabase &db, TDateTime moment);
};

// The demo script as tools/make-db --at runs it: its moment set in the attachment's context.
void WalkthroughTest::loadDemo(TestDatabase &db, TDateTime moment)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                                           QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           db.path()});
    const QString at = DateTime::toQDateTime(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    isql.write(QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_SESSION', 'DEMO_NOW', '%1'); "
                              "END^\nSET TERM ; ^\nINPUT '%2';\n")
                   .arg(at, QStringLiteral(ZMK_DEMO_SQL))
                   .toUtf8());
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    QVERIFY2(isql.exitCode() == 0, isql.readAllStandardError().constData());
}

void WalkthroughTest::reportOfHuber_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<double>("from");
    // The demo started at that time of day, the walkthrough typed at once.
    QTest::newRow("11:30, at work since 07:00") << 11 << 30 << 7.0;
    QTest::newRow("05:00, at work since two hours") << 5 << 0 << 3.0;
    QTest::newRow("00:30, at work since midnight") << 0 << 30 << 0.0;
    QTest::newRow("23:45, at work since 07:00") << 23 << 45 << 7.0;
}

void WalkthroughTest::reportOfHuber()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(double, from);
    const TDateTime moment = TDialogueFixture::today(hour, minute);
    TDialogueFixture::setNow(moment);
    TDialogueFixture f;
    // The script runs in a process of its own, which the engine lets in only while this one
    // holds the database closed; the terminal has closed its connection after start-up.
    f.db.connection().close();
    loadDemo(f.db, moment);
    f.db.connection().open();
    if (QTest::currentTestFailed())
        return;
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
    QCOMPARE(rows[0][2].toDouble(), from);
    QCOMPARE(rows[0][3].toDouble(), hour + minute / 60.0);
    // Work goes on: the next activity runs from the report on.
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT EXTRACT(HOUR FROM MITATSTART) * 60 + EXTRACT(MINUTE FROM MITATSTART) "
                                        "FROM MITARBEI WHERE MINUMM = '1001'"))
                 .toInt(),
             hour * 60 + minute);
}

QTEST_MAIN(WalkthroughTest)
#include "tst_walkthrough.moc"
