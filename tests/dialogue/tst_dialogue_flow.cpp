// Whole dialogues on a real database: clock-in now and by hand,
// reports with one and with several orders, an offer, an internal activity, the end of the
// working day, the end-of-shift question, a break entered by hand and the text rule.

#include "booking/DM.h"
#include "data/DbErrors.h"
#include "support/DialogueFixture.h"

#include <QTest>

namespace {

// Builds a date-time on today's date moved by dayOffset days and wraps it in a QVariant, so that
// one value serves both as a fixture argument and, through toDateTime(), as the expected value of
// a comparison; at(22, 0, -1) is yesterday at 22:00.
QVariant at(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(hour, minute));
}

// The booking rows of an employee: start, end, unpaid break, offer, activity, in time order.
QList<QVariantList> bookings(TDialogueFixture &f)
{
    // Start and end come back as decimal hours, so 11:30 reads as 11.5. Index 5 is the booking
    // date and index 6 the column that nightShiftReport checks. Ordering by ZEANFANG lets index i
    // follow the order of the periods when one report writes several rows.
    return f.db.rows(QStringLiteral("select ZEANFANG, ZEENDE, ZEPAUSEN, ZEOFNUMM, ZETARMTAT, ZEAUFZDAT, ZEUESTDKZ "
                                    "from ZEITERFA order by ZEANFANG"));
}

QVariant activityStart(TDialogueFixture &f)
{
    // The start that the next report's period counts from; the tests check that a booking moves it
    // to the moment of the report and that the end of the working day clears it.
    return f.db.scalar(QStringLiteral("select MITATSTART from MITARBEI where MINUMM = '4711'"));
}

double actualHours(TDialogueFixture &f, const QString &ofNumm)
{
    // Reads the actual hours of the planned-hours row for the given offer number, so the tests can
    // see how much of each booking was added to it.
    return f.db.scalar(QStringLiteral("select ASISTSTD from AUFSSTD where ASOFNUMM = ?"), {ofNumm}).toDouble();
}

} // namespace

// Each slot builds its own fixture and fixes the clock with setNow before the first input, because
// the prompts, the periods and the booked hours all follow from that moment.
class TestDialogueFlow : public QObject
{
    Q_OBJECT

private slots:
    void clockInNow();
    void clockInByHand();
    void reportWithOneOrder();
    void reportWithThreeOrders();
    void reportOnOffer();
    void internalActivity();
    void endOfWorkingDay();
    void endOfShiftQuestion_data();
    void endOfShiftQuestion();
    void breakEnteredByHand();
    void breakCutAlsoWhenBookingFails();
    void regieNeedsText();
    void nightShiftReport();
};

void TestDialogueFlow::clockInNow()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"));
    const TDateTime scan = TDialogueFixture::today(6, 58, 12);
    TDialogueFixture::setNow(scan);

    // The employee has no work start, so the scan leads to the question of state 2 without a
    // message, instead of to the activity question.
    f.enter(QStringLiteral("4711      -M"));
    QCOMPARE(f.message(), QString());
    QCOMPARE(f.state(), 2);
    QCOMPARE(f.prompt(), QStringLiteral("Ist jetzt Ihr Arbeitsbeginn ?"));

    // Confirming stores the scan time, seconds included, both as work start and as activity start,
    // shows the thank-you once and returns to the employee-number question of state 1.
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.thankYouShown(), 1);
    QCOMPARE(f.state(), 1);
    QCOMPARE(f.prompt(), QStringLiteral("Bitte geben Sie Ihre Personalnummer ein!"));
    const auto row = f.db.rows(QStringLiteral("select MIARBSTART, MITATSTART from MITARBEI where MINUMM = '4711'"));
    QCOMPARE(row.at(0).at(0).toDateTime(), DateTime::toQDateTime(scan));
    QCOMPARE(row.at(0).at(1).toDateTime(), DateTime::toQDateTime(scan));
    const auto att = f.db.rows(QStringLiteral("select MZDATUM, MZKOMMT, MZGEHT, MZKENNZ from MIZEIT"));
    QCOMPARE(att.size(), 1);
    QCOMPARE(att.at(0).at(0).toDate(), QDate::currentDate());
    QCOMPARE(att.at(0).at(1).toTime(), QTime(6, 58, 12));
    // The attendance row has no leave time and no mark, unlike the row written for a start entered
    // by hand.
    QVERIFY(att.at(0).at(2).isNull());
    QVERIFY(att.at(0).at(3).isNull());
}

