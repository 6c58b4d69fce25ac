// A night worker at the terminal, with the night boundary at 21:00: the panel's figures during
// the night, the question after the end of the shift, and the clock-out in the morning or, when
// he forgot it, the next evening.

#include "support/DialogueFixture.h"

#include <QLocale>
#include <QTest>

namespace {

// Monday, 2 March 2026, and the days after it.
TDateTime on(int day, int hour, int minute)
{
    return DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2).addDays(day), QTime(hour, minute)));
}

QVariant moment(int day, int hour, int minute)
{
    return DateTime::toQDateTime(on(day, hour, minute));
}

const QString kNotSignedOff = QStringLiteral("Sie haben sich am letzten Arbeitstag nicht abgemeldet.\r\n"
                                             "Bitte lassen Sie die Zeiterfassung \r\n"
                                             "des letzten Arbeitstages kontrollieren.");

// Employee 1008 works the night shift N from Monday to Friday: 22:00 to 06:00, held as 10 to 18,
// with unpaid breaks from 02:30 to 03:00 and from 04:00 to 04:15. Employee 1009 works N until
// Monday and from Tuesday on the day shift D, 7 to 16. Activity 90 is general work, 20 work on
// order A1, whose offer O1 has 10 planned hours for it.
void arrange(TDialogueFixture &f)
{
    for (int tag = 1; tag <= 5; ++tag)
        f.db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS, SCUEVOR, SCUENACH, "
                                 "SCP1VON, SCP1BIS, SCP1BEZ, SCP2VON, SCP2BIS, SCP2BEZ) "
                                 "values ('N', ?, 10, 18, 9, 19, 14.5, 15, 0, 16, 16.25, 0)"),
                  {tag});
    for (int tag = 1; tag <= 7; ++tag)
        f.db.exec(QStringLiteral("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS) values ('D', ?, 7, 16)"), {tag});
    const QString plan = QStringLiteral("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values (?, ?, ?)");
    f.db.exec(plan, {QStringLiteral("1008"), QDate(2026, 1, 1), QStringLiteral("N")});
    f.db.exec(plan, {QStringLiteral("1009"), QDate(2026, 1, 1), QStringLiteral("N")});
    f.db.exec(plan, {QStringLiteral("1009"), QDate(2026, 3, 3), QStringLiteral("D")});
    f.addActivity(QStringLiteral("90"), QStringLiteral("I"));
    f.addActivity(QStringLiteral("20"), QStringLiteral("P"));
    f.addOrder(QStringLiteral("O1"), QStringLiteral("A1"));
}

int bookingCount(TDialogueFixture &f)
{
    return f.db.scalar(QStringLiteral("select count(*) from ZEITERFA")).toInt();
}

} // namespace

class TestDialogueNight : public QObject
{
    Q_OBJECT

private slots:
    void panel_data();
    void panel();
    void shiftEndQuestion_data();
    void shiftEndQuestion();
    void clockOut_data();
    void clockOut();
};

// The interval's hours less its breaks, added to what the night has booked so far, in the
// shifted frame of the shift's breaks and of the bookings.
void TestDialogueNight::panel_data()
{
    QTest::addColumn<QVariant>("tatStart");
    QTest::addColumn<TDateTime>("scan");
    QTest::addColumn<double>("booked"); // net hours of the night booked before, with as much on O1
    QTest::addColumn<double>("pause");
    QTest::addColumn<QString>("summen");
    QTest::addColumn<QString>("rest");

    QTest::newRow("02:00 after the arrival at 21:55: no break yet")
        << moment(0, 21, 55) << on(1, 2, 0) << 0.0 << 0.0 << "Tag: 4,1 h Woche: 4,1 h" << "Auftrag: 10,00 Rest: 5,92";
    QTest::newRow("06:05 after a report at 02:00: both breaks of the second half")
        << moment(1, 2, 0) << on(1, 6, 5) << 4.08 << 0.75 << "Tag: 7,4 h Woche: 7,4 h" << "Auftrag: 10,00 Rest: 2,59";
}

void TestDialogueNight::panel()
{
    QFETCH(QVariant, tatStart);
    QFETCH(TDateTime, scan);
    QFETCH(double, booked);
    QFETCH(double, pause);
    QFETCH(QString, summen);
    QFETCH(QString, rest);

    TDialogueFixture f({QStringLiteral("/n2100")});
    arrange(f);
    f.addEmployee(QStringLiteral("1008"), moment(0, 21, 55), tatStart);
    f.db.exec(QStringLiteral("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) "
                             "values ('O1', '20', 'K01', 10, ?)"),
              {booked});
    if (booked > 0)
        f.db.exec(QStringLiteral("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZETARMTAT) "
                                 "values ('1008', '2026-03-02', 9.92, ?, 0, '20')"),
                  {9.92 + booked});
    TDialogueFixture::setNow(scan);

    f.enter(QStringLiteral("1008"));
    f.enter(QStringLiteral("20"));
    f.enter(QStringLiteral("A1"));
    QCOMPARE(f.state(), 7);
    QCOMPARE(f.message(), QString());
    const TPanelDisplay &panel = f.terminal->panel;
    QCOMPARE(panel.summen, summen);
    QCOMPARE(panel.auftragRest.text, rest);
    QVERIFY(!panel.auftragRest.warning);
    // The open hours the panel reckoned are the interval's less its breaks: the planned hours
    // less the booked and the open ones give the rest shown.
    const double open = (scan - DateTime::fromQDateTime(tatStart.toDateTime())) * 24 - pause;
    const double shown = QLocale::system().toDouble(panel.auftragRest.text.section(QLatin1Char(' '), -1));
    QVERIFY2(qAbs(shown - (10 - booked - open)) < 0.005, qPrintable(panel.auftragRest.text));
}

