// The rules of single questions on a real database: codes and
// suffixes, the not-signed-off rule and the note, the interval test, closed orders, the
// until-when and activity-end questions, messages closed by the next input, failed writes,
// the search button, and the end of the program from any question.

#include "support/DialogueFixture.h"

#include "booking/DM.h"

#include <QLocale>
#include <QTest>

namespace {

// dayOffset -1 gives the same clock time yesterday, used for starts left open overnight.
QVariant at(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(hour, minute));
}

// value(0) yields an empty list when no row exists; the columns are work start, activity start and
// the note text.
QVariantList employeeStart(TDialogueFixture &f)
{
    return f.db.rows(QStringLiteral("select MIARBSTART, MITATSTART, MIZMKTEXT from MITARBEI where MINUMM = '4711'"))
        .value(0);
}

int bookingCount(TDialogueFixture &f)
{
    return f.db.scalar(QStringLiteral("select count(*) from ZEITERFA")).toInt();
}

// The exact not-signed-off warning, line breaks included, since messages are compared as whole
// strings.
const QString kNotSignedOff = QStringLiteral("Sie haben sich am letzten Arbeitstag nicht abgemeldet.\r\n"
                                             "Bitte lassen Sie die Zeiterfassung \r\n"
                                             "des letzten Arbeitstages kontrollieren.");

} // namespace

// Each slot builds its own fixture and pins the clock with setNow; state numbers are the
// dialogue's questions as the fixture reports them.
class TestDialogueRules : public QObject
{
    Q_OBJECT

private slots:
    void codesInState1_data();
    void codesInState1();
    void numbersInState5_data();
    void numbersInState5();
    void notSignedOff_data();
    void notSignedOff();
    void nightBoundary();
    void intervalTest_data();
    void intervalTest();
    void activityTypes_data();
    void activityTypes();
    void closedOrders_data();
    void closedOrders();
    void endTimeByHand_data();
    void endTimeByHand();
    void messageClosedByNextInput();
    void idleTimer();
    void failedWrite();
    void noteNotCleared();
    void connectionLostAtTheNote();
    void searchPutsKeyIntoInput();
    void buttonSets();
    void exitWithoutBooking();
    void powerOffInAnyState();
};

// Scanned codes carry a value padded to ten characters and a suffix; only "-M" or a plain number
// is taken as a personnel number, other forms are dropped without a message and the dialogue stays
// in state 1.
void TestDialogueRules::codesInState1_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");

    QTest::newRow("zero-filled value code") << "0000004711-M" << 2 << "";
    QTest::newRow("value padded with blanks") << "4711      -M" << 2 << "";
    QTest::newRow("typed number") << "4711" << 2 << "";
    QTest::newRow("activity code dropped") << "4711      -T" << 1 << "";
    QTest::newRow("twelve typed digits dropped") << "000000471100" << 1 << "";
    QTest::newRow("eleven typed digits dropped") << "00000047110" << 1 << "";
    QTest::newRow("unknown number") << "4712" << 1 << QString::fromUtf8("Personalnummer ungültig !");
    QTest::newRow("left the company today") << "4713" << 1 << QString::fromUtf8("Personalnummer ungültig !");
    // STORNO in state 1 has nothing to cancel: no message and no change of state.
    QTest::newRow("storno") << "STORNO....S" << 1 << "";
}

void TestDialogueRules::codesInState1()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, message);

    // Both 4711 and its zero-filled form exist, so each of the first three rows finds an employee;
    // 4713 has left today.
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    f.addEmployee(QStringLiteral("0000004711"));
    f.addEmployee(QStringLiteral("4713"));
    // A leaving date of today already makes the number invalid.
    f.db.exec(QStringLiteral("update MITARBEI set MIAUSTR = CURRENT_DATE where MINUMM = '4713'"));
    TDialogueFixture::setNow(TDialogueFixture::today(7, 0));

    f.enter(input);
    QCOMPARE(f.state(), state);
    QCOMPARE(f.message(), message);
    // The input field is cleared after every input, accepted or dropped.
    QCOMPARE(f.terminal->input, QString());
}