void TestDialogueFlow::clockInByHand()
{
    // With this option the dialogue offers a button for typing the work start. States 10 and 11
    // take the hour and the minute.
    TDialogueFixture f({QStringLiteral("/ab_eingabe")});
    f.addEmployee(QStringLiteral("4711"));
    TDialogueFixture::setNow(TDialogueFixture::today(8, 10));

    f.enter(QStringLiteral("4711"));
    QVERIFY(f.shows(TAnswerButton::ArbBegEingabe));
    f.click(TAnswerButton::ArbBegEingabe);
    QCOMPARE(f.state(), 10);

    f.enter(QStringLiteral("09"));
    QCOMPARE(f.state(), 11);
    f.enter(QStringLiteral("00"));
    // At 08:10 a start of 09:00 lies in the future. The dialogue refuses it and asks for the hour
    // again, so a corrected start needs both parts.
    QCOMPARE(f.message(), QStringLiteral("Fehler! Arbeitsbeginn liegt in der Zukunft"));
    QCOMPARE(f.state(), 10);
    f.acknowledge();

    f.enter(QStringLiteral("07"));
    f.enter(QStringLiteral("30        +"));
    QCOMPARE(f.thankYouShown(), 1);
    QCOMPARE(f.state(), 1);
    QCOMPARE(activityStart(f).toDateTime(), at(7, 30).toDateTime());
    const auto att = f.db.rows(QStringLiteral("select MZKOMMT, MZKENNZ from MIZEIT"));
    QCOMPARE(att.size(), 1);
    QCOMPARE(att.at(0).at(0).toTime(), QTime(7, 30));
    // The time entered by hand is stored on the attendance row and carries the mark "A".
    QCOMPARE(att.at(0).at(1).toString(), QStringLiteral("A"));
}

void TestDialogueFlow::reportWithOneOrder()
{
    TDialogueFixture f;
    // Work start and activity start are both 07:00. The report at 11:30 books 7.0 to 11.5, and the
    // 4.5 hours of the period land on order O100.
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(7, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(11, 30));

    f.enter(QStringLiteral("4711      -M"));
    QCOMPARE(f.state(), 3);
    f.enter(QStringLiteral("20        -T"));
    QCOMPARE(f.state(), 4);
    f.enter(QStringLiteral("A100      -A"));
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.prompt(), QString::fromUtf8("Eingabe abschließen"));
    // The closing question of state 7 must show all five buttons; QVERIFY2 names the one that is
    // missing.
    for (TAnswerButton shown : {TAnswerButton::Ja, TAnswerButton::Arbeitsende, TAnswerButton::WeitAuf,
                                TAnswerButton::Text, TAnswerButton::Storno})
        QVERIFY2(f.shows(shown), qPrintable(answerCode(shown)));
    // The caption follows the kind of activity: orders read "Weiterer Auftrag" here, and offers
    // read "Weiteres Offert" in reportOnOffer.
    QCOMPARE(f.terminal->question.furtherCaption, QStringLiteral("&Weiterer Auftrag"));

    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QString());
    QCOMPARE(f.thankYouShown(), 1);
    QCOMPARE(f.state(), 1);
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toDouble(), 7.0);
    QCOMPARE(rows.at(0).at(1).toDouble(), 11.5);
    QCOMPARE(rows.at(0).at(2).toDouble(), 0.0);
    QCOMPARE(rows.at(0).at(3).toString(), QStringLiteral("O100"));
    QCOMPARE(rows.at(0).at(4).toString(), QStringLiteral("20"));
    QCOMPARE(rows.at(0).at(5).toDate(), QDate::currentDate());
    // The period from 07:00 to 11:30 becomes the actual hours of O100.
    QCOMPARE(actualHours(f, QStringLiteral("O100")), 4.5);
    // The next activity starts at the report.
    QCOMPARE(activityStart(f).toDateTime(), at(11, 30).toDateTime());
}

