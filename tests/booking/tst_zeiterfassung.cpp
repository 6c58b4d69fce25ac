/*
 * Tests TZeiterfassung against a fresh test database per test, each seeded with the same master
 * data by arrange. Before any other call a test sets the employee and the date, and those setters
 * run the shift lookup that the other methods read. The lookup, break sums, the limits between
 * normal time and overtime, and start/end rounding are each checked in isolation. Insert is
 * checked by how one call splits a period into rows at the overtime limits, spreads breaks and
 * allowances over them and refuses overlaps. Expected rows are the text lines of the fixture's
 * bookings(), compared as whole lists.
 */
#include "BookingFixture.h"
#include "booking/Hours.h"
#include "booking/Zeiterfassung.h"
#include "common/ZmkError.h"

#include <QTest>

using namespace BookingFixture;

namespace {

// One day after montag(). Shifts F and X define weekday 2, so the Tuesday windows and the shift-X
// lookup are reached through this date.
TDateTime dienstag()
{
    return montag() + 1;
}

// Master data shared by every test. Employees and their shifts:
//   7  shift F: overtime before 7 and from 15 ("UE1"); Monday breaks 9-9.25 and 12-12.5, both unpaid;
//      Tuesday: a window at midnight (no window), 3-3.5 unpaid as window 2, 4-4.25 paid as window 4
//   8  shift S: Monday breaks 6.5-6.75 unpaid, 12-12.5 unpaid, 15.5-15.75 paid ("UE2")
//   9  shift X, defined for Tuesday only
//   10 shift F, but only from April on
void arrange(TestDatabase &db)
{
    for (const char *mi : {"7", "8", "9", "10"})
        addEmployee(db, QString::fromLatin1(mi));
    const TDateTime januar = DateTime::fromQDate(QDate(2026, 1, 1));
    addPlan(db, "7", januar, "F");
    addPlan(db, "8", januar, "S");
    addPlan(db, "9", januar, "X");
    // Employee 10's plan begins only in April, so every Monday lookup for this employee ends with
    // error 1 and no shift. The nextbreak test relies on this for its all-overtime case.
    addPlan(db, "10", DateTime::fromQDate(QDate(2026, 4, 1)), "F");
    addShift(db, "F", 1, 7, 16, 7, 15, "UE1", {{9, 9.25, false}, {12, 12.5, false}});
    // The empty entry keeps window 3 unused, so the paid break stays window 4, the highest window.
    // Skipping the highest window when working through therefore drops exactly this paid 0.25
    // hours.
    addShift(db, "F", 2, 7, 16, 7, 15, "UE1", {{0, 0.5, false}, {3, 3.5, false}, {}, {4, 4.25, true}});
    // Shift S has an unpaid window before normal time starts at 7, one inside normal time, and a
    // paid one after normal time ends at 15. This puts a window in each of the three pieces that
    // Insert cuts at 7 and 15.
    addShift(db, "S", 1, 7, 16, 7, 15, "UE2", {{6.5, 6.75, false}, {12, 12.5, false}, {15.5, 15.75, true}});
    // Shift X has no Monday definition, so employee 9 gets error 2 on Monday while the shift name
    // X is still reported.
    addShift(db, "X", 2, 7, 16, 7, 15, "UE1", {});

    addActivity(db, "P1", "P");
    addActivity(db, "R1", "R");
    addActivity(db, "O1", "O");
    addActivity(db, "I1", "I");
    addActivity(db, "ZS", "I", false, "ZST");
    addActivity(db, "ZK", "I", false, "ZSK");
    addActivity(db, "ZX", "I", false, "ZXX");
    // The installation flag with a travel code makes Insert cut a travel row off the end of the
    // period. WEG counts pieces, WST hours, and '...' produces no travel row at all.
    addActivity(db, "M1T", "P", true, "WEG");
    addActivity(db, "M2T", "P", true, "WST");
    addActivity(db, "M0T", "P", true, "...");
    // The units decide how Insert shares a quantity over rows: STD and % are split by hours, while
    // STK and any other unit, including a code with no allowance row such as QQ, stay on the first
    // row.
    addAllowance(db, "ZST", "STD");
    addAllowance(db, "ZPR", "%");
    addAllowance(db, "ZSK", "STK");
    addAllowance(db, "ZXX", "XXX");
    addAllowance(db, "WEG", "STK");
    addAllowance(db, "WST", "STD");
    addAllowance(db, "MZ1", "STD");
    addAllowance(db, "M1", "STK");
    // A stray order with an empty order number, stored before the others.
    addOrder(db, "OF0", "", "ZSK");
    // OF1 carries the installation allowance MZ1 in hours. OF2 carries '...', which the tests
    // treat as no allowance.
    addOrder(db, "OF1", "A1", "MZ1");
    addOrder(db, "OF2", "A2", "...");
}

// One call of Insert; every argument has the value of a plain new booking unless a row sets it.
struct InsertCase
{
    // Each setter returns *this so that a data row can chain only the arguments it changes onto a
    // default InsertCase.
    InsertCase &mi(const QString &v)
    {
        m_mi = v;
        return *this;
    }
    InsertCase &tat(const QString &v)
    {
        m_tat = v;
        return *this;
    }
    InsertCase &of(const QString &v)
    {
        m_of = v;
        return *this;
    }
    InsertCase &an(const QString &v)
    {
        m_an = v;
        return *this;
    }
    InsertCase &anf(double v)
    {
        m_anf = v;
        return *this;
    }
    InsertCase &ende(double v)
    {
        m_ende = v;
        return *this;
    }
    InsertCase &gesPau(double v)
    {
        m_gesPau = v;
        return *this;
    }
    InsertCase &gesPauBez(double v)
    {
        m_gesPauBez = v;
        return *this;
    }
    InsertCase &ue(const QString &v)
    {
        m_ue = v;
        return *this;
    }
    InsertCase &zuKz(const QString &v)
    {
        m_zuKz = v;
        return *this;
    }
    InsertCase &zuMe(double v)
    {
        m_zuMe = v;
        return *this;
    }
    InsertCase &stueck(int v)
    {
        m_stueck = v;
        return *this;
    }
    InsertCase &edit(double v)
    {
        m_edit = v;
        return *this;
    }
    InsertCase &memo(const QString &v)
    {
        m_memo = v;
        return *this;
    }
    InsertCase &extraWeg(bool v)
    {
        m_extraWeg = v;
        return *this;
    }