// Hour entries in state 5: a two-digit prefix or a leading "+" is read as the hour, out-of-range
// numbers give the range message, and blanks, letters and foreign codes are dropped.
void TestDialogueRules::numbersInState5_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");

    QTest::newRow("number code") << "07        +" << 6 << "";
    QTest::newRow("typed") << "07" << 6 << "";
    QTest::newRow("first two digits") << "0730" << 6 << "";
    QTest::newRow("activity code dropped") << "07        -T" << 5 << "";
    QTest::newRow("24") << "24" << 5 << QString::fromUtf8("Stunden ungültig (0 bis 23)");
    QTest::newRow("-1") << "-1" << 5 << QString::fromUtf8("Stunden ungültig (0 bis 23)");
    QTest::newRow("command code dropped") << "JA........S" << 5 << "";
    QTest::newRow("letters dropped") << "AB" << 5 << "";
    QTest::newRow("sign") << "+7" << 6 << "";
    QTest::newRow("blank after the digit dropped") << "7 " << 5 << "";
    QTest::newRow("blank before the digit dropped") << " 7" << 5 << "";
}

void TestDialogueRules::numbersInState5()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, message);

    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    // The true flag of activity 21 makes the dialogue ask for an end time after the order, which
    // is the state 5 reached below.
    f.addActivity(QStringLiteral("21"), QStringLiteral("P"), true);
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(11, 0));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("21"));
    f.enter(QStringLiteral("A100"));
    QCOMPARE(f.state(), 5);

    // A dropped input leaves even the panel alone; every other input ends with its refresh.
    const QString marker = QStringLiteral("(not refreshed)");
    f.terminal->panel.mitarbeiter = marker;
    f.enter(input);
    QCOMPARE(f.state(), state);
    QCOMPARE(f.message(), message);
    // Every accepted form, whether "07", "0730" or "+7", leaves 7 as the hour.
    if (state == 6)
        QCOMPARE(f.fields().manstd, 7);
    const bool dropped = state == 5 && message.isEmpty();
    // A handled input redraws the panel, overwriting the marker with the employee line.
    QCOMPARE(f.terminal->panel.mitarbeiter, dropped ? marker : QStringLiteral("Mitarbeiter: Muster 4711"));
}

void TestDialogueRules::notSignedOff_data()
{
    QTest::addColumn<QString>("note");
    QTest::newRow("without note") << QString();
    QTest::newRow("with note") << QStringLiteral("Bitte im Büro melden");
}

void TestDialogueRules::notSignedOff()
{
    QFETCH(QString, note);

    TDialogueFixture f;
    // The activity started yesterday at 15:00 and is still open at 07:05 today, so the employee
    // did not sign off.
    f.addEmployee(QStringLiteral("4711"), at(7, 0, -1), at(15, 0, -1), note);
    TDialogueFixture::setNow(TDialogueFixture::today(7, 5));

    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 2);
    QVERIFY(f.fields().NichtAbgemeldet);
    // The message window holds one text: the note replaces the warning.
    QCOMPARE(f.message(), note.isEmpty() ? kNotSignedOff : note);
    // Work start, activity start and note are all cleared once the warning or note has been shown.
    const QVariantList employee = employeeStart(f);
    QVERIFY(employee.at(0).isNull());
    QVERIFY(employee.at(1).isNull());
    QVERIFY(employee.at(2).isNull());
}

// Work begun exactly on the night boundary is night shift, whatever the minute and the date;
// a minute earlier it is day shift, and its activity of yesterday was not signed off.
void TestDialogueRules::nightBoundary()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    TDialogueFixture::setNow(TDialogueFixture::today(2, 0));
    // Tries every minute from 21:00 to 21:59 as the night boundary.
    for (int minute = 0; minute < 60; ++minute) {
        const QString boundary = QStringLiteral("21:%1").arg(minute, 2, 10, QLatin1Char('0'));
        // The boundary as the switch "/n21MM" gives it.
        TCommandLineOptions options;
        // The boundary is a fraction of a day: 21:30 gives (21 + 30/60) / 24 = 0.8958.
        options.Nachtgrenze = (21 + minute / 60.0) / 24.0;
        f.terminal->dialogue().SetOptions(options);
        const QDateTime onBoundary = at(21, minute, -1).toDateTime();
        // Each boundary is tried with a start exactly on it and one a minute earlier.
        for (const QDateTime &start : {onBoundary, onBoundary.addSecs(-60)}) {
            f.db.exec(QStringLiteral("update MITARBEI set MIARBSTART = ?, MITATSTART = ?"), {start, start});
            f.enter(QStringLiteral("4711"));
            const bool night = start == onBoundary;
            QVERIFY2(f.fields().nacht == night, qPrintable(boundary));
            // A night start leads straight to the activity question; a day start shows the
            // not-signed-off message in state 2, which is acknowledged first.
            QCOMPARE(f.state(), night ? 3 : 2);
            if (!night)
                f.acknowledge();
            // STORNO from state 3 and Nein from state 2 both return to state 1, so the loop can
            // scan the employee again.
            f.enter(night ? QStringLiteral("STORNO....S") : QStringLiteral("NEIN......S"));
            QCOMPARE(f.state(), 1);
        }
    }
}