void TestDialogueFlow::reportWithThreeOrders()
{
    TDialogueFixture f;
    // The period runs from the activity start at 08:00, not from the work start at 07:00, to the
    // report at 12:00, which is four hours.
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O1"), QStringLiteral("A1"));
    f.addOrder(QStringLiteral("O2"), QStringLiteral("A2"));
    f.addOrder(QStringLiteral("O3"), QStringLiteral("A3"));
    // Open hours 2, 1 and 1 divide the four hours of the period.
    for (const auto &[of, soll, ist] : {std::tuple{"O1", 3.0, 1.0}, {"O2", 2.0, 1.0}, {"O3", 1.0, 0.0}})
        f.db.exec(QStringLiteral("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) "
                                 "values (?, '20', 'K01', ?, ?)"),
                  {QString::fromLatin1(of), soll, ist});
    TDialogueFixture::setNow(TDialogueFixture::today(12, 0));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A1"));
    // "*" asks for a further order, as does the WeitAuf button later. Each order entered returns
    // the dialogue to the closing question, and the report collects all three before "+" books it.
    f.enter(QStringLiteral("*"));
    QCOMPARE(f.state(), 8);
    f.enter(QStringLiteral("A2        -A"));
    QCOMPARE(f.state(), 7);
    f.click(TAnswerButton::WeitAuf);
    QCOMPARE(f.state(), 8);
    f.enter(QStringLiteral("A3"));
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.fields().auf.size(), 3);
    f.enter(QStringLiteral("+"));

    QCOMPARE(f.message(), QString());
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 3);
    const QList<std::tuple<double, double, QString>> expected = {
        {8.0, 10.0, QStringLiteral("O1")}, {10.0, 11.0, QStringLiteral("O2")}, {11.0, 12.0, QStringLiteral("O3")}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows.at(i).at(0).toDouble(), std::get<0>(expected.at(i)));
        QCOMPARE(rows.at(i).at(1).toDouble(), std::get<1>(expected.at(i)));
        QCOMPARE(rows.at(i).at(3).toString(), std::get<2>(expected.at(i)));
    }
    QCOMPARE(actualHours(f, QStringLiteral("O1")), 3.0);
    QCOMPARE(actualHours(f, QStringLiteral("O2")), 2.0);
    QCOMPARE(actualHours(f, QStringLiteral("O3")), 1.0);
    QCOMPARE(activityStart(f).toDateTime(), at(12, 0).toDateTime());
}

void TestDialogueFlow::reportOnOffer()
{
    TDialogueFixture f;
    // Activity start 09:00 and report 10:15 make a period of 1.25 hours for an activity of kind
    // "O". That kind asks for an offer in state 15 instead of an order.
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(9, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("30"), QStringLiteral("O"));
    f.addOrder(QStringLiteral("O200"), QString());
    TDialogueFixture::setNow(TDialogueFixture::today(10, 15));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("30"));
    QCOMPARE(f.state(), 15);
    QCOMPARE(f.prompt(), QStringLiteral("Für welches Offert haben Sie gearbeitet ?"));
    QCOMPARE(f.terminal->question.searchCaption, QStringLiteral("O&ffertsuche"));
    f.enter(QStringLiteral("O200      -O"));
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.terminal->question.furtherCaption, QStringLiteral("&Weiteres Offert"));
    f.click(TAnswerButton::WeitAuf);
    QCOMPARE(f.state(), 16);
    // A cancel entered while the dialogue waits for a further offer drops the whole report: no row
    // is written and the dialogue is back at state 1.
    f.enter(QStringLiteral("STORNO....S"));
    QCOMPARE(f.state(), 1);
    QVERIFY(bookings(f).isEmpty());

    // The cancel left the activity start at 09:00, which the second report's 9.0 start confirms.
    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("30"));
    f.enter(QStringLiteral("O200"));
    f.click(TAnswerButton::Ja);
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toDouble(), 9.0);
    QCOMPARE(rows.at(0).at(1).toDouble(), 10.25);
    QCOMPARE(rows.at(0).at(3).toString(), QStringLiteral("O200"));
    // An offer without planned hours for the activity gets its row.
    const auto planned = f.db.rows(QStringLiteral("select ASKONUMM, ASSOLLSTD, ASISTSTD from AUFSSTD "
                                                  "where ASOFNUMM = 'O200' and ASRMTAT = '30'"));
    QCOMPARE(planned.size(), 1);
    QCOMPARE(planned.at(0).at(0).toString(), QStringLiteral("K01"));
    QCOMPARE(planned.at(0).at(1).toDouble(), 0.0);
    // The created row takes the cost number K01, no planned hours and the 1.25 hours of the
    // booking as actual hours.
    QCOMPARE(planned.at(0).at(2).toDouble(), 1.25);
}

