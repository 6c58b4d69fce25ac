// Every recording operation of the dialogue, with the link to the database broken under it or
// the employee's row held by another program: the employee reads one text in the message
// window and no message box, nothing is written, and the dialogue is back at question 1, so
// that the next scan reads the employee's state afresh. Only a note that cannot be cleared lets
// the dialogue go on, as long as the connection is still there, and stays shown.

#include "support/DialogueFixture.h"

#include "dialogue/AnswerButton.h"
#include "booking/DM.h"
#include "data/DbErrors.h"
#include "data/DbQuery.h"

#include <QTest>

namespace {

enum class TFailure { LostConnection, HeldRow };

QVariant at(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(hour, minute));
}

const QString kNote = QStringLiteral("Bitte im Büro melden");
const QString kNotSignedOff = QStringLiteral("Sie haben sich am letzten Arbeitstag nicht abgemeldet.\r\n"
                                             "Bitte lassen Sie die Zeiterfassung \r\n"
                                             "des letzten Arbeitstages kontrollieren.");

// The answer buttons the cases click; any other input goes in as the input field gives it.
const TAnswerButton kButtons[] = {TAnswerButton::Ja, TAnswerButton::Arbeitsende, TAnswerButton::ArbBegEingabe};

void give(TDialogueFixture &f, const QString &input)
{
    for (const TAnswerButton button : kButtons) {
        if (input == answerCode(button)) {
            f.click(button);
            return;
        }
    }
    f.enter(input);
}

// Ends the terminal's attachment from the database's side, as a broken link or a server shut
// down does: the terminal learns of it only from its next call.
void breakLink(TDialogueFixture &f)
{
    const QVariant attachment =
        runChecked(f.dm().IBCConnection, QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).value(0).value(0);
    f.db.exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {attachment});
}

QList<QVariantList> employeeRow(TDialogueFixture &f)
{
    return f.db.rows(QStringLiteral("select MIARBSTART, MITATSTART, MIZMKTEXT from MITARBEI where MINUMM = '4711'"));
}

} // namespace

Q_DECLARE_METATYPE(TFailure)

class TestRecordingFailures : public QObject
{
    Q_OBJECT

private slots:
    void failureEndsInTheMessageWindow_data();
    void failureEndsInTheMessageWindow();
};