// A report within ten seconds of the activity start is refused as too short, while 30 seconds is
// accepted; with the night boundary, an activity that crosses noon counts as not signed off.
void TestDialogueRules::intervalTest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("workStart");
    QTest::addColumn<QVariant>("activityStart");
    QTest::addColumn<TDateTime>("report");
    QTest::addColumn<int>("state");

    const TDateTime eightOClock = TDialogueFixture::today(8, 0);
    // TDateTime counts in days, so 30 / 86400.0 adds 30 seconds.
    QTest::newRow("30 seconds") << QStringList() << at(7, 0) << at(8, 0) << eightOClock + 30 / 86400.0 << 3;
    QTest::newRow("10 seconds") << QStringList() << at(7, 0) << at(8, 0) << eightOClock + 10 / 86400.0 << 1;
    QTest::newRow("night shift across midnight")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(22, 0, -1) << TDialogueFixture::today(2, 0)
        << 3;
    QTest::newRow("night shift, activity begun after midnight")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(1, 0) << TDialogueFixture::today(3, 0) << 3;
    QTest::newRow("night shift, 10 seconds after midnight start")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(0, 0) << TDialogueFixture::today(0, 0, 10)
        << 1;
    // The activity started at 23:59:50 and is reported at 23:59:59, only 9 seconds later.
    QTest::newRow("night shift, 9 seconds before midnight")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0)
        << QVariant(QDateTime(QDate::currentDate(), QTime(23, 59, 50))) << TDialogueFixture::today(23, 59, 59) << 1;
    QTest::newRow("night shift, 10 seconds after noon")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(12, 0) << TDialogueFixture::today(12, 0, 10)
        << 1;
    QTest::newRow("night shift, 20 seconds across midnight")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1)
        << QVariant(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 50)))
        << TDialogueFixture::today(0, 0, 10) << 1;
    // An activity begun at 05:00 and reported at 21:45 spans noon, so state 2 is expected.
    QTest::newRow("night shift across noon")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(5, 0) << TDialogueFixture::today(21, 45)
        << 2;
    QTest::newRow("night shift, two hours across noon")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(11, 0) << TDialogueFixture::today(13, 0)
        << 2;
    QTest::newRow("night shift, 20 seconds across noon")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1)
        << QVariant(QDateTime(QDate::currentDate(), QTime(11, 59, 50))) << TDialogueFixture::today(12, 0, 10) << 2;
    // One minute after an activity start at 05:00 is long enough and leaves the night worker
    // signed on.
    QTest::newRow("night shift, a minute after the start")
        << QStringList{QStringLiteral("/n2100")} << at(22, 0, -1) << at(5, 0) << TDialogueFixture::today(5, 1) << 3;
}

void TestDialogueRules::intervalTest()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, workStart);
    QFETCH(QVariant, activityStart);
    QFETCH(TDateTime, report);
    QFETCH(int, state);

    TDialogueFixture f(arguments);
    f.addEmployee(QStringLiteral("4711"), workStart, activityStart);
    TDialogueFixture::setNow(report);

    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), state);
    // A night worker's day changes at noon: an activity begun before it was not signed off.
    const QString message = state == 1 ? QStringLiteral("Das Zeitintervall ist zu kurz!")
                            : state == 2 ? kNotSignedOff
                                         : QString();
    QCOMPARE(f.message(), message);
    // The not-signed-off flag is set only in the state 2 cases.
    QCOMPARE(f.fields().NichtAbgemeldet, state == 2);
}