void TestDialogueFlow::internalActivity()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(9, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    // An activity of kind "I" goes from the activity straight to the closing question. That
    // question refuses a further order, both as a command and as a typed order number, and the
    // booking carries no offer and touches no planned hours.
    f.addActivity(QStringLiteral("90"), QStringLiteral("I"));
    TDialogueFixture::setNow(TDialogueFixture::today(10, 0));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("90"));
    QCOMPARE(f.state(), 7);
    QVERIFY(!f.shows(TAnswerButton::WeitAuf));
    f.enter(QStringLiteral("WEIT.AUFT.S"));
    QCOMPARE(f.message(), QString::fromUtf8("Zu dieser Tätigkeit ist keine Auftragseingabe möglich!"));
    QCOMPARE(f.state(), 7);
    f.acknowledge();
    f.enter(QStringLiteral("A100"));
    QCOMPARE(f.message(), QStringLiteral("Ungültiger Code"));
    f.acknowledge();

    f.enter(QStringLiteral("JA........S"));
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toDouble(), 9.0);
    QCOMPARE(rows.at(0).at(1).toDouble(), 10.0);
    QVERIFY(rows.at(0).at(3).isNull());
    QVERIFY(f.db.rows(QStringLiteral("select * from AUFSSTD")).isEmpty());
}

void TestDialogueFlow::endOfWorkingDay()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(13, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    // The open attendance row of the day, which the end of the working day must close.
    f.db.exec(QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('4711', ?, ?)"),
              {QDate::currentDate(), QTime(7, 0)});
    TDialogueFixture::setNow(TDialogueFixture::today(15, 30, 20));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A100"));
    // "/" at the closing question books the report and ends the working day.
    f.enter(QStringLiteral("/"));

    QCOMPARE(f.message(), QString());
    QCOMPARE(f.state(), 1);
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toDouble(), 13.0);
    // The end keeps the seconds before rounding: 15 + 30/60 + 20/3600 = 15.5056, stored as 15.51.
    QCOMPARE(rows.at(0).at(1).toDouble(), 15.51);
    const auto employee = f.db.rows(QStringLiteral("select MITATSTART, MIARBSTART from MITARBEI"));
    QVERIFY(employee.at(0).at(0).isNull());
    QVERIFY(employee.at(0).at(1).isNull());
    // Both start fields are cleared, and the attendance row gets the leave time with its seconds.
    QCOMPARE(f.db.scalar(QStringLiteral("select MZGEHT from MIZEIT")).toTime(), QTime(15, 30, 20));
}

void TestDialogueFlow::endOfShiftQuestion_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("asked");

    // With the setting at 15, a report 10 minutes after the end of the shift asks whether the
    // employee goes on working. Reports 20 minutes after the end and before the end do not ask.
    QTest::newRow("10 minutes after the shift") << 16 << 10 << true;
    QTest::newRow("20 minutes after the shift") << 16 << 20 << false;
    QTest::newRow("before the end of the shift") << 15 << 50 << false;
}

