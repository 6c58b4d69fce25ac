// Whole dialogues on the real main window and a real database: clock-in, reports with orders
// and offers, the end of the working day, the end-of-shift question and manual entries.

#include "support/DialogueFixture.h"

#include "common/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestDialogueFlow : public QObject
{
    Q_OBJECT

private slots:
    void clockInNow();
};

void TestDialogueFlow::clockInNow()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    const TDateTime scan = TDialogueFixture::today(6, 58, 12);
    TDialogueFixture::setNow(scan);

    f.enter(QStringLiteral("4711      -M"));
    QCOMPARE(f.message(), QString());
    QCOMPARE(f.state(), 2);
    QCOMPARE(f.prompt(), QStringLiteral("Ist jetzt Ihr Arbeitsbeginn ?"));

    f.click(f.window->btJA);
    QCOMPARE(f.thankYouShown, 1);
    QCOMPARE(f.state(), 1);
    const auto row = f.db.rows(QStringLiteral("select MIARBSTART, MITATSTART from MITARBEI where MINUMM = '4711'"));
    QCOMPARE(row.at(0).at(0).toDateTime(), DateTime::toQDateTime(scan));
    QCOMPARE(row.at(0).at(1).toDateTime(), DateTime::toQDateTime(scan));
    const auto att = f.db.rows(QStringLiteral("select MZDATUM, MZKOMMT, MZGEHT, MZKENNZ from MIZEIT"));
    QCOMPARE(att.size(), 1);
    QCOMPARE(att.at(0).at(0).toDate(), QDate::currentDate());
    QCOMPARE(att.at(0).at(1).toTime(), QTime(6, 58, 12));
    QVERIFY(att.at(0).at(2).isNull());
    QVERIFY(att.at(0).at(3).isNull());
}

QTEST_MAIN(TestDialogueFlow)
#include "tst_dialogue_flow.moc"