void TestDialogueRules::activityTypes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");

    QTest::newRow("P asks for an order") << QStringList() << "P" << 4 << "";
    QTest::newRow("R asks for an order") << QStringList() << "R" << 4 << "";
    QTest::newRow("O asks for an offer") << QStringList() << "O" << 15 << "";
    QTest::newRow("I completes") << QStringList() << "I" << 7 << "";
    QTest::newRow("absence refused") << QStringList() << "A" << 3 << QString::fromUtf8("Tätigkeitsart ungültig!");
    QTest::newRow("absence with /abwesend") << QStringList{QStringLiteral("/abwesend")} << "A" << 7 << "";
}

void TestDialogueRules::activityTypes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, type);
    QFETCH(int, state);
    QFETCH(QString, message);

    TDialogueFixture f(arguments);
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addActivity(QStringLiteral("20"), type);
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    f.enter(QStringLiteral("4711"));
    // The unknown activity 19 comes first, to check its message and that acknowledging it lets the
    // next input through.
    f.enter(QStringLiteral("19"));
    QCOMPARE(f.message(), QString::fromUtf8("Tätigkeitsnummer ungültig!"));
    f.acknowledge();

    f.enter(QStringLiteral("20"));
    QCOMPARE(f.state(), state);
    QCOMPARE(f.message(), message);
    // The activity is kept in the fields only when it is accepted.
    QCOMPARE(f.fields().tat, message.isEmpty() ? QStringLiteral("20") : QString());
}

void TestDialogueRules::closedOrders_data()
{
    QTest::addColumn<QVariant>("closed");
    QTest::addColumn<QVariant>("productionClosed");
    QTest::addColumn<QString>("firstOrderMessage");
    QTest::addColumn<bool>("furtherOrderAccepted");

    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    // Dates in the expected messages use the system locale's short format.
    const auto shortDate = [](QDate d) { return QLocale::system().toString(d, QLocale::ShortFormat); };
    const QString closedText = QStringLiteral("Fehler! Dieser Auftrag ist seit %1 abgeschlossen!");
    QTest::newRow("open") << QVariant() << QVariant() << "" << true;
    QTest::newRow("closed tomorrow") << QVariant(today.addDays(1)) << QVariant() << "" << true;
    // An order closed today is refused as the first order but accepted as a further one, as the
    // last column shows.
    QTest::newRow("closed today") << QVariant(today) << QVariant() << closedText.arg(shortDate(today)) << true;
    QTest::newRow("closed yesterday") << QVariant(yesterday) << QVariant() << closedText.arg(shortDate(yesterday))
                                      << false;
    QTest::newRow("production closed yesterday")
        << QVariant() << QVariant(yesterday)
        << QStringLiteral("Fehler! Die Fertigung des Auftrags ist seit %1 abgeschlossen!").arg(shortDate(yesterday))
        << true;
}

void TestDialogueRules::closedOrders()
{
    QFETCH(QVariant, closed);
    QFETCH(QVariant, productionClosed);
    QFETCH(QString, firstOrderMessage);
    QFETCH(bool, furtherOrderAccepted);

    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O1"), QStringLiteral("A1"));
    // O2 gets the closing date and the production closing date of the data row; null means open.
    f.addOrder(QStringLiteral("O2"), QStringLiteral("A2"), closed, productionClosed);
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    // A9 has no order, which gives the invalid-number message.
    f.enter(QStringLiteral("A9"));
    QCOMPARE(f.message(), QStringLiteral("Auftragsnummer ungültig"));
    f.acknowledge();

    f.enter(QStringLiteral("A2"));
    QCOMPARE(f.message(), firstOrderMessage);
    // A refused first order leaves the dialogue at the order question, state 4.
    QCOMPARE(f.state(), firstOrderMessage.isEmpty() ? 7 : 4);
    f.acknowledge();

    // As a further order, an order closed today still counts.
    f.enter(QStringLiteral("STORNO....S"));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A1"));
    // "*" asks for a further order, state 8.
    f.enter(QStringLiteral("*"));
    f.enter(QStringLiteral("A2"));
    // A refused further order keeps the dialogue in state 8, with only A1 in the list.
    QCOMPARE(f.state(), furtherOrderAccepted ? 7 : 8);
    QCOMPARE(f.fields().auf.size(), furtherOrderAccepted ? 2 : 1);
    QCOMPARE(f.fields().auf.last().ANumm, furtherOrderAccepted ? QStringLiteral("A2") : QStringLiteral("A1"));
}