    QString m_mi = QStringLiteral("7");
    QString m_tat = QStringLiteral("P1");
    QString m_of = QStringLiteral("OF1");
    QString m_an;
    double m_anf = 0;
    double m_ende = 0;
    double m_gesPau = 0;
    double m_gesPauBez = 0;
    QString m_ue;
    // '...' is the code the expected rows show when no allowance applies, as in "zl:.../0".
    QString m_zuKz = QStringLiteral("...");
    double m_zuMe = 0;
    int m_stueck = 0;
    // -1 books a new period. Any other value names the start hour of an existing booking on the
    // same day that Insert replaces.
    double m_edit = -1;
    QString m_memo;
    // Allows the separate travel row. The "travel row not permitted" case turns it off and gets
    // one undivided row.
    bool m_extraWeg = true;
};

} // namespace

// Needed so InsertCase can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(InsertCase)

class TestZeiterfassung : public QObject
{
    Q_OBJECT

private slots:
    // Error 0 means a shift was found. Error 1 means no plan covers the date, either because it
    // lies before the first entry or because the employee is unknown. Error 2 means the planned
    // shift has no definition for the weekday. ueNach is 15, the end of normal time, only when a
    // definition was found.
    void shiftLookup_data()
    {
        QTest::addColumn<QString>("mi");
        QTest::addColumn<double>("datum");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("schicht");
        QTest::addColumn<double>("ueNach");
        QTest::newRow("found") << "7" << montag() << 0 << "F" << 15.0;
        QTest::newRow("before the first plan entry") << "10" << montag() << 1 << "" << 0.0;
        QTest::newRow("no definition for the weekday") << "9" << montag() << 2 << "X" << 0.0;
        QTest::newRow("defined weekday of the same shift") << "9" << dienstag() << 0 << "X" << 15.0;
        QTest::newRow("unknown employee") << "99" << montag() << 1 << "" << 0.0;
    }
    // Setting the employee and then the date triggers the lookup. Error, Schicht and
    // Schichtdefinition are read straight after, with no other call in between.
    void shiftLookup()
    {
        QFETCH(QString, mi);
        QFETCH(double, datum);
        QFETCH(int, error);
        QFETCH(QString, schicht);
        QFETCH(double, ueNach);
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter(mi);
        ze.setDatum(DateTime::datePart(datum));
        QCOMPARE(ze.Error(), error);
        QCOMPARE(ze.Schicht(), schicht);
        QCOMPARE(ze.Schichtdefinition().ueNach, ueNach);
        if (error != 0) {
            // Insert refuses with the lookup's result and writes nothing.
            QCOMPARE(ze.Insert({.TaNumm = "P1", .OfNumm = "OF1", .Anf = 8, .Ende = 9, .ZuKz = "...",
                                .OptionExtraWegzulage = true}),
                     error);
            QCOMPARE(bookings(db), QStringList());
        }
    }

    // Employee 10 first leaves error 1 behind. The steps below show that changing the employee
    // while the date is 0 clears the shift but not the error, and that only setting a real date
    // again runs a full lookup.
    void employeeBeforeDateKeepsLookupResult()
    {
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter("10");
        ze.setDatum(DateTime::datePart(montag()));
        QCOMPARE(ze.Error(), 1);
        // A lookup while the date is not set only clears the shift; the last result stays.
        ze.setDatum(0);
        ze.setMitarbeiter("7");
        QCOMPARE(ze.Schicht(), QString());
        QCOMPARE(ze.Error(), 1);
        // With both employee 7 and the Monday set, the lookup succeeds and replaces the old error
        // 1 with 0.
        ze.setDatum(DateTime::datePart(montag()));
        QCOMPARE(ze.Error(), 0);
        QCOMPARE(ze.Schicht(), QString("F"));
    }

