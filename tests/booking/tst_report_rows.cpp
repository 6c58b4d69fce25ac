// Whole reports through the recording operation, with the booking rows worked out by hand:
// installation work with its travel row, reports over several orders, entered breaks and night
// shifts with tolerance rounding. After every report the next one of the day must be accepted.

#include "BookingFixture.h"
#include "booking/Recording.h"
#include "booking/RecordingView.h"
#include "booking/DM.h"

#include <QTest>

using namespace BookingFixture;

namespace {

// Employee 7 works the day shift F on Mondays: 7 to 16, normal time 7 to 15 ("UE1"), an unpaid
// break from 12 to 12.5. Employee 5 works the night shift N, held twelve hours shifted like its
// bookings: 22:00 to 06:00 as 10 to 18, all of it normal time, an unpaid break 02:00 to 02:30.
// Starts and ends within 10 minutes of the shift are pulled to it. M1T is installation work
// with the travel allowance WEG in pieces; the orders OF1..OF4 carry the installation
// allowance MZ1 in hours.
void arrange(TestDatabase &db)
{
    addEmployee(db, "7");
    addEmployee(db, "5");
    const TDateTime januar = DateTime::fromQDate(QDate(2026, 1, 1));
    addPlan(db, "7", januar, "F");
    addPlan(db, "5", januar, "N");
    addShift(db, "F", 1, 7, 16, 7, 15, "UE1", {{12, 12.5, false}});
    addShift(db, "N", 1, 10, 18, 10, 18, "UE1", {{14, 14.5, false}});
    setSetting(db, "BDETOLANFA", "10");
    setSetting(db, "BDETOLENDE", "10");
    addActivity(db, "P1", "P");
    addActivity(db, "M1T", "P", true, "WEG");
    addAllowance(db, "WEG", "STK");
    addAllowance(db, "MZ1", "STD");
    for (const char *of : {"OF1", "OF2", "OF3", "OF4"}) {
        const QString ofNumm = QString::fromLatin1(of);
        addOrder(db, ofNumm, QStringLiteral("A") + ofNumm.right(1), "MZ1");
    }
}

// One report; the defaults are a change of activity P1 on order OF1 by employee 7, who started
// work at 06:00.
struct Report
{
    Report &mit(const QString &v) { m_mit = v; return *this; }
    Report &tat(const QString &v) { m_tat = v; return *this; }
    Report &arbStart(TDateTime v) { m_arbStart = v; return *this; }
    Report &from(TDateTime v) { m_tatStart = v; return *this; }
    Report &to(TDateTime v) { m_scan = v; return *this; }
    // "offer:open hours" per order, in the order of entry.
    Report &auf(const QStringList &v) { m_auf = v; return *this; }
    Report &pausen(int v) { m_pausen = v; return *this; }
    Report &nacht() { m_nacht = true; return *this; }
    Report &arbEnde() { m_arbEnde = true; return *this; }

    QString m_mit = QStringLiteral("7");
    QString m_tat = QStringLiteral("P1");
    TDateTime m_arbStart = at(0, "06:00");
    TDateTime m_tatStart = at(0, "08:00");
    TDateTime m_scan = at(0, "09:00");
    QStringList m_auf{QStringLiteral("OF1:10")};
    int m_pausen = -1;
    bool m_nacht = false;
    bool m_arbEnde = false;
};

} // namespace

Q_DECLARE_METATYPE(Report)

class TestReportRows : public QObject
{
    Q_OBJECT

private:
    // Books one report as the dialogue does: the employee's state in the database, the answers
    // in the fields. Returns the messages shown.
    static QStringList book(TestDatabase &db, const Report &r, TDateTime tatStart, TDateTime scan, int pausen,
                            int &pausenDauer)
    {
        db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = ?",
                {DateTime::toQDateTime(tatStart), DateTime::toQDateTime(r.m_arbStart), r.m_mit});
        TDM dm;
        db.configure(dm.IBCConnection);
        dm.IBCConnection.open();
        dm.OpenAllTables();
        TRecordingFields fields;
        RecordingView view;
        TRecorder recorder(dm, fields, view);
        fields.mit = r.m_mit;
        fields.tat = r.m_tat;
        fields.ScanZeit = scan;
        for (const QString &a : r.m_auf) {
            TAuftrag auftrag;
            auftrag.OfNumm = a.section(u':', 0, 0);
            fields.auf << auftrag;
        }
        fields.nacht = r.m_nacht;
        fields.PausenDauer = pausen;
        fields.MiTatStart = tatStart;
        const bool ok = recorder.Report(r.m_arbEnde, false) == TRecorder::Booked;
        QStringList shown = view.messages + view.boxes;
        if (!ok && shown.isEmpty())
            shown << QStringLiteral("Report was not booked");
        pausenDauer = fields.PausenDauer;
        return shown;
    }