void TestDialogueFlow::endOfShiftQuestion()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, asked);

    // The false argument holds back the start, so the setting is stored before f.start() runs.
    TDialogueFixture f({QStringLiteral("/pause")}, false);
    f.addSetting(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), QStringLiteral("15"));
    f.start();
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(11, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("90"), QStringLiteral("I"));
    TDialogueFixture::setNow(TDialogueFixture::today(hour, minute));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("90"));
    // The period from 11:00 spans the shift's break, and KeinePause books it as worked.
    f.click(TAnswerButton::KeinePause);
    if (asked) {
        // State 9 asks the question before anything is written.
        QCOMPARE(f.state(), 9);
        QCOMPARE(f.prompt(), QStringLiteral("Sind Sie sicher, dass sie noch weiterarbeiten ?"));
        QVERIFY(bookings(f).isEmpty());
        // The shift was read in the booking's transaction, which ended before the question.
        QVERIFY(!f.dm().IBCConnection.inTransaction());
        // Nein goes back to the closing question. Choosing no break there again, by its command,
        // asks once more before Ja books.
        f.click(TAnswerButton::Nein);
        QCOMPARE(f.state(), 7);
        f.enter(QStringLiteral("KEINEPAUS.S"));
        QCOMPARE(f.state(), 9);
        f.click(TAnswerButton::Ja);
    }
    QCOMPARE(f.state(), 1);
    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    // The end is the moment of the report in hundredths; 16:10 gives 16 + 10/60 = 16.1667, stored
    // as 16.17.
    QCOMPARE(rows.at(0).at(1).toDouble(), DateTime::roundHundredths(hour + minute / 60.0));
    // The break from 12:00 to 12:30 was worked through, also after the question.
    QCOMPARE(rows.at(0).at(2).toDouble(), 0.0);
    QCOMPARE(activityStart(f).toDateTime(), at(hour, minute).toDateTime());
}

void TestDialogueFlow::breakEnteredByHand()
{
    // With this option the closing question offers a button for typing a break in minutes, which
    // state 12 asks for.
    TDialogueFixture f({QStringLiteral("/pau_eingabe")});
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(11, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(14, 0));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A100"));
    QVERIFY(f.shows(TAnswerButton::WeitAuf));
    f.click(TAnswerButton::PauseEing);
    QCOMPARE(f.state(), 12);
    f.enter(QStringLiteral("0"));
    // 0 lies outside 1 to 999, so the dialogue shows the range and stays at state 12.
    QCOMPARE(f.message(), QString::fromUtf8("Pausendauer ungültig (1 bis 999)"));
    QCOMPARE(f.state(), 12);
    f.acknowledge();
    f.click(TAnswerButton::Storno);
    QCOMPARE(f.state(), 7);
    // Cancelling the break question returns to the closing question with -1, meaning no break was
    // entered.
    QCOMPARE(f.fields().PausenDauer, -1);

    f.click(TAnswerButton::PauseEing);
    f.enter(QStringLiteral("45        +"));
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.fields().PausenDauer, 45);
    // Once a break is entered the WeitAuf button is hidden, so that report books a single order.
    QVERIFY(!f.shows(TAnswerButton::WeitAuf));
    f.click(TAnswerButton::Ja);

    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toDouble(), 11.0);
    QCOMPARE(rows.at(0).at(1).toDouble(), 14.0);
    // The entered minutes replace the shift's break.
    QCOMPARE(rows.at(0).at(2).toDouble(), 0.75);
}