void TestRecordingFailures::failureEndsInTheMessageWindow_data()
{
    QTest::addColumn<QVariant>("arbStart");
    QTest::addColumn<QVariant>("tatStart");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QTime>("now");
    // The operation runs at the last input.
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<TFailure>("failure");
    // The message at whose showing the link breaks, within the input; empty: before the last input.
    QTest::addColumn<QString>("breakAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("question");

    const QString ja = answerCode(TAnswerButton::Ja);
    const QString lost = TDbConnection::kKeineVerbindung;
    const QString held = DbText::kGesperrt;
    const QStringList report{QStringLiteral("4711"), QStringLiteral("20"), QStringLiteral("A100")};
    const QStringList clockIn{QStringLiteral("4711"), ja};
    const QStringList clockInByHand{QStringLiteral("4711"), answerCode(TAnswerButton::ArbBegEingabe),
                                    QStringLiteral("6"), QStringLiteral("30")};
    const QStringList arbeitsende = report + QStringList{answerCode(TAnswerButton::Arbeitsende)};
    // Ten minutes after the end of the shift Ja asks whether the employee works on.
    const QStringList workingOn = report + QStringList{ja, ja};
    const QTime nine(9, 0);
    const QTime afterShift(16, 10);
    const QVariant atWork = at(8, 0);
    const QVariant since = at(7, 0);
    const QVariant yesterday = at(8, 0, -1);

    QTest::newRow("shift end at Ja, lost connection")
        << since << atWork << QString() << nine << report + QStringList{ja} << TFailure::LostConnection << QString()
        << lost << 1;
    QTest::newRow("report at Ja, held row")
        << since << atWork << QString() << nine << report + QStringList{ja} << TFailure::HeldRow << QString() << held
        << 1;
    QTest::newRow("end of the working day, lost connection")
        << since << atWork << QString() << nine << arbeitsende << TFailure::LostConnection << QString() << lost << 1;
    QTest::newRow("end of the working day, held row")
        << since << atWork << QString() << nine << arbeitsende << TFailure::HeldRow << QString() << held << 1;
    QTest::newRow("report after working on, lost connection")
        << since << atWork << QString() << afterShift << workingOn << TFailure::LostConnection << QString() << lost
        << 1;
    QTest::newRow("report after working on, held row")
        << since << atWork << QString() << afterShift << workingOn << TFailure::HeldRow << QString() << held << 1;
    QTest::newRow("clock-in, lost connection")
        << QVariant() << QVariant() << QString() << QTime(7, 0) << clockIn << TFailure::LostConnection << QString()
        << lost << 1;
    QTest::newRow("clock-in, held row")
        << QVariant() << QVariant() << QString() << QTime(7, 0) << clockIn << TFailure::HeldRow << QString() << held
        << 1;
    QTest::newRow("clock-in by hand, lost connection")
        << QVariant() << QVariant() << QString() << QTime(7, 0) << clockInByHand << TFailure::LostConnection
        << QString() << lost << 1;
    QTest::newRow("clock-in by hand, held row")
        << QVariant() << QVariant() << QString() << QTime(7, 0) << clockInByHand << TFailure::HeldRow << QString()
        << held << 1;
    QTest::newRow("day not signed off, lost connection")
        << at(7, 0, -1) << yesterday << QString() << nine << QStringList{QStringLiteral("4711")}
        << TFailure::LostConnection << kNotSignedOff << lost << 1;
    QTest::newRow("day not signed off, held row")
        << at(7, 0, -1) << yesterday << QString() << nine << QStringList{QStringLiteral("4711")} << TFailure::HeldRow
        << QString() << held << 1;
    QTest::newRow("note, lost connection") << since << atWork << kNote << nine << QStringList{QStringLiteral("4711")}
                                           << TFailure::LostConnection << kNote << lost << 1;
    // The employee reads his note, which shows again at the next scan; meanwhile he goes on
    // with the activity.
    QTest::newRow("note, held row") << since << atWork << kNote << nine << QStringList{QStringLiteral("4711")}
                                    << TFailure::HeldRow << QString() << kNote << 3;
}

void TestRecordingFailures::failureEndsInTheMessageWindow()
{
    QFETCH(QVariant, arbStart);
    QFETCH(QVariant, tatStart);
    QFETCH(QString, note);
    QFETCH(QTime, now);
    QFETCH(QStringList, inputs);
    QFETCH(TFailure, failure);
    QFETCH(QString, breakAt);
    QFETCH(QString, message);
    QFETCH(int, question);

    TDialogueFixture f({QStringLiteral("/ab_eingabe")}, false);
    f.addSetting(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), QStringLiteral("15"));
    f.start();
    f.addEmployee(QStringLiteral("4711"), arbStart, tatStart, note);
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(now.hour(), now.minute()));
    const QList<QVariantList> before = employeeRow(f);

    // Another program changes the employee's row and keeps its transaction open.
    TDbConnection other;
    if (failure == TFailure::HeldRow) {
        f.db.configure(other);
        other.open();
        other.startTransaction();
        TDbQuery(other, {QStringLiteral("update MITARBEI set MIZMKTEXT = MIZMKTEXT where MINUMM = '4711'")}).execute();
        f.dm().IBCConnection.setLockTimeout(1);
    } else if (!breakAt.isEmpty()) {
        f.terminal->onMessage = [&](const QString &text) {
            if (text == breakAt)
                breakLink(f);
        };
    }
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (failure == TFailure::LostConnection && breakAt.isEmpty() && i == inputs.size() - 1)
            breakLink(f);
        give(f, inputs.at(i));
    }
    f.terminal->onMessage = {};
    other.rollback();

    QCOMPARE(f.message(), message);
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    QCOMPARE(f.thankYouShown(), 0);
    QCOMPARE(f.state(), question);
    QCOMPARE(employeeRow(f), before);
    for (const char *table : {"ZEITERFA", "MIZEIT", "AUFSSTD"})
        QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0);
}

QTEST_MAIN(TestRecordingFailures)
#include "tst_recording_failures.moc"