private slots:
    void report_data()
    {
        QTest::addColumn<Report>("r");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("pausenDauer"); // the break minutes after the booking

        const Report montage = Report().tat("M1T").from(at(0, "14:00"));

        // The travel row takes the last three minutes of the period, never a time after it.
        QTest::newRow("installation of two minutes: no room for a travel row")
            << Report(montage).to(at(0, "14:02")) << QStringList{"14-14.03 p0 pb0 ue:- zl:MZ1/0.03 of:OF1 bem:-"} << -1;
        QTest::newRow("installation ending 0.01 after the overtime limit")
            << Report(montage).to(at(0, "15:00:36"))
            << QStringList{"14-14.96 p0 pb0 ue:- zl:MZ1/0.96 of:OF1 bem:-", "14.96-15.01 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"}
            << -1;
        QTest::newRow("installation ending 0.05 after the overtime limit")
            << Report(montage).to(at(0, "15:03"))
            << QStringList{"14-15 p0 pb0 ue:- zl:MZ1/1 of:OF1 bem:-", "15-15.05 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"} << -1;
        QTest::newRow("installation ending 0.06 after the overtime limit")
            << Report(montage).to(at(0, "15:03:36"))
            << QStringList{"14-15 p0 pb0 ue:- zl:MZ1/1 of:OF1 bem:-", "15-15.01 p0 pb0 ue:UE1 zl:MZ1/0.01 of:OF1 bem:-",
                           "15.01-15.06 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"}
            << -1;
        QTest::newRow("installation on two orders, the first ending 0.03 after the overtime limit")
            << Report(montage).from(at(0, "13:00")).to(at(0, "17:00")).auf({"OF1:2.03", "OF2:1.97"})
            << QStringList{"13-14.98 p0 pb0 ue:- zl:MZ1/1.98 of:OF1 bem:-", "14.98-15.03 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-",
                           "15.03-16.95 p0 pb0 ue:UE1 zl:MZ1/1.92 of:OF2 bem:-",
                           "16.95-17 p0 pb0 ue:- zl:WEG/1 of:OF2 bem:-"}
            << -1;

        // The break of a row is the break of the row as written, not of the piece before the
        // travel row was cut off it; what the work rows cannot take lies in the travel row.
        QTest::newRow("installation inside the break window")
            << Report(montage).from(at(0, "12:05:24")).to(at(0, "12:31:12"))
            << QStringList{"12.09-12.47 p0.38 pb0 ue:- zl:MZ1/0 of:OF1 bem:-", "12.47-12.52 p0.03 pb0 ue:- zl:WEG/1 of:OF1 bem:-"}
            << -1;
        QTest::newRow("installation across the break window, the travel row at its end")
            << Report(montage).from(at(0, "11:00")).to(at(0, "12:30"))
            << QStringList{"11-12.45 p0.5 pb0 ue:- zl:MZ1/0.95 of:OF1 bem:-", "12.45-12.5 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"}
            << -1;

        // The parts over several orders end at the report time, in proportion to the open hours.
        const Report kurz = Report().to(at(0, "09:00:36"));
        QTest::newRow("2 orders, equal")
            << Report(kurz).auf({"OF1:0", "OF2:0"})
            << QStringList{"8-8.5 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.5-9.01 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"} << -1;
        QTest::newRow("2 orders, 3:1")
            << Report(kurz).auf({"OF1:3", "OF2:1"})
            << QStringList{"8-8.76 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.76-9.01 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"} << -1;
        QTest::newRow("2 orders, the first without open hours")
            << Report(kurz).auf({"OF1:0", "OF2:1"}) << QStringList{"8-9.01 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"} << -1;
        QTest::newRow("3 orders, equal")
            << Report(kurz).auf({"OF1:1", "OF2:1", "OF3:1"})
            << QStringList{"8-8.34 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.34-8.67 p0 pb0 ue:- zl:.../0 of:OF2 bem:-",
                           "8.67-9.01 p0 pb0 ue:- zl:.../0 of:OF3 bem:-"}
            << -1;
        QTest::newRow("3 orders, 1:1:2")
            << Report(kurz).auf({"OF1:1", "OF2:1", "OF3:2"})
            << QStringList{"8-8.25 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.25-8.5 p0 pb0 ue:- zl:.../0 of:OF2 bem:-",
                           "8.5-9.01 p0 pb0 ue:- zl:.../0 of:OF3 bem:-"}
            << -1;
        QTest::newRow("4 orders, equal")
            << Report(kurz).auf({"OF1:1", "OF2:1", "OF3:1", "OF4:1"})
            << QStringList{"8-8.25 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.25-8.5 p0 pb0 ue:- zl:.../0 of:OF2 bem:-",
                           "8.5-8.76 p0 pb0 ue:- zl:.../0 of:OF3 bem:-", "8.76-9.01 p0 pb0 ue:- zl:.../0 of:OF4 bem:-"}
            << -1;
        QTest::newRow("4 orders, 1:2:3:4")
            << Report(kurz).auf({"OF1:1", "OF2:2", "OF3:3", "OF4:4"})
            << QStringList{"8-8.1 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.1-8.3 p0 pb0 ue:- zl:.../0 of:OF2 bem:-",
                           "8.3-8.61 p0 pb0 ue:- zl:.../0 of:OF3 bem:-", "8.61-9.01 p0 pb0 ue:- zl:.../0 of:OF4 bem:-"}
            << -1;

        // An entered break is booked once, spread over the parts like the period.
        QTest::newRow("90 minutes over parts of 1 and 3 hours")
            << Report().to(at(0, "12:00")).auf({"OF1:1", "OF2:3"}).pausen(90)
            << QStringList{"8-9 p0.375 pb0 ue:- zl:.../0 of:OF1 bem:-", "9-12 p1.125 pb0 ue:- zl:.../0 of:OF2 bem:-"}
            << 90;
        QTest::newRow("30 minutes, the first order without open hours")
            << Report().to(at(0, "10:00")).auf({"OF1:0", "OF2:1"}).pausen(30)
            << QStringList{"8-10 p0.5 pb0 ue:- zl:.../0 of:OF2 bem:-"} << 30;
        QTest::newRow("installation on two orders, a break as long as the period")
            << Report(montage).to(at(0, "15:00")).auf({"OF1:1", "OF2:1"}).pausen(60)
            << QStringList{"14-14.45 p0.45 pb0 ue:- zl:MZ1/0 of:OF1 bem:-", "14.45-14.5 p0.05 pb0 ue:- zl:WEG/1 of:OF1 bem:-",
                           "14.5-14.95 p0.45 pb0 ue:- zl:MZ1/0 of:OF2 bem:-", "14.95-15 p0.05 pb0 ue:- zl:WEG/1 of:OF2 bem:-"}
            << 60;
        QTest::newRow("45 minutes over two parts of a half hour: cut to the period")
            << Report().to(at(0, "08:30")).auf({"OF1:1", "OF2:1"}).pausen(45)
            << QStringList{"8-8.25 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.25-8.5 p0.25 pb0 ue:- zl:.../0 of:OF2 bem:-"}
            << 30;

        // Night shifts are rounded against the shift in its shifted frame, as a day shift is.
        const Report nacht = Report().mit("5").nacht().arbEnde().to(at(1, "06:05"));
        QTest::newRow("night shift, 5 minutes early and late: pulled to the shift")
            << Report(nacht).arbStart(at(0, "21:55")).from(at(0, "21:55"))
            << QStringList{"10-18 p0.5 pb0 ue:200 zl:.../0 of:OF1 bem:-"} << -1;
        QTest::newRow("night shift, 15 minutes early: kept")
            << Report(nacht).arbStart(at(0, "21:45")).from(at(0, "21:45"))
            << QStringList{"9.75-10 p0 pb0 ue:200 zl:.../0 of:OF1 bem:-", "10-18 p0.5 pb0 ue:200 zl:.../0 of:OF1 bem:-"}
            << -1;
    }
    void report()
    {
        QFETCH(Report, r);
        QFETCH(QStringList, rows);
        QFETCH(int, pausenDauer);
        TestDatabase db;
        arrange(db);
        for (const QString &a : r.m_auf) {
            db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values (?, ?, 'K1', ?, 0)",
                    {a.section(u':', 0, 0), r.m_tat, a.section(u':', 1).toDouble()});
        }

        int dauer = 0;
        QCOMPARE(book(db, r, r.m_tatStart, r.m_scan, r.m_pausen, dauer), QStringList());
        QCOMPARE(bookings(db), rows);
        QCOMPARE(dauer, pausenDauer);

        // The next report of the day, an hour later, starts where this one ended.
        QCOMPARE(book(db, r, r.m_scan, r.m_scan + 1.0 / 24, -1, dauer), QStringList());
        QVERIFY(bookings(db).size() > rows.size());
    }
};

QTEST_MAIN(TestReportRows)
#include "tst_report_rows.moc"