void TestDialogueRules::endTimeByHand_data()
{
    QTest::addColumn<bool>("orderEnd");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TDateTime>("scanZeit");

    // The activity began at 10:00 and is reported at 11:30.
    const TDateTime scan = TDialogueFixture::today(11, 30);
    const QString afterStart = QString::fromUtf8("Fehler! Tätigkeitsende muß nach dem Tätigkeitsbeginn sein!");
    const QString future = QStringLiteral("Fehler! Tätigkeitsende liegt in der Zukunft");
    const QString minutes = QString::fromUtf8("Minuten ungültig (0 bis 59)");
    // For an order end, 00:00 means no hand-entered time: ScanZeit stays the scan moment.
    QTest::newRow("order: 00:00 is the scan") << true << "0" << "0" << 7 << "" << scan;
    QTest::newRow("order: valid") << true << "11" << "05" << 7 << "" << TDialogueFixture::today(11, 5);
    QTest::newRow("order: at the start") << true << "10" << "00" << 5 << afterStart << scan;
    QTest::newRow("order: after the scan") << true << "11" << "31" << 5 << future << scan;
    // An invalid minute repeats the minute question, state 6, rather than the hour question.
    QTest::newRow("order: minute 60") << true << "11" << "60" << 6 << minutes << scan;
    // An activity end equal to the start is accepted and returns to the activity question with
    // ScanZeit 10:00.
    QTest::newRow("activity: at the start") << false << "10" << "00" << 3 << "" << TDialogueFixture::today(10, 0);
    QTest::newRow("activity: before the start")
        << false << "09" << "59" << 13 << QStringLiteral("Fehler! Tätigkeitsende liegt vor dem Beginn") << scan;
    QTest::newRow("activity: in the future") << false << "11" << "31" << 13 << future << scan;
    // For an activity end, 00:00 is taken as midnight, which lies before the 10:00 start.
    QTest::newRow("activity: 00:00 is midnight")
        << false << "00" << "00" << 13 << QStringLiteral("Fehler! Tätigkeitsende liegt vor dem Beginn") << scan;
    // Minute 75 is out of range and keeps the activity-end minute question, state 14.
    QTest::newRow("activity: minute 75") << false << "11" << "75" << 14 << minutes << scan;
}

void TestDialogueRules::endTimeByHand()
{
    QFETCH(bool, orderEnd);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(TDateTime, scanZeit);

    // "/te_eingabe" turns on the button for a later activity-end entry.
    TDialogueFixture f({QStringLiteral("/te_eingabe")});
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(10, 0));
    f.addActivity(QStringLiteral("21"), QStringLiteral("P"), true);
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(11, 30));
    f.enter(QStringLiteral("4711"));
    if (orderEnd) {
        f.enter(QStringLiteral("21"));
        f.enter(QStringLiteral("A100"));
        QCOMPARE(f.state(), 5);
    } else {
        f.click(TAnswerButton::TatEndEingabe);
        QCOMPARE(f.state(), 13);
    }

    f.enter(hour);
    f.enter(minute);
    QCOMPARE(f.state(), state);
    QCOMPARE(f.message(), message);
    // Every refused entry leaves ScanZeit at 11:30.
    QCOMPARE(DateTime::toQDateTime(f.fields().ScanZeit), DateTime::toQDateTime(scanZeit));
}