void TestDialogueFlow::breakCutAlsoWhenBookingFails()
{
    TDialogueFixture f({QStringLiteral("/pau_eingabe")});
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(13, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    // The rows are written, then the update of the actual hours is refused.
    f.db.exec(QStringLiteral("alter table AUFSSTD add constraint CK_TEST_NO_HOURS check (ASISTSTD < 0)"));
    TDialogueFixture::setNow(TDialogueFixture::today(14, 0));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A100"));
    f.click(TAnswerButton::PauseEing);
    // The period from 13:00 to 14:00 is 60 minutes, so the 90 entered become 60.
    f.enter(QStringLiteral("90"));
    // Cut to the hour of the period as it is entered, so that the panel shows what is booked.
    QCOMPARE(f.fields().PausenDauer, 60);
    QCOMPARE(f.terminal->panel.zeitintervall, QStringLiteral("Intervall: 13:00 - 14:00 Pau:60min"));
    f.click(TAnswerButton::Ja);

    // The refused update takes the rows of the report with it; the employee reads the database's
    // error, and the next scan starts from what the database holds.
    QCOMPARE(bookings(f).size(), 0);
    // QVERIFY2 prints the text of the first box if one was shown.
    QVERIFY2(f.boxes().isEmpty(), qPrintable(f.boxes().value(0).second));
    QCOMPARE(f.message(), DbText::kDatenbankfehler);
    QCOMPARE(f.state(), 1);
}

void TestDialogueFlow::regieNeedsText()
{
    TDialogueFixture f;
    f.addEmployee(QStringLiteral("4711"), at(7, 0), at(8, 0));
    f.addShiftPlan(QStringLiteral("4711"));
    // An activity of kind "R" asks for an order and needs a remark before it books.
    f.addActivity(QStringLiteral("40"), QStringLiteral("R"));
    f.addOrder(QStringLiteral("O100"), QStringLiteral("A100"));
    TDialogueFixture::setNow(TDialogueFixture::today(9, 0));

    f.enter(QStringLiteral("4711"));
    f.enter(QStringLiteral("40"));
    QCOMPARE(f.state(), 4);
    f.enter(QStringLiteral("A100"));
    f.click(TAnswerButton::Ja);
    QCOMPARE(f.message(), QString::fromUtf8("Bei Regietätigkeiten muss ein Text eingegeben werden!"));
    QCOMPARE(f.state(), 7);
    QVERIFY(bookings(f).isEmpty());
    f.acknowledge();

    // The hook replaces the text dialog, and whatever it leaves in text becomes the remark of the
    // report.
    f.terminal->editText = [](QString &text) { text = QStringLiteral("Rohr verlegt"); };
    f.click(TAnswerButton::Text);
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.fields().ZeiterfaMemo, QStringLiteral("Rohr verlegt"));
    f.click(TAnswerButton::Ja);

    QCOMPARE(f.message(), QString());
    QCOMPARE(bookings(f).size(), 1);
    // The remark is written to the booking row.
    QCOMPARE(f.db.scalar(QStringLiteral("select ZEBEMER from ZEITERFA")).toString(), QStringLiteral("Rohr verlegt"));
}

void TestDialogueFlow::nightShiftReport()
{
    TDialogueFixture f({QStringLiteral("/n2100")});
    // Work start and activity start are both yesterday at 22:00, and the report follows at 02:00
    // today.
    f.addEmployee(QStringLiteral("4711"), at(22, 0, -1), at(22, 0, -1));
    f.addShiftPlan(QStringLiteral("4711"));
    f.addActivity(QStringLiteral("90"), QStringLiteral("I"));
    TDialogueFixture::setNow(TDialogueFixture::today(2, 0));

    f.enter(QStringLiteral("4711"));
    QCOMPARE(f.message(), QString());
    // A start on the previous day still leads to the activity question without a message.
    QCOMPARE(f.state(), 3);
    f.enter(QStringLiteral("90"));
    f.enter(QStringLiteral("+"));

    const auto rows = bookings(f);
    QCOMPARE(rows.size(), 1);
    // Twelve hours shifted, on the date of the work start.
    QCOMPARE(rows.at(0).at(0).toDouble(), 10.0);
    QCOMPARE(rows.at(0).at(1).toDouble(), 14.0);
    QCOMPARE(rows.at(0).at(5).toDate(), QDate::currentDate().addDays(-1));
    QCOMPARE(rows.at(0).at(6).toString(), QStringLiteral("200"));
}

QTEST_MAIN(TestDialogueFlow)
#include "tst_dialogue_flow.moc"
