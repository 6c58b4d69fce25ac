// The breaks of whole reports, worked out by hand: next to the travel row of installation work,
// worked through over several orders, and entered over a paid break window. The breaks booked
// for a report add up to the entered break, or to the scheduled breaks of its period.

#include "BookingFixture.h"
#include "booking/Recording.h"
#include "booking/DM.h"

#include <QTest>

using namespace BookingFixture;

namespace {

// Employee 7 works shift F on Mondays: 6 to 18, all of it normal time, a paid break from 09:00
// to 09:15 and an unpaid one from 12:00 to 12:30. M1T is installation work with the travel
// allowance WEG in pieces, P1 plain work on an order; the orders OF1 and OF2 carry the
// installation allowance MZ1 in hours.
void arrange(TestDatabase &db)
{
    addEmployee(db, "7");
    addPlan(db, "7", DateTime::fromQDate(QDate(2026, 1, 1)), "F");
    addShift(db, "F", 1, 6, 18, 6, 18, "UE1", {{9, 9.25, true}, {12, 12.5, false}});
    addActivity(db, "P1", "P");
    addActivity(db, "M1T", "P", true, "WEG");
    addAllowance(db, "WEG", "STK");
    addAllowance(db, "MZ1", "STD");
    addOrder(db, "OF1", "A1", "MZ1");
    addOrder(db, "OF2", "A2", "MZ1");
}

struct Report
{
    Report &tat(const QString &v) { m_tat = v; return *this; }
    Report &from(const char *v) { m_von = at(0, v); return *this; }
    Report &to(const char *v) { m_bis = at(0, v); return *this; }
    Report &zweiAuftraege() { m_auf << QStringLiteral("OF2"); return *this; }
    Report &pausen(int v) { m_pausen = v; return *this; }
    Report &keinePause() { m_keinePause = true; return *this; }

    QString m_tat = QStringLiteral("P1");
    TDateTime m_von = 0;
    TDateTime m_bis = 0;
    QStringList m_auf{QStringLiteral("OF1")};
    int m_pausen = -1;
    bool m_keinePause = false;
};

} // namespace

Q_DECLARE_METATYPE(Report)

class TestBreakRows : public QObject
{
    Q_OBJECT

private slots:
    void report_data()
    {
        QTest::addColumn<Report>("r");
        QTest::addColumn<QStringList>("rows");

        const Report montage = Report().tat("M1T");
        QTest::newRow("60 minutes entered over installation of an hour: 3 minutes on the travel row")
            << Report(montage).from("14:00").to("15:00").pausen(60)
            << QStringList{"14-14.95 p0.95 pb0 ue:- zl:MZ1/0 of:OF1 bem:-", "14.95-15 p0.05 pb0 ue:- zl:WEG/1 of:OF1 bem:-"};
        QTest::newRow("20 minutes entered over installation of 20 minutes, cut to 19")
            << Report(montage).from("14:00").to("14:20").pausen(20)
            << QStringList{"14-14.28 p0.28 pb0 ue:- zl:MZ1/0 of:OF1 bem:-",
                           "14.28-14.33 p0.036667 pb0 ue:- zl:WEG/1 of:OF1 bem:-"};
        QTest::newRow("installation inside the unpaid window")
            << Report(montage).from("12:10").to("12:20")
            << QStringList{"12.17-12.28 p0.11 pb0 ue:- zl:MZ1/0 of:OF1 bem:-",
                           "12.28-12.33 p0.05 pb0 ue:- zl:WEG/1 of:OF1 bem:-"};
        QTest::newRow("installation inside the paid window")
            << Report(montage).from("09:00").to("09:15")
            << QStringList{"9-9.2 p0 pb0.2 ue:- zl:MZ1/0.2 of:OF1 bem:-", "9.2-9.25 p0 pb0.05 ue:- zl:WEG/1 of:OF1 bem:-"};

        QTest::newRow("worked through over two orders: the later window skipped for the whole period")
            << Report().from("08:00").to("13:00").zweiAuftraege().keinePause()
            << QStringList{"8-10.5 p0 pb0.25 ue:- zl:.../0 of:OF1 bem:-", "10.5-13 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"};
        QTest::newRow("worked through over two orders that reach only the first window")
            << Report().from("08:00").to("11:00").zweiAuftraege().keinePause()
            << QStringList{"8-9.5 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "9.5-11 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"};

        QTest::newRow("scheduled breaks over the paid window")
            << Report().from("08:00").to("09:15") << QStringList{"8-9.25 p0 pb0.25 ue:- zl:.../0 of:OF1 bem:-"};
        QTest::newRow("75 minutes entered over the paid window: booked in full")
            << Report().from("08:00").to("09:15").pausen(75)
            << QStringList{"8-9.25 p1.25 pb0 ue:- zl:.../0 of:OF1 bem:-"};
        QTest::newRow("75 minutes entered over the paid window, two orders")
            << Report().from("08:00").to("09:15").pausen(75).zweiAuftraege()
            << QStringList{"8-8.62 p0.62 pb0 ue:- zl:.../0 of:OF1 bem:-", "8.62-9.25 p0.63 pb0 ue:- zl:.../0 of:OF2 bem:-"};
    }
    void report()
    {
        QFETCH(Report, r);
        QFETCH(QStringList, rows);
        TestDatabase db;
        arrange(db);
        db.exec("update MITARBEI set MITATSTART = ?, MIARBSTART = ? where MINUMM = '7'",
                {DateTime::toQDateTime(r.m_von), DateTime::toQDateTime(at(0, "06:00"))});
        for (const QString &of : r.m_auf) {
            db.exec("insert into AUFSSTD (ASOFNUMM, ASRMTAT, ASKONUMM, ASSOLLSTD, ASISTSTD) values (?, ?, 'K1', 10, 0)",
                    {of, r.m_tat});
        }
        TDM dm;
        db.configure(dm.IBCConnection);
        dm.IBCConnection.open();
        dm.OpenAllTables();
        TRecordingFields fields;
        RecordingView view;
        TRecorder recorder(dm, fields, view);
        fields.mit = QStringLiteral("7");
        fields.tat = r.m_tat;
        fields.MiTatStart = r.m_von;
        fields.ScanZeit = r.m_bis;
        for (const QString &of : r.m_auf) {
            TAuftrag a;
            a.OfNumm = of;
            fields.auf << a;
        }
        fields.PausenDauer = r.m_pausen;

        QCOMPARE(recorder.Report(false, r.m_keinePause), TRecorder::Booked);
        QCOMPARE(view.messages, QStringList());
        QCOMPARE(bookings(db), rows);
    }
};

QTEST_GUILESS_MAIN(TestBreakRows)
#include "tst_break_rows.moc"