void TestDialogueRules::messageClosedByNextInput()
{
    TDialogueFixture f;
    // No start times, so the employee is due to clock in, but a note is stored.
    f.addEmployee(QStringLiteral("4711"), {}, {}, QStringLiteral("Bitte im Büro melden"));
    TDialogueFixture::setNow(TDialogueFixture::today(7, 0));

    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 2);
    QCOMPARE(f.message(), QStringLiteral("Bitte im Büro melden"));
    // The note is cleared from the database as soon as it has been shown.
    QVERIFY(employeeStart(f).at(2).isNull());

    // The first Ja only acknowledges the note; it is not handled, so the panel stays as it is.
    const QString marker = QStringLiteral("(not refreshed)");
    f.terminal->panel.mitarbeiter = marker;
    f.click(TAnswerButton::Ja);
    QVERIFY(!f.messageShown());
    QCOMPARE(f.state(), 2);
    QCOMPARE(f.terminal->panel.mitarbeiter, marker);
    // Nothing has been clocked yet: no attendance row.
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from MIZEIT")).toInt(), 0);

    // The second Ja answers the clock-in question and writes the attendance row.
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.state(), 1);
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from MIZEIT")).toInt(), 1);
}

// The idle timer runs only between dialogues: it starts with the first question and again after
// a refused personnel number; an input in state 1 and any click on an answer button stop it.
void TestDialogueRules::idleTimer()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    TDialogueFixture::setNow(TDialogueFixture::today(7, 0));
    // A reference to the flag, so each check sees its current value.
    const bool &idle = f.terminal->idleTimerActive;
    QVERIFY(idle);

    // A minute without input drops the connection; the next personnel number connects again.
    f.terminal->session().IdleTimeout();
    QVERIFY(!f.dm().IBCConnection.isConnected());
    // 4712 is unknown, but looking it up reconnects before the refusal.
    f.enter(QStringLiteral("4712"));
    QVERIFY(f.dm().IBCConnection.isConnected());
    QCOMPARE(f.message(), QString::fromUtf8("Personalnummer ungültig !"));
    QVERIFY(idle);

    // Programmende only acknowledges the message, but as an answer button it stops the timer.
    f.click(TAnswerButton::Ende);
    QVERIFY(!f.messageShown());
    QVERIFY(!f.terminal->closed);
    QVERIFY(!idle);

    // The end of a dialogue starts it; the next personnel number stops it.
    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 2);
    // Nein in state 2 ends the dialogue without clocking in.
    f.click(TAnswerButton::Nein);
    QCOMPARE(f.state(), 1);
    QVERIFY(idle);
    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 2);
    QVERIFY(!idle);
}

void TestDialogueRules::failedWrite()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    // Every write of the employee's state is refused by the database.
    f.db.exec(QStringLiteral("alter table MITARBEI add constraint CK_TEST_NO_WRITE check (MIZTLASTTS is null)"));
    TDialogueFixture::setNow(TDialogueFixture::today(7, 0));

    f.enter(QStringLiteral("4711"));
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QStringLiteral("Es konnte nicht in die Mitarbeiterdatei geschreiben werden!"));
    QCOMPARE(f.state(), 1);
    QCOMPARE(f.thankYouShown(), 0);
    // Nothing of the clock-in remains: no work start and no attendance row.
    QVERIFY(employeeStart(f).at(0).isNull());
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from MIZEIT")).toInt(), 0);
}

// A note that cannot be cleared shows again at the next scan: the employee reads why in its
// place, and the dialogue goes on with the activity.
void TestDialogueRules::noteNotCleared()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0), QStringLiteral("Bitte im Büro melden"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    // The check forbids a null note, so clearing it after showing fails.
    f.db.exec(QStringLiteral("alter table MITARBEI add constraint CK_TEST_KEEP_NOTE check (MIZMKTEXT is not null)"));
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));

    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 3);
    // The employee reads the note, not the failure to clear it.
    QCOMPARE(f.message(), QStringLiteral("Bitte im Büro melden"));
    // No error box appears; on failure the first box's text is printed.
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    f.acknowledge();

    f.enter(QStringLiteral("20"));
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    QCOMPARE(f.message(), QString());
    QCOMPARE(f.state(), 4);
    // The note stays stored, so it will show again at the next scan.
    QCOMPARE(f.db.scalar(QStringLiteral("select MIZMKTEXT from MITARBEI")).toString(), QStringLiteral("Bitte im Büro melden"));
}