// Ja within five minutes after the end of the shift asks whether the employee works on. The end
// is that of the shift the night began under, compared in the shifted frame.
void TestDialogueNight::shiftEndQuestion_data()
{
    QTest::addColumn<QString>("mit");
    QTest::addColumn<int>("day"); // of the arrival at 21:55; the report follows the next morning
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("asked");

    QTest::newRow("05:59: booked at once") << "1008" << 0 << 5 << 59 << false;
    QTest::newRow("06:01: asked") << "1008" << 0 << 6 << 1 << true;
    QTest::newRow("06:03: asked") << "1008" << 0 << 6 << 3 << true;
    QTest::newRow("06:06: booked at once") << "1008" << 0 << 6 << 6 << false;
    QTest::newRow("across the plan's change to a day shift, 06:03: asked") << "1009" << 0 << 6 << 3 << true;
    QTest::newRow("Friday into Saturday, 06:03: asked with Friday's shift") << "1008" << 4 << 6 << 3 << true;
}

void TestDialogueNight::shiftEndQuestion()
{
    QFETCH(QString, mit);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, asked);

    TDialogueFixture f({QStringLiteral("/n2100")}, false);
    f.addSetting(QStringLiteral("DEF_LOHN"), QStringLiteral("BDETOLENDE"), QStringLiteral("5"));
    f.start();
    arrange(f);
    f.addEmployee(mit, moment(day, 21, 55), moment(day + 1, 2, 0));
    TDialogueFixture::setNow(on(day + 1, hour, minute));

    f.enter(mit);
    f.enter(QStringLiteral("90"));
    f.enter(QStringLiteral("+"));
    QCOMPARE(f.message(), QString());
    QVERIFY(f.boxes().isEmpty());
    QCOMPARE(f.state(), asked ? 9 : 1);
    QCOMPARE(bookingCount(f), asked ? 0 : 1);
}

// The departure closes the attendance row of the arrival the evening before. Forgotten until
// the next evening, the night is an earlier working day: not signed off, nothing booked, and the
// row stays open for the office to complete.
void TestDialogueNight::clockOut_data()
{
    QTest::addColumn<QVariant>("arbStart");
    QTest::addColumn<QVariant>("tatStart");
    QTest::addColumn<TDateTime>("scan");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVariant>("geht");

    QTest::newRow("06:05") << moment(0, 21, 55) << moment(1, 2, 0) << on(1, 6, 5) << QString() << 1
                           << QVariant(QTime(6, 5));
    QTest::newRow("21:45 next evening, 16.75 hours after the activity start")
        << moment(0, 22, 0) << moment(1, 5, 0) << on(1, 21, 45) << kNotSignedOff << 0 << QVariant();
}

void TestDialogueNight::clockOut()
{
    QFETCH(QVariant, arbStart);
    QFETCH(QVariant, tatStart);
    QFETCH(TDateTime, scan);
    QFETCH(QString, message);
    QFETCH(int, rows);
    QFETCH(QVariant, geht);

    TDialogueFixture f({QStringLiteral("/n2100")});
    arrange(f);
    f.addEmployee(QStringLiteral("1008"), arbStart, tatStart);
    f.db.exec(QStringLiteral("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('1008', '2026-03-02', ?)"),
              {arbStart.toDateTime().time()});
    TDialogueFixture::setNow(scan);

    f.enter(QStringLiteral("1008"));
    if (message.isEmpty()) {
        f.enter(QStringLiteral("90"));
        f.enter(QStringLiteral("/"));
    }
    QCOMPARE(f.message(), message);
    QCOMPARE(f.state(), message.isEmpty() ? 1 : 2);
    QCOMPARE(bookingCount(f), rows);
    const auto employee = f.db.rows(QStringLiteral("select MITATSTART, MIARBSTART from MITARBEI"))[0];
    QVERIFY(employee[0].isNull() && employee[1].isNull());
    const auto zeit = f.db.rows(QStringLiteral("select MZGEHT from MIZEIT"));
    QCOMPARE(zeit.size(), 1);
    QCOMPARE(zeit[0][0].isNull(), geht.isNull());
    if (!geht.isNull())
        QCOMPARE(zeit[0][0].toTime(), geht.toTime());
}

QTEST_MAIN(TestDialogueNight)
#include "tst_dialogue_night.moc"