    // Monday windows are 9-9.25 and 12-12.5, both unpaid. For "starts inside a window", 9.1 to 11
    // overlaps the first window by 9.25 - 9.1 = 0.15. For "ends inside", 11 to 12.2 overlaps the
    // second by 0.2. The whole day takes 0.25 + 0.5 = 0.75. On Tuesday, 2 to 5 gets 0.5 unpaid
    // from 3-3.5 and 0.25 paid from 4-4.25.
    void calcSumPausen_data()
    {
        QTest::addColumn<double>("datum");
        QTest::addColumn<double>("von");
        QTest::addColumn<double>("bis");
        QTest::addColumn<bool>("keinePause");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("pb");
        const double mo = montag();
        const double di = dienstag();
        QTest::newRow("whole day") << mo << 6.0 << 16.0 << false << 0.75 << 0.0;
        QTest::newRow("ends where a window begins") << mo << 6.0 << 9.0 << false << 0.0 << 0.0;
        QTest::newRow("starts where a window ends") << mo << 9.25 << 12.0 << false << 0.0 << 0.0;
        QTest::newRow("starts inside a window") << mo << 9.1 << 11.0 << false << 0.15 << 0.0;
        QTest::newRow("ends inside a window") << mo << 11.0 << 12.2 << false << 0.2 << 0.0;
        QTest::newRow("inside a window") << mo << 12.1 << 12.3 << false << 0.2 << 0.0;
        QTest::newRow("paid and unpaid apart") << di << 2.0 << 5.0 << false << 0.5 << 0.25;
        // The window from 0 to 0.5 adds nothing even though the period covers it, so a window
        // starting at midnight counts as no window.
        QTest::newRow("window at midnight is none") << di << 0.0 << 1.0 << false << 0.0 << 0.0;
        QTest::newRow("worked through: highest window skipped") << mo << 6.0 << 16.0 << true << 0.25 << 0.0;
        QTest::newRow("worked through: paid window 4 skipped") << di << 2.0 << 5.0 << true << 0.5 << 0.0;
        // With keinePause set, only the highest window the period overlaps is dropped. From 8 to
        // 10 that is window 1, so its 0.25 is lost and the sum is 0.
        QTest::newRow("worked through: only window 1 reached") << mo << 8.0 << 10.0 << true << 0.0 << 0.0;
        // The period only touches both Monday windows at their edges, overlaps neither, and so has
        // no window to skip.
        QTest::newRow("worked through: touching skips nothing") << mo << 9.25 << 12.0 << true << 0.0 << 0.0;
    }
    void calcSumPausen()
    {
        QFETCH(double, datum);
        QFETCH(double, von);
        QFETCH(double, bis);
        QFETCH(bool, keinePause);
        QFETCH(double, p);
        QFETCH(double, pb);
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter("7");
        ze.setDatum(DateTime::datePart(datum));
        // The outputs start at -1 so that a path that leaves them unwritten fails the comparison.
        double gotP = -1;
        double gotPb = -1;
        ze.CalcSumPausen(von, bis, gotP, gotPb, keinePause);
        QVERIFY2(Hours::same(gotP, p), qPrintable(QString::number(gotP)));
        QVERIFY2(Hours::same(gotPb, pb), qPrintable(QString::number(gotPb)));
    }

    // Nextbreak returns the next limit after von, plus '1' for overtime or 'N' for normal time at
    // von. For shift F the limits are 7, 15 and the end of the day at 24. A von equal to a limit
    // already counts as the period after that limit.
    void nextbreak_data()
    {
        QTest::addColumn<QString>("mi");
        QTest::addColumn<double>("von");
        QTest::addColumn<double>("grenze");
        QTest::addColumn<QString>("art");
        QTest::newRow("before the overtime limit") << "7" << 6.99 << 7.0 << "1";
        QTest::newRow("at the start of normal time") << "7" << 7.0 << 15.0 << "N";
        QTest::newRow("just before the end of normal time") << "7" << 14.99 << 15.0 << "N";
        QTest::newRow("at the end of normal time") << "7" << 15.0 << 24.0 << "1";
        QTest::newRow("late evening") << "7" << 23.5 << 24.0 << "1";
        // Without a shift there are no limits inside the day, so the whole day up to 24 is
        // overtime.
        QTest::newRow("no shift: everything is overtime") << "10" << 0.0 << 24.0 << "1";
    }
    void nextbreak()
    {
        QFETCH(QString, mi);
        QFETCH(double, von);
        QFETCH(double, grenze);
        QFETCH(QString, art);
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter(mi);
        ze.setDatum(DateTime::datePart(montag()));
        QChar gotArt;
        QCOMPARE(ze.Nextbreak(von, gotArt), grenze);
        QCOMPARE(QString(gotArt), art);
    }

