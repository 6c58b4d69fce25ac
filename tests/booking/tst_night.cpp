// Night workers, reckoned in the frame twelve hours behind the clock: the frame itself, the
// reports of one night with their rows and attendance row worked out by hand, and the shift
// against which the end of a night is judged.

#include "BookingFixture.h"
#include "booking/NightFrame.h"
#include "booking/Recording.h"
#include "booking/DM.h"

#include <QTest>

#include <cmath>

using namespace BookingFixture;

namespace {

// Employee 1008 works the night shift N from Monday to Friday: 22:00 to 06:00, held as 10 to 18,
// normal time from 21:00 to 07:00, with unpaid breaks 02:30 to 03:00 and 04:00 to 04:15
// (14.5-15 and 16-16.25). Employee 1009
// works N until Monday and the day shift D, 7 to 16 every day, from Tuesday on. I1 is a general
// activity.
void arrange(TestDatabase &db)
{
    addEmployee(db, "1008");
    addEmployee(db, "1009");
    const TDateTime januar = DateTime::fromQDate(QDate(2026, 1, 1));
    addPlan(db, "1008", januar, "N");
    addPlan(db, "1009", januar, "N");
    addPlan(db, "1009", at(1, "00:00"), "D");
    for (int tag = 1; tag <= 5; ++tag)
        addShift(db, "N", tag, 10, 18, 9, 19, "UE1", {{14.5, 15, false}, {16, 16.25, false}});
    for (int tag = 1; tag <= 7; ++tag)
        addShift(db, "D", tag, 7, 16, 7, 16, "UE1", {});
    addActivity(db, "I1", "I");
}

struct Terminal
{
    explicit Terminal(TestDatabase &db)
    {
        db.configure(dm.IBCConnection);
        dm.IBCConnection.open();
        dm.OpenAllTables();
    }
    TDM dm;
    TRecordingFields fields;
    RecordingView view;
    TRecorder recorder{dm, fields, view};
};

double sixDecimals(double value)
{
    return std::round(value * 1e6) / 1e6;
}

} // namespace

class TestNight : public QObject
{
    Q_OBJECT

private slots:
    void frame_data()
    {
        QTest::addColumn<TDateTime>("moment");
        QTest::addColumn<bool>("nacht");
        QTest::addColumn<int>("day"); // days after the booking Monday
        QTest::addColumn<double>("hours");
        QTest::newRow("day worker after midnight") << at(1, "02:00") << false << 1 << 2.0;
        QTest::newRow("night start") << at(0, "21:55") << true << 0 << 9.916667;
        QTest::newRow("night, 05:59") << at(1, "05:59") << true << 0 << 17.983333;
        QTest::newRow("night, 06:01") << at(1, "06:01") << true << 0 << 18.016667;
        QTest::newRow("night, a second before noon") << at(1, "11:59:59") << true << 0 << 23.999722;
        QTest::newRow("night, noon begins the next day") << at(1, "12:00") << true << 1 << 0.0;
    }
    void frame()
    {
        QFETCH(TDateTime, moment);
        QFETCH(bool, nacht);
        QFETCH(int, day);
        QFETCH(double, hours);
        QCOMPARE(NightFrame::date(moment, nacht), DateTime::datePart(montag()) + day);
        QCOMPARE(sixDecimals(NightFrame::hours(moment, nacht)), hours);
    }

