/*
 * Checks TDateTime conversions, the pinnable Clock and DateTime::roundHundredths. Every moment is
 * built through fromQDateTime, or through fromQDate plus a day fraction. Both rounding tests
 * expect an exact half of a hundredth of an hour to go to the even hundredth.
 */
#include "common/Clock.h"
#include "common/DateTime.h"

#include <QTest>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void conversionsRoundTrip()
    {
        const QDateTime moment(QDate(2026, 12, 14), QTime(7, 30, 18, 250));
        const TDateTime value = DateTime::fromQDateTime(moment);
        QCOMPARE(DateTime::datePart(value), 46370);
        QCOMPARE(DateTime::toQDateTime(value), moment);
        QCOMPARE(DateTime::toQDate(value), moment.date());
        // The date is a Monday, expected here as 1.
        QCOMPARE(DateTime::dayOfWeek(value), 1);
        QCOMPARE(DateTime::hoursOfDay(DateTime::fromQDateTime(QDateTime(moment.date(), QTime(7, 30)))), 7.5);
    }

    void clockCanBePinned()
    {
        const TDateTime moment = DateTime::fromQDateTime(QDateTime(QDate(2026, 1, 2), QTime(18, 0)));
        // 18:00 is three quarters of a day, so the pinned Time reads 0.75.
        Clock::setFixed(moment);
        QCOMPARE(Clock::Now(), moment);
        QCOMPARE(Clock::Date(), std::trunc(moment));
        QCOMPARE(Clock::Time(), 0.75);
        // An empty source unpins the clock for later tests; the next check holds only while the
        // real time is past the pinned moment.
        Clock::setSource({});
        QVERIFY(Clock::Now() > moment);
    }

    void roundHundredths_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<double>("hours");
        // Every 36 seconds a clock time is an exact half of a hundredth of an hour.
        QTest::newRow("07:00:18 half, down to even") << (7 * 3600 + 18) * 1000 << 7.00;
        QTest::newRow("07:00:54 half, up to even") << (7 * 3600 + 54) * 1000 << 7.02;
        QTest::newRow("11:00:54 half, up to even") << (11 * 3600 + 54) * 1000 << 11.02;
        // 8:19:30 is 8 + 1170/3600 = 8.325 hours, a half, so it goes down to the even 8.32.
        QTest::newRow("08:19:30 half, down to even") << (8 * 3600 + 19 * 60 + 30) * 1000 << 8.32;
        QTest::newRow("08:00:18 half, down to even") << (8 * 3600 + 18) * 1000 << 8.00;
        QTest::newRow("08:04:30 half, up to even") << (8 * 3600 + 4 * 60 + 30) * 1000 << 8.08;
        QTest::newRow("07:00:17 below the half") << (7 * 3600 + 17) * 1000 << 7.00;
        QTest::newRow("07:00:19 above the half") << (7 * 3600 + 19) * 1000 << 7.01;
        QTest::newRow("07:20") << (7 * 3600 + 20 * 60) * 1000 << 7.33;
    }
    void roundHundredths()
    {
        QFETCH(int, msecs);
        QFETCH(double, hours);
        // The sum is binary floating point, so a half such as 7.005 arrives only approximately and
        // must still be found as a half.
        const TDateTime moment = DateTime::fromQDate(QDate(2026, 12, 14)) + msecs / 86400000.0;
        QCOMPARE(DateTime::roundHundredths(DateTime::hoursOfDay(moment)), hours);
        // The same on the plain fraction of the day.
        QCOMPARE(DateTime::roundHundredths(DateTime::timePart(moment) * 24), hours);
    }

    void everyHalfOfTheDayRoundsToEven()
    {
        // Each 36 s is a decimal half; compare with exact integer arithmetic on milliseconds.
        const TDateTime day = DateTime::fromQDate(QDate(2026, 12, 14));
        for (int ms = 0; ms < 86400000; ms += 18000) {
            const qint64 numerator = qint64(ms) * 100;   // hundredths * 3600000
            // 07:00:18 is 25218000 ms, giving q 700 and r 1800000, an exact half with q even, so
            // 700 stays.
            qint64 q = numerator / 3600000;
            const qint64 r = numerator % 3600000;
            if (r * 2 > 3600000 || (r * 2 == 3600000 && q % 2 == 1))
                ++q;
            const double rounded = DateTime::roundHundredths(DateTime::hoursOfDay(day + ms / 86400000.0));
            // Comparing integer hundredths avoids a double equality; a failure prints the ms
            // value.
            QVERIFY2(qRound64(rounded * 100) == q, qPrintable(QString::number(ms)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