    // BDEIMMERRUNDEN = 1 selects grid mode. In that mode the two other settings are grid widths in
    // minutes: a start is rounded up and an end down. For example, on a 15-minute grid 7.10 rises
    // to 7.25 and 16.40 falls to 16.25. Any other mode treats them as tolerances against shift F,
    // 7 to 16.
    void runden_data()
    {
        QTest::addColumn<QString>("immer");
        QTest::addColumn<QString>("anfAuf");
        QTest::addColumn<QString>("endeAb");
        QTest::addColumn<double>("anfang");
        QTest::addColumn<double>("ende");
        QTest::addColumn<bool>("beginn");
        QTest::addColumn<bool>("arbEnde");
        QTest::addColumn<double>("neuAnfang");
        QTest::addColumn<double>("neuEnde");
        // Ten minutes in hours, so clock times on a 10-minute grid can be written exactly, such as
        // 7 + m10 for 07:10.
        const double m10 = 10.0 / 60;
        // Grid mode: starts up, ends down.
        QTest::newRow("grid 15: up and down") << "1" << "15" << "15" << 7.10 << 16.40 << true << true << 7.25 << 16.25;
        QTest::newRow("grid 15: on the grid") << "1" << "15" << "15" << 7.25 << 16.25 << true << true << 7.25 << 16.25;
        QTest::newRow("grid 15: flags off") << "1" << "15" << "15" << 7.10 << 16.40 << false << false << 7.10 << 16.40;
        QTest::newRow("grid 10: clock times on the grid stay")
            << "1" << "10" << "10" << 7 + m10 << 16 + 5 * m10 << true << true << 7 + m10 << 16 + 5 * m10;
        // One second past 07:10 rounds up to 07:20, and one second before 16:50 rounds down to
        // 16:40.
        QTest::newRow("grid 10: a second past the grid")
            << "1" << "10" << "10" << 7 + m10 + 1 / 3600.0 << 16 + 5 * m10 - 1 / 3600.0 << true << true << 7 + 2 * m10
            << 16 + 4 * m10;
        // 5e-11 hours lies far below a millisecond, so these values count as on the grid and stay
        // put.
        QTest::newRow("grid 15: times a hair off the grid stay")
            << "1" << "15" << "15" << 7.25 + 5e-11 << 16.25 - 5e-11 << true << true << 7.25 << 16.25;
        // The scan clock counts milliseconds: one of them off a coarse grid is a whole step.
        QTest::newRow("grid 30: a millisecond past the grid")
            << "1" << "30" << "30" << 8 + 1 / 3600000.0 << 9 - 1 / 3600000.0 << true << true << 8.5 << 8.5;
        // On a 60-minute grid the start rounds up to 9 and the end down to 8, so the rounded start
        // lies after the rounded end. With a 30-minute grid both land on 8.5.
        QTest::newRow("grid 60: a millisecond past the grid")
            << "1" << "60" << "60" << 8 + 1 / 3600000.0 << 9 - 1 / 3600000.0 << true << true << 9.0 << 8.0;
        // A grid width of 0 turns rounding off for that side only, while the other side still uses
        // its 15-minute grid.
        QTest::newRow("grid 0 at the start: start unchanged")
            << "1" << "0" << "15" << 7.10 << 16.40 << true << true << 7.10 << 16.25;
        QTest::newRow("grid 0 at the end: end unchanged")
            << "1" << "15" << "0" << 7.10 << 16.40 << true << true << 7.25 << 16.40;
        // Tolerance mode against the shift 7.0 to 16.0.
        QTest::newRow("tolerance 10: early start pulled") << "0" << "10" << "10" << 6.90 << 15.0 << true << true << 7.0 << 15.0;
        // 6.80 is 12 minutes before the shift start at 7, which is outside the 10-minute
        // tolerance, so the start is kept. The row before it, 6.90, is 6 minutes early and is
        // pulled to 7.
        QTest::newRow("tolerance 10: too early") << "0" << "10" << "10" << 6.80 << 15.0 << true << true << 6.80 << 15.0;
        // Exactly 10 minutes early is kept, and a second less is pulled. The tolerance therefore
        // applies only to differences strictly below it.
        QTest::newRow("tolerance 10: exactly 10 minutes early")
            << "0" << "10" << "10" << 7 - m10 << 15.0 << true << true << 7 - m10 << 15.0;
        QTest::newRow("tolerance 10: a second less than 10 minutes early")
            << "0" << "10" << "10" << 7 - m10 + 1 / 3600.0 << 15.0 << true << true << 7.0 << 15.0;
        // Only early starts are pulled. A start after the shift start stays as booked.
        QTest::newRow("tolerance 10: late start stays") << "0" << "10" << "10" << 7.10 << 15.0 << true << true << 7.10 << 15.0;
        // 16.10 is 6 minutes after the shift end at 16, so it is pulled back to 16. 16.20 is 12
        // minutes late and stays.
        QTest::newRow("tolerance 10: late end pulled") << "0" << "10" << "10" << 8.0 << 16.10 << true << true << 8.0 << 16.0;
        QTest::newRow("tolerance 10: too late") << "0" << "10" << "10" << 8.0 << 16.20 << true << true << 8.0 << 16.20;
        QTest::newRow("tolerance 10: exactly 10 minutes late")
            << "0" << "10" << "10" << 8.0 << 16 + m10 << true << true << 8.0 << 16 + m10;
        QTest::newRow("tolerance 10: flags off") << "0" << "10" << "10" << 6.90 << 16.10 << false << false << 6.90 << 16.10;
        QTest::newRow("tolerance 0") << "0" << "0" << "0" << 6.95 << 16.05 << true << true << 6.95 << 16.05;
        // Without any settings, IsImmerRunden is false and both tolerances act as 0, so nothing
        // moves.
        QTest::newRow("no settings: tolerance 0") << "" << "" << "" << 6.95 << 16.05 << true << true << 6.95 << 16.05;
    }
    void runden()
    {
        QFETCH(QString, immer);
        QFETCH(QString, anfAuf);
        QFETCH(QString, endeAb);
        QFETCH(double, anfang);
        QFETCH(double, ende);
        QFETCH(bool, beginn);
        QFETCH(bool, arbEnde);
        QFETCH(double, neuAnfang);
        QFETCH(double, neuEnde);
        TestDatabase db;
        arrange(db);
        // The settings are written only when the row names a mode, so the "no settings" row tests
        // the defaults.
        if (!immer.isEmpty()) {
            setSetting(db, "BDEIMMERRUNDEN", immer);
            setSetting(db, "BDETOLANFA", anfAuf);
            setSetting(db, "BDETOLENDE", endeAb);
        }
        TZeiterfassung ze(db.connection());
        // Only the value "1" switches grid mode on; "0" and a missing setting both give tolerance
        // mode.
        QCOMPARE(ze.IsImmerRunden(), immer == "1");
        ze.setMitarbeiter("7");
        ze.setDatum(DateTime::datePart(montag()));
        // Runden changes anfang and ende in place. beginn and arbEnde say whether the start and
        // the end may be rounded at all.
        ze.Runden(anfang, ende, beginn, arbEnde);
        QVERIFY2(Hours::same(anfang, neuAnfang), qPrintable(QString::number(anfang, 'g', 17)));
        QVERIFY2(Hours::same(ende, neuEnde), qPrintable(QString::number(ende, 'g', 17)));
        // Guards against division by a grid width of 0 producing inf or NaN.
        QVERIFY(std::isfinite(anfang) && std::isfinite(ende));
    }