    // Employee 1008 arrived on Monday at 21:55; his attendance row of Monday is open.
    void nightReport_data()
    {
        QTest::addColumn<TDateTime>("tatStart");
        QTest::addColumn<TDateTime>("scan");
        QTest::addColumn<bool>("arbEnde");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QVariant>("geht"); // departure of Monday's attendance row afterwards

        QTest::newRow("report at 02:00: no break yet")
            << at(0, "21:55") << at(1, "02:00") << false << QStringList()
            << QStringList{"9.92-14 p0 pb0 ue:200 zl:.../0 of:- bem:-"} << QVariant();
        QTest::newRow("clock-out at 06:05 after a report at 02:00: both breaks, the arrival's row closed")
            << at(1, "02:00") << at(1, "06:05") << true << QStringList()
            << QStringList{"14-18.08 p0.75 pb0 ue:200 zl:.../0 of:- bem:-"} << QVariant(QTime(6, 5));
        QTest::newRow("clock-out at 05:59")
            << at(1, "02:00") << at(1, "05:59") << true << QStringList()
            << QStringList{"14-17.98 p0.75 pb0 ue:200 zl:.../0 of:- bem:-"} << QVariant(QTime(5, 59));
        QTest::newRow("clock-out at 21:45 next evening: 16.75 hours refused, nothing written")
            << at(1, "05:00") << at(1, "21:45") << true
            << QStringList{"Die Zeit von 03.03. 05:00 bis 03.03. 21:45 kann nicht gebucht werden.\r\n"
                           "Bitte lassen Sie die Zeiterfassung kontrollieren."}
            << QStringList() << QVariant();
    }
    void nightReport()
    {
        QFETCH(TDateTime, tatStart);
        QFETCH(TDateTime, scan);
        QFETCH(bool, arbEnde);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, rows);
        QFETCH(QVariant, geht);
        TestDatabase db;
        arrange(db);
        const TDateTime arbStart = at(0, "21:55");
        db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = '1008'",
                {DateTime::toQDateTime(tatStart), DateTime::toQDateTime(arbStart)});
        db.exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('1008', '2026-03-02', '21:55:00')");

        Terminal t(db);
        t.fields.mit = QStringLiteral("1008");
        t.fields.tat = QStringLiteral("I1");
        t.fields.nacht = true;
        t.fields.MiTatStart = tatStart;
        t.fields.ScanZeit = scan;
        const bool ok = messages.isEmpty();
        QCOMPARE(t.recorder.Report(arbEnde, false), ok ? TRecorder::Booked : TRecorder::Refused);

        QCOMPARE(t.view.messages, messages);
        QCOMPARE(t.view.thankYous, ok ? 1 : 0);
        QCOMPARE(bookings(db), rows);
        const auto state = db.rows("select MITATSTART, MIARBSTART from MITARBEI where MINUMM = '1008'")[0];
        if (!ok)
            QCOMPARE(state[0].toDateTime(), DateTime::toQDateTime(tatStart));
        else if (arbEnde)
            QVERIFY(state[0].isNull() && state[1].isNull());
        else
            QCOMPARE(state[0].toDateTime(), DateTime::toQDateTime(scan));
        const auto zeit = db.rows("select MZDATUM, MZKOMMT, MZGEHT from MIZEIT");
        QCOMPARE(zeit.size(), 1);
        QCOMPARE(zeit[0][0].toDate(), QDate(2026, 3, 2));
        QCOMPARE(zeit[0][2].isNull(), geht.isNull());
        if (!geht.isNull())
            QCOMPARE(zeit[0][2].toTime(), geht.toTime());
    }

    // The end of a night is that of the shift it began under, whatever the plan says of the
    // calendar day of the report.
    void nightShiftEnd_data()
    {
        QTest::addColumn<QString>("mit");
        QTest::addColumn<TDateTime>("arbStart");
        QTest::addColumn<double>("ende");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("across the plan's change to a day shift") << "1009" << at(0, "21:55") << 18.0 << QStringList();
        QTest::newRow("Friday into Saturday, which has no night shift") << "1008" << at(4, "21:55") << 18.0
                                                                        << QStringList();
        QTest::newRow("begun on a Saturday")
            << "1008" << at(5, "21:55") << 0.0 << QStringList{"Es existieren keine Schichtzeiten zu Schicht:N Tag:6"};
    }
    void nightShiftEnd()
    {
        QFETCH(QString, mit);
        QFETCH(TDateTime, arbStart);
        QFETCH(double, ende);
        QFETCH(QStringList, boxes);
        TestDatabase db;
        arrange(db);
        db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?",
                {DateTime::toQDateTime(arbStart), DateTime::toQDateTime(arbStart), mit});
        Terminal t(db);
        t.fields.mit = mit;
        t.fields.nacht = true;
        QCOMPARE(t.recorder.GetShiftEnd(), std::optional(ende));
        QCOMPARE(t.view.boxes, boxes);
    }
};

QTEST_GUILESS_MAIN(TestNight)
#include "tst_night.moc"