// The server is out of reach as the note is shown: the dialogue starts again with the usual
// message, and the next scan, with the server back, shows the note again.
void TestDialogueRules::connectionLostAtTheNote()
{
    TDialogueFixture f;
    const QString note = QStringLiteral("Bitte im Büro melden");
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0), note);
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    TDbConnection &connection = f.dm().IBCConnection;
    const QString database = connection.database();
    // When the note is shown, the hook closes the connection and points it at a database name that
    // does not exist; the comparison with the original name makes it act only once.
    f.terminal->onMessage = [&](const QString &text) {
        if (text == note && connection.database() == database) {
            connection.close();
            connection.setDatabase(database + QStringLiteral(".weg"));
        }
    };

    f.enter(QStringLiteral("4711"));
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    // The dialogue shows the no-connection text instead of going on, returns to state 1 and
    // restarts the idle timer.
    QCOMPARE(f.message(), TDbConnection::kKeineVerbindung);
    QCOMPARE(f.state(), 1);
    QVERIFY(f.terminal->idleTimerActive);
    f.acknowledge();

    // Removing the hook and restoring the database name lets the next scan reach the server.
    f.terminal->onMessage = {};
    connection.setDatabase(database);
    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.state(), 3);
    QCOMPARE(f.message(), note);
    // This time the note was shown over a working connection, so it is cleared.
    QVERIFY(f.db.scalar(QStringLiteral("select MIZMKTEXT from MITARBEI")).isNull());
}

void TestDialogueRules::searchPutsKeyIntoInput()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.terminal->question.searchCaption, QString::fromUtf8("T&ätigkeitssuche"));

    // The search returns activity 20, which the Search click only places in the input; entering it
    // is a separate step.
    f.terminal->searchActivity = [] { return QStringLiteral("20"); };
    f.click(TAnswerButton::Search);
    QCOMPARE(f.state(), 3);
    QCOMPARE(f.terminal->input, QStringLiteral("20"));
    f.enter(f.terminal->input);
    QCOMPARE(f.state(), 4);
}