    // Shift F has limits at 7 and 15, so the period 6 to 16 splits into 6-7 and 15-16 as overtime
    // with code UE1, and 7-15 as normal time without a code. The existing column seeds bookings of
    // employee 7, or of the case's employee, on montag before Insert runs.
    void insert_data()
    {
        QTest::addColumn<InsertCase>("c");
        QTest::addColumn<QStringList>("existing"); // "von-bis" of bookings of the employee on the date
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows");
        const QStringList none;
        const QString exist810 = QStringLiteral("8-10");

        // The worked example: overtime limits 7 and 15, unpaid breaks 9-9.25 and 12-12.5.
        QTest::newRow("worked example, break 0.75") << InsertCase().anf(6).ende(16).gesPau(0.75) << none << 0 << ""
            << QStringList{"6-7 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:-", "7-15 p0.75 pb0 ue:- zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:-"};
        // The Monday windows in 7-15 hold only 0.25 + 0.5 = 0.75, so the remaining 0.25 of the 1.0
        // break goes to the earliest piece, 6-7.
        QTest::newRow("worked example, break 1.0: surplus in the first piece")
            << InsertCase().anf(6).ende(16).gesPau(1.0) << none << 0 << ""
            << QStringList{"6-7 p0.25 pb0 ue:UE1 zl:.../0 of:OF1 bem:-", "7-15 p0.75 pb0 ue:- zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:-"};
        QTest::newRow("inside normal time: one row") << InsertCase().anf(8).ende(11).gesPau(0.25) << none << 0 << ""
            << QStringList{"8-11 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-"};
        QTest::newRow("overtime code given: on every row")
            << InsertCase().anf(6).ende(16).gesPau(0.75).ue("200") << none << 0 << ""
            << QStringList{"6-7 p0 pb0 ue:200 zl:.../0 of:OF1 bem:-", "7-15 p0.75 pb0 ue:200 zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0 ue:200 zl:.../0 of:OF1 bem:-"};
        QTest::newRow("remark on the first row only")
            << InsertCase().anf(6).ende(16).gesPau(0.75).memo(QStringLiteral("Prüfung Ölwanne")) << none << 0 << ""
            << QStringList{"6-7 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:Prüfung Ölwanne",
                           "7-15 p0.75 pb0 ue:- zl:.../0 of:OF1 bem:-", "15-16 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:-"};

        // Shift S: unpaid 6.5-6.75 before normal time, unpaid 12-12.5, paid 15.5-15.75 after it.
        QTest::newRow("smaller break used up in time order")
            << InsertCase().mi("8").anf(6).ende(16).gesPau(0.5).gesPauBez(0.25) << none << 0 << ""
            << QStringList{"6-7 p0.25 pb0 ue:UE2 zl:.../0 of:OF1 bem:-", "7-15 p0.25 pb0 ue:- zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0.25 ue:UE2 zl:.../0 of:OF1 bem:-"};
        // The unpaid windows hold 0.25 + 0.5 = 0.75 of the 1.25, and the surplus 0.5 goes to 6-7,
        // which gives 0.25 + 0.5 = 0.75 there. The paid window holds 0.25 of the 0.5 in 15-16, and
        // the rest lands in 6-7 as well.
        QTest::newRow("larger breaks: surplus in the earliest piece")
            << InsertCase().mi("8").anf(6).ende(16).gesPau(1.25).gesPauBez(0.5) << none << 0 << ""
            << QStringList{"6-7 p0.75 pb0.25 ue:UE2 zl:.../0 of:OF1 bem:-", "7-15 p0.5 pb0 ue:- zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0.25 ue:UE2 zl:.../0 of:OF1 bem:-"};
        QTest::newRow("no breaks given") << InsertCase().mi("8").anf(6).ende(16) << none << 0 << ""
            << QStringList{"6-7 p0 pb0 ue:UE2 zl:.../0 of:OF1 bem:-", "7-15 p0 pb0 ue:- zl:.../0 of:OF1 bem:-",
                           "15-16 p0 pb0 ue:UE2 zl:.../0 of:OF1 bem:-"};

        // Overlap with existing bookings of the day.
        QTest::newRow("starts where another ends") << InsertCase().anf(10).ende(11) << QStringList{exist810} << 0 << ""
            << QStringList{"8-10 p0 pb0 ue:- zl:-/0 of:- bem:-", "10-11 p0 pb0 ue:- zl:.../0 of:OF1 bem:-"};
        QTest::newRow("ends where another starts") << InsertCase().anf(7).ende(8) << QStringList{exist810} << 0 << ""
            << QStringList{"7-8 p0 pb0 ue:- zl:.../0 of:OF1 bem:-", "8-10 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        // Overlapping an existing booking by even 0.01 returns 3 and writes nothing, while
        // touching at 10 is allowed.
        QTest::newRow("starts a hundredth early") << InsertCase().anf(9.99).ende(11) << QStringList{exist810} << 3 << ""
            << QStringList{"8-10 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        QTest::newRow("ends a hundredth late") << InsertCase().anf(7).ende(8.01) << QStringList{exist810} << 3 << ""
            << QStringList{"8-10 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        QTest::newRow("covers another") << InsertCase().anf(7).ende(11) << QStringList{exist810} << 3 << ""
            << QStringList{"8-10 p0 pb0 ue:- zl:-/0 of:- bem:-"};

        // Replacement of an existing booking (starts at 8, remark "alt").
        const QStringList neighbours{"6-8", "8-10 alt", "10-12"};
        // The replaced booking keeps its own remark "alt", and the remark "neu" passed in is
        // dropped. The new times, break and overtime code are written as one row.
        QTest::newRow("replacement keeps its remark, one row")
            << InsertCase().anf(8).ende(10).gesPau(0.25).ue("300").edit(8).memo("neu") << neighbours << 0 << ""
            << QStringList{"6-8 p0 pb0 ue:- zl:-/0 of:- bem:-", "8-10 p0.25 pb0 ue:300 zl:.../0 of:OF1 bem:alt",
                           "10-12 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        // 7.99 to 10.01 would overlap both neighbours by 0.01, so the row is written as 8 to 10
        // between them and the result is still 0.
        QTest::newRow("replacement moved clear of touching neighbours")
            << InsertCase().anf(7.99).ende(10.01).edit(8) << neighbours << 0 << ""
            << QStringList{"6-8 p0 pb0 ue:- zl:-/0 of:- bem:-", "8-10 p0 pb0 ue:- zl:.../0 of:OF1 bem:alt",
                           "10-12 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        // A replacement stays one row across the limit at 15, and the allowance quantity 1.5 is
        // written as given instead of being recomputed per piece.
        QTest::newRow("replacement across overtime limits is not split")
            << InsertCase().anf(14).ende(16).gesPau(0.5).zuKz("ZST").zuMe(1.5).edit(14)
            << QStringList{"14-15 alt"} << 0 << ""
            << QStringList{"14-16 p0.5 pb0 ue:- zl:ZST/1.5 of:OF1 bem:alt"};
        // Returns 3 and leaves the old booking at 8 to 10 unchanged.
        QTest::newRow("replacement overlapping a neighbour")
            << InsertCase().anf(8).ende(10.5).edit(8) << neighbours << 3 << ""
            << QStringList{"6-8 p0 pb0 ue:- zl:-/0 of:- bem:-", "8-10 p0 pb0 ue:- zl:-/0 of:- bem:alt",
                           "10-12 p0 pb0 ue:- zl:-/0 of:- bem:-"};
        // No booking starts at 13, so the result is 4, yet the period is written as a new booking
        // with the given remark.
        QTest::newRow("replacement not found: booked all the same")
            << InsertCase().anf(13).ende(14).edit(13).memo("neu") << none << 4 << ""
            << QStringList{"13-14 p0 pb0 ue:- zl:.../0 of:OF1 bem:neu"};

        // Activity kinds.
        QTest::newRow("order activity without order")
            << InsertCase().of("").anf(8).ende(9) << none << 5 << "interner Fehler! Fehlender Auftrag!" << none;
        // Error 5 comes with the message that GetLastExceptionMessage returns, and nothing is
        // written.
        QTest::newRow("offer activity without offer")
            << InsertCase().tat("O1").of("").an("A1").anf(8).ende(9) << none << 5
            << "interner Fehler! Fehlendes Offert!" << none;
        // A general activity must carry neither an offer nor an order number. Either one gives the
        // same error text.
        QTest::newRow("general activity with an offer")
            << InsertCase().tat("I1").anf(8).ende(9) << none << 5 << "interner Fehler! Tätigkeit ohne Auftrag !" << none;
        QTest::newRow("general activity with an order")
            << InsertCase().tat("I1").of("").an("A1").anf(8).ende(9) << none << 5
            << "interner Fehler! Tätigkeit ohne Auftrag !" << none;
        QTest::newRow("unknown activity") << InsertCase().tat("NIX").anf(8).ende(9) << none << 5
                                          << "Tätigkeit NIX nicht gefunden!" << none;
        // R1 has only the order number A2. The offer OF2 stored for that order is filled in on the
        // row.
        QTest::newRow("offer number taken from the order")
            << InsertCase().tat("R1").of("").an("A2").anf(8).ende(9) << none << 0 << ""
            << QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:OF2 bem:-"};
        QTest::newRow("general activity without order")
            << InsertCase().tat("I1").of("").anf(8).ende(9) << none << 0 << ""
            << QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:- bem:-"};

        // Allowances by unit.
        QTest::newRow("hours: each row its hours less unpaid break")
            << InsertCase().tat("ZS").of("").anf(6).ende(16).gesPau(0.75).zuKz("ZST").zuMe(9.25) << none
            << 0 << ""
            << QStringList{"6-7 p0 pb0 ue:UE1 zl:ZST/1 of:- bem:-", "7-15 p0.75 pb0 ue:- zl:ZST/7.25 of:- bem:-",
                           "15-16 p0 pb0 ue:UE1 zl:ZST/1 of:- bem:-"};
        // The hours row above gets per-row hours less unpaid break: 1, 8 - 0.75 = 7.25 and 1. A
        // percent code is split the same way, one hour per piece here.
        QTest::newRow("percent: as hours")
            << InsertCase().anf(14).ende(16).zuKz("ZPR").zuMe(2) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:ZPR/1 of:OF1 bem:-", "15-16 p0 pb0 ue:UE1 zl:ZPR/1 of:OF1 bem:-"};
        // A piece allowance is booked once. Later rows keep the code with quantity 0.
        QTest::newRow("pieces: on the first row only")
            << InsertCase().tat("ZK").of("").anf(14).ende(16).zuKz("ZSK").zuMe(1) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:ZSK/1 of:- bem:-", "15-16 p0 pb0 ue:UE1 zl:ZSK/0 of:- bem:-"};
        QTest::newRow("other unit: given quantity on the first row")
            << InsertCase().tat("ZX").of("").anf(14).ende(16).zuKz("ZXX").zuMe(2.5) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:ZXX/2.5 of:- bem:-", "15-16 p0 pb0 ue:UE1 zl:ZXX/0 of:- bem:-"};
        // QQ has no allowance row and is handled like an unknown unit, with the given 3 on the
        // first row.
        QTest::newRow("code without unit: as another unit")
            << InsertCase().anf(14).ende(16).zuKz("QQ").zuMe(3) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:QQ/3 of:OF1 bem:-", "15-16 p0 pb0 ue:UE1 zl:QQ/0 of:OF1 bem:-"};
        // The piece count does not appear in the row text; the key check in insert reads it from
        // ZESTUECK.
        QTest::newRow("pieces count") << InsertCase().anf(8).ende(9).stueck(4) << none << 0 << ""
                                      << QStringList{"8-9 p0 pb0 ue:- zl:.../0 of:OF1 bem:-"};

        // Installation work with a travel allowance.
        QTest::newRow("travel row at the end of the period")
            << InsertCase().tat("M1T").anf(8).ende(11).gesPau(0.25).zuKz("MZ1").zuMe(2.75) << none << 0 << ""
            << QStringList{"8-10.95 p0.25 pb0 ue:- zl:MZ1/2.7 of:OF1 bem:-", "10.95-11 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"};
        // The travel row takes the last 0.05 hours, three minutes, of the period. In the row
        // above, 8 to 11 minus a 0.25 break gives 2.75, and the work row keeps 2.95 - 0.25 = 2.7
        // in MZ1. Here the piece after 15 is exactly 0.05, so it becomes the travel row and no UE1
        // row remains.
        QTest::newRow("travel row takes a short last piece")
            << InsertCase().tat("M1T").anf(14).ende(15.05).zuKz("MZ1").zuMe(1.05) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:MZ1/1 of:OF1 bem:-", "15-15.05 p0 pb0 ue:- zl:WEG/1 of:OF1 bem:-"};
        // An hour-based travel code carries the whole net period, 3 - 0.25 = 2.75, instead of one
        // piece.
        QTest::newRow("travel row in hours carries the net period")
            << InsertCase().tat("M2T").anf(8).ende(11).gesPau(0.25).zuKz("MZ1").zuMe(2.75) << none << 0 << ""
            << QStringList{"8-10.95 p0.25 pb0 ue:- zl:MZ1/2.7 of:OF1 bem:-", "10.95-11 p0 pb0 ue:- zl:WST/2.75 of:OF1 bem:-"};
        QTest::newRow("travel row not permitted")
            << InsertCase().tat("M1T").anf(8).ende(11).gesPau(0.25).zuKz("MZ1").zuMe(2.75).extraWeg(false)
            << none << 0 << "" << QStringList{"8-11 p0.25 pb0 ue:- zl:MZ1/2.75 of:OF1 bem:-"};
        // OF2 has no installation allowance, so there is no separate travel row. Every piece,
        // split at 15 as usual, carries WEG with 1.
        QTest::newRow("order without installation allowance: travel code on every row")
            << InsertCase().tat("M1T").of("OF2").anf(14).ende(16) << none << 0 << ""
            << QStringList{"14-15 p0 pb0 ue:- zl:WEG/1 of:OF2 bem:-", "15-16 p0 pb0 ue:UE1 zl:WEG/1 of:OF2 bem:-"};
        // An installation activity whose travel code is '...' yields one undivided row with MZ1.
        QTest::newRow("installation without travel code")
            << InsertCase().tat("M0T").anf(8).ende(11).gesPau(0.25).zuKz("MZ1").zuMe(2.75) << none << 0 << ""
            << QStringList{"8-11 p0.25 pb0 ue:- zl:MZ1/2.75 of:OF1 bem:-"};
    }
    // Each case gets a new database, so the expected rows list everything in ZEITERFA for the
    // case.
    void insert()
    {
        QFETCH(InsertCase, c);
        QFETCH(QStringList, existing);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        TestDatabase db;
        arrange(db);
        for (const QString &e : existing) {
            const QStringList parts = e.split(u' ');
            const QStringList times = parts.at(0).split(u'-');
            // The part after the space is the remark of the seeded booking; without one,
            // parts.value(1) gives an empty string.
            addBooking(db, c.m_mi, montag(), times.at(0).toDouble(), times.at(1).toDouble(), parts.value(1));
        }
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter(c.m_mi);
        ze.setDatum(DateTime::datePart(montag()));
        // Every Insert argument comes from the case, so a row changes only what it sets on
        // InsertCase.
        const int got = ze.Insert({.TaNumm = c.m_tat,
                                   .OfNumm = c.m_of,
                                   .ANumm = c.m_an,
                                   .Anf = c.m_anf,
                                   .Ende = c.m_ende,
                                   .GesPau = c.m_gesPau,
                                   .GesPauBez = c.m_gesPauBez,
                                   .UeStdKz = c.m_ue,
                                   .ZuKz = c.m_zuKz,
                                   .ZuMe = c.m_zuMe,
                                   .Stueck = c.m_stueck,
                                   .edit = c.m_edit,
                                   .memo = c.m_memo,
                                   .OptionExtraWegzulage = c.m_extraWeg});
        QCOMPARE(got, result);
        QCOMPARE(ze.GetLastExceptionMessage(), message);
        QCOMPARE(bookings(db), rows);
        // Every row belongs to the employee, the date and the activity.
        const auto keys = db.rows("select distinct ZEMINUMM, ZEAUFZDAT, ZETARMTAT, ZESTUECK from ZEITERFA "
                                  "where ZETARMTAT <> 'X'");
        // Rows with activity 'X' are left out. At most one distinct key means every row Insert
        // wrote shares the employee, date, activity and piece count.
        QVERIFY(keys.size() <= 1);
        if (!keys.isEmpty()) {
            QCOMPARE(keys[0][0].toString(), c.m_mi);
            QCOMPARE(keys[0][1].toDate(), DateTime::toQDate(montag()));
            QCOMPARE(keys[0][2].toString(), c.m_tat);
            QCOMPARE(keys[0][3].toInt(), c.m_stueck);
        }
    }

    // A trigger in the fixture makes the insert of the piece starting at 15 fail.
    void failureKeepsEarlierPieces()
    {
        TestDatabase db;
        arrange(db);
        // Only the third piece, 15 to 16, matches this condition, so the first two inserts
        // succeed.
        failInsertsWhen(db, "ZEITERFA", "NEW.ZEANFANG >= 15");
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter("7");
        ze.setDatum(DateTime::datePart(montag()));
        QCOMPARE(ze.Insert({.TaNumm = "P1", .OfNumm = "OF1", .Anf = 6, .Ende = 16, .GesPau = 0.75, .ZuKz = "...",
                            .OptionExtraWegzulage = true}),
                 5);
        QVERIFY2(ze.GetLastExceptionMessage().contains("Testfehler"), qPrintable(ze.GetLastExceptionMessage()));
        // Insert returns 5 and reports the database error, and the pieces written before the
        // failure remain in the table.
        QCOMPARE(bookings(db), (QStringList{"6-7 p0 pb0 ue:UE1 zl:.../0 of:OF1 bem:-",
                                            "7-15 p0.75 pb0 ue:- zl:.../0 of:OF1 bem:-"}));
    }

    // Each case passes 2.5 hours. An hour-based allowance returns those hours, a piece allowance
    // returns 1, and any other unit returns 0. The allowance of installation work comes from the
    // offer or the order when one is given.
    void zulagencheck_data()
    {
        QTest::addColumn<QString>("tat");
        QTest::addColumn<QString>("offert");
        QTest::addColumn<QString>("auftrag");
        QTest::addColumn<QString>("zl");
        QTest::addColumn<double>("zm");
        QTest::newRow("activity allowance in hours") << "ZS" << "" << "" << "ZST" << 2.5;
        QTest::newRow("activity allowance in pieces") << "ZK" << "" << "" << "ZSK" << 1.0;
        QTest::newRow("activity allowance of another unit") << "ZX" << "" << "" << "ZXX" << 0.0;
        QTest::newRow("no allowance") << "P1" << "OF1" << "" << "..." << 0.0;
        // With neither offer nor order, the M1 pieces allowance is chosen with quantity 1. OF0's
        // empty order number does not match the empty order argument.
        QTest::newRow("installation without order and offer") << "M1T" << "" << "" << "M1" << 1.0;
        QTest::newRow("installation on an offer") << "M1T" << "OF1" << "" << "MZ1" << 2.5;
        QTest::newRow("installation on an order") << "M1T" << "" << "A1" << "MZ1" << 2.5;
        QTest::newRow("installation, order without allowance") << "M1T" << "OF2" << "" << "..." << 0.0;
        // An offer with no stored order gives an empty code and 0.
        QTest::newRow("installation, unknown offer") << "M1T" << "OF9" << "" << "" << 0.0;
    }
    void zulagencheck()
    {
        QFETCH(QString, tat);
        QFETCH(QString, offert);
        QFETCH(QString, auftrag);
        QFETCH(QString, zl);
        QFETCH(double, zm);
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        ze.setMitarbeiter("7");
        ze.setDatum(DateTime::datePart(montag()));
        // The outputs start with values no case expects, so any case that leaves them unwritten
        // fails.
        QString gotZl = "x";
        double gotZm = -1;
        ze.Zulagencheck(tat, offert, auftrag, 2.5, gotZl, gotZm);
        QCOMPARE(gotZl, zl);
        QCOMPARE(gotZm, zm);
    }

    // No employee or date is set, and the unknown activity alone must raise EZmkError.
    void zulagencheckUnknownActivity()
    {
        TestDatabase db;
        arrange(db);
        TZeiterfassung ze(db.connection());
        QString zl;
        double zm = 0;
        try {
            ze.Zulagencheck("NIX", "", "", 1, zl, zm);
            QFAIL("no error for an unknown activity");
        } catch (const EZmkError &e) {
            // The test expects the generic text "Fehlermeldung", not a message that names the
            // activity.
            QCOMPARE(e.message(), QString("Fehlermeldung"));
        }
    }
};

// These tests need no widgets, so a core application suffices, unlike the dialogue-based report
// tests that use QTEST_MAIN.
QTEST_GUILESS_MAIN(TestZeiterfassung)
#include "tst_zeiterfassung.moc"