// The answer buttons of every question, with all optional buttons switched on, and the captions
// of the search button and of the button for further orders or offers.
void TestDialogueRules::buttonSets()
{
    // false delays start(), so the end tolerance of 15 minutes is stored before the dialogue reads
    // its settings.
    TDialogueFixture f({QStringLiteral("/ab_eingabe"), QStringLiteral("/te_eingabe"), QStringLiteral("/pause"),
                        QStringLiteral("/pau_eingabe")},
                       false);
    f.addSetting(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), QStringLiteral("15"));
    f.start();
    f.addEmployee(QStringLiteral("4700"));
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("21"), QStringLiteral("P"), true);
    f.addActivity(QStringLiteral("30"), QStringLiteral("O"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    f.addOrder(QStringLiteral("O200"), QString());
    // Ten minutes after the end of the shift, so that Ja asks whether the employee works on.
    TDialogueFixture::setNow(TDialogueFixture::today(16, 10));

    // The thirteen answer buttons in a fixed order, with the captions of the main window.
    const TQuestionDisplay &question = f.terminal->question;
    // Lists the captions of the buttons whose flags are set, always in the order of the table.
    const auto shown = [&question] {
        const std::pair<TAnswerButton, QString> answers[] = {
            {TAnswerButton::Ende, QStringLiteral("&Programmende")},
            {TAnswerButton::Ja, QStringLiteral("&Ja")},
            {TAnswerButton::Nein, QStringLiteral("&Nein")},
            {TAnswerButton::ArbBegEingabe, QStringLiteral("Arbeits&beg.eingabe")},
            {TAnswerButton::TatEndEingabe, QString::fromUtf8("nachträgliche Eingabe")},
            {TAnswerButton::Search, question.searchCaption},
            {TAnswerButton::Storno, QStringLiteral("&Storno")},
            {TAnswerButton::Arbeitsende, QStringLiteral("&Arbeitsende")},
            {TAnswerButton::Text, QStringLiteral("&Texteingabe")},
            {TAnswerButton::WeitAuf, question.furtherCaption},
            {TAnswerButton::KeinePause, QStringLiteral("Pause &durchgearbeitet")},
            {TAnswerButton::KeinePauseArbEnd, QStringLiteral("P. du&rchgearb. Arb-ende")},
            {TAnswerButton::PauseEing, QStringLiteral("&Pause eingeben")},
        };
        QStringList captions;
        for (const auto &[button, caption] : answers) {
            if (question.buttons.testFlag(button))
                captions << caption;
        }
        return captions;
    };
    const QStringList storno = {QStringLiteral("&Storno")};
    const QStringList start = {QStringLiteral("&Programmende")};
    const QStringList activity = {QString::fromUtf8("nachträgliche Eingabe"), QString::fromUtf8("T&ätigkeitssuche"),
                                  QStringLiteral("&Storno")};
    const QStringList order = {QStringLiteral("A&uftragssuche"), QStringLiteral("&Storno")};
    const QStringList offer = {QStringLiteral("O&ffertsuche")};
    // Completion buttons: the further-order caption is left out once a break is entered, and the
    // break button only appears when pause is true.
    const auto completion = [](const QString &further, bool pause) {
        QStringList captions = {QStringLiteral("&Ja"), QStringLiteral("&Storno"), QStringLiteral("&Arbeitsende"),
                                QStringLiteral("&Texteingabe")};
        if (!further.isEmpty())
            captions << further;
        captions << QStringLiteral("Pause &durchgearbeitet") << QStringLiteral("P. du&rchgearb. Arb-ende");
        if (pause)
            captions << QStringLiteral("&Pause eingeben");
        return captions;
    };
    const QString weitAuf = QStringLiteral("&Weiterer Auftrag");

    QCOMPARE(f.state(), 1);
    QCOMPARE(shown(), start);
    // Each step gives an input, the state it must lead to, and the buttons that must then be
    // shown.
    const struct
    {
        const char *input;
        int state;
        QStringList buttons;
    } steps[] = {
        {"4700", 2, {QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Arbeits&beg.eingabe")}},
        {"ARBBEGEIN.S", 10, storno},
        {"07", 11, storno},
        {"STORNO....S", 10, storno},
        {"STORNO....S", 1, start},
        {"4711", 3, activity},
        {"TATENDEIN.S", 13, storno},
        {"10", 14, storno},
        {"STORNO....S", 13, storno},
        {"STORNO....S", 1, start},
        {"4711", 3, activity},
        {"21", 4, order},
        {"A100", 5, storno},
        {"00", 6, storno},
        {"00", 7, completion(weitAuf, true)},
        {"WEIT.AUFT.S", 8, order},
        // With two orders the break button is hidden; its code still acts.
        {"A100", 7, completion(weitAuf, false)},
        {"PAUSEEING.S", 12, storno},
        // A break entered: no further orders.
        {"30", 7, completion(QString(), false)},
        {"JA........S", 9, {QStringLiteral("&Ja"), QStringLiteral("&Nein")}},
        {"STORNO....S", 1, start},
        {"4711", 3, activity},
        {"30", 15, offer},
        {"O200", 7, completion(QStringLiteral("&Weiteres Offert"), true)},
        {"*", 16, offer},
        {"STORNO....S", 1, start},
    };
    // Every step must pass without a message, so any refusal shows up as a failure at that step.
    for (const auto &step : steps) {
        f.enter(QString::fromLatin1(step.input));
        QCOMPARE(f.message(), QString());
        QCOMPARE(f.state(), step.state);
        QCOMPARE(shown(), step.buttons);
    }
}

void TestDialogueRules::exitWithoutBooking()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A100"));
    QCOMPARE(f.state(), 7);

    // The exit code closes the terminal at once: no booking, the activity start stays 08:00, and
    // the power-off is not called.
    f.enter(QStringLiteral("EXIT......S"));
    QVERIFY(f.terminal->closed);
    QCOMPARE(bookingCount(f), 0);
    QCOMPARE(employeeStart(f).at(1).toDateTime(), at(8, 0).toDateTime());
    QCOMPARE(f.powerOff.calls, 0);
}

void TestDialogueRules::powerOffInAnyState()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    QCOMPARE(f.state(), 4);

    // A command code passes the suffix check of every question.
    f.enter(QStringLiteral("PCABSCHAL.S"));
    // The power-off code runs once, from the order question, and releases the data module without
    // booking.
    QCOMPARE(f.powerOff.calls, 1);
    QCOMPARE(f.terminal->session().dataModule(), nullptr);
    QCOMPARE(bookingCount(f), 0);
}

QTEST_MAIN(TestDialogueRules)
#include "tst_dialogue_rules.moc"
