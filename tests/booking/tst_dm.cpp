/*
 * Tests the main data module TDM against a real TestDatabase: connection state and its signal,
 * order lookups by offer and by order number, the employee, shift and summary queries, and the
 * statements that write attendance and employee state. TDM does not connect on creation, so
 * Fixture configures and opens the connection before a test body runs. Each test inserts its own
 * rows with exec, drives a TDM statement by setting named parameters and opening or executing it,
 * then reads the result through the statement's fields or directly with rows(). Tests whose
 * outcome depends on today derive their dates from QDate::currentDate.
 */
#include "common/ZmkError.h"
#include "booking/DM.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

// The main data module's statements against a real database.
class TestDM : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are destroyed in reverse order, so dm goes away before the database it was
        // configured against.
        TestDatabase db;
        TDM dm;
        Fixture()
        {
            db.configure(dm.IBCConnection);
            dm.IBCConnection.open();
        }
    };

private slots:
    // Without an open connection, OpenAllTables must throw EZmkError rather than fail silently.
    void creationDoesNotConnect()
    {
        TDM dm;
        QVERIFY(!dm.IBCConnection.isConnected());
        QVERIFY_THROWS_EXCEPTION(EZmkError, dm.OpenAllTables());
    }

    void connectionSignals()
    {
        TestDatabase db;
        TDM dm;
        db.configure(dm.IBCConnection);
        // The spy is attached before open so both changes are caught: exactly two emissions, true
        // on open and then false on close.
        QSignalSpy spy(&dm, &TDM::connectedChanged);
        dm.IBCConnection.open();
        dm.IBCConnection.close();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void findOffertThenFindAuftrag()
    {
        Fixture f;
        f.db.exec("insert into KUNDEN (KDNUMM, KDNAME1) values ('K1', 'Kunde Eins')");
        // The offer number of one row equals the order number of another.
        f.db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASMONTZULG) values ('X1', 'A1', 'K1', '2026-12-24', '...')");
        // This offer's number equals the first row's order number, so the two lookups only pass if
        // they search different columns: FindOffert("A1") must land here, with ANUMM NULL, and
        // FindAuftrag("A1") on the row whose offer is X1.
        f.db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASMONTZULG) values ('A1', NULL, 'K1', '2026-12-31', '...')");
        f.dm.FindOffert("A1");
        QVERIFY(!f.dm.tbAuftrag.eof());
        QVERIFY(f.dm.tbAuftrag.field("ANUMM").isNull());
        // The customer's name comes through, so the order row is read together with its KUNDEN
        // row.
        QCOMPARE(f.dm.tbAuftrag.field("KDNAME1").asString(), QString("Kunde Eins"));
        f.dm.FindAuftrag("A1");
        QCOMPARE(f.dm.tbAuftrag.field("AOFNUMM").asString(), QString("X1"));
        // The third line of the statement's SQL must hold the order-number filter after
        // FindAuftrag.
        QCOMPARE(f.dm.tbAuftrag.sql().at(2), QString("where ANumm=:ANumm"));
        // An offer without order number is never found as an order.
        f.dm.FindAuftrag("");
        // Searching for an empty order number does not match the offer whose ANUMM is NULL.
        QVERIFY(f.dm.tbAuftrag.eof());
        f.dm.tbAuftrag.close();
    }

    void orderWithoutCustomerIsNotFound()
    {
        Fixture f;
        f.db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASMONTZULG) values ('O9', 'A9', 'NOBODY', '2026-12-24', '...')");
        // The customer 'NOBODY' has no KUNDEN row, so the lookup finds nothing even though the
        // order number exists.
        f.dm.FindAuftrag("A9");
        QVERIFY(f.dm.tbAuftrag.eof());
    }

    void employeesWhoLeftAreHidden_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<bool>("found");
        QTest::newRow("no leaving date") << QString() << true;
        // The leaving dates are relative to today, so the cut-off is always tested at the current
        // date: leaving tomorrow is still visible, leaving today is not.
        QTest::newRow("leaves tomorrow") << QDate::currentDate().addDays(1).toString(Qt::ISODate) << true;
        QTest::newRow("left today") << QDate::currentDate().toString(Qt::ISODate) << false;
    }
    void employeesWhoLeftAreHidden()
    {
        QFETCH(QString, leaving);
        QFETCH(bool, found);
        Fixture f;
        f.db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB, MIAUSTR) values ('7', 'Sieben', '2020-01-01', ?)",
                  {leaving.isEmpty() ? QVariant() : QVariant(leaving)});
        f.dm.OpenAllTables();
        f.dm.OpenAllTables(); // a second open changes nothing
        QCOMPARE(f.dm.tbMitarbei.findKey({"7"}), found);
        f.dm.CloseAllTables();
        QVERIFY(!f.dm.tbMitarbei.isOpen());
    }

    void shiftOfToday()
    {
        Fixture f;
        const QDate today = QDate::currentDate();
        // Inserts without a column list, so values follow DIENSTPL's column order: employee, date,
        // shift.
        f.db.exec("insert into DIENSTPL values ('7', ?, 'ALT')", {today.addMonths(-1)});
        f.db.exec("insert into DIENSTPL values ('7', ?, 'NEU')", {today.addDays(7)});
        f.db.exec("insert into DIENSTPL values ('8', ?, 'NEU')", {today.addDays(7)});
        f.dm.qryGetSchicht.setParam("MINUMM", "7");
        f.dm.qryGetSchicht.open();
        // Of a plan from a month ago and one starting next week, the query returns the older one,
        // the plan in effect today.
        QCOMPARE(f.dm.qryGetSchicht.field("DPSCHICHT").asString(), QString("ALT"));
        f.dm.qryGetSchicht.setParam("MINUMM", "8");
        f.dm.qryGetSchicht.open();
        // Employee 8 has only a future plan, so no shift applies today.
        QVERIFY(f.dm.qryGetSchicht.eof());
        f.dm.qryGetSchicht.close();

        f.db.exec("insert into SCHICHTEN (SCSCHICHT, SCTAG, SCVON, SCBIS) values ('ALT', 3, 7, 15.5)");
        f.dm.qrySchicht.setParam("SCHICHT", "ALT");
        f.dm.qrySchicht.setParam("TAG", 3);
        f.dm.qrySchicht.open();
        QCOMPARE(f.dm.qrySchicht.field("SCBIS").asFloat(), 15.5);
        f.dm.qrySchicht.close();
    }

    void attendanceInAndOut()
    {
        Fixture f;
        const TDateTime day = DateTime::fromQDate(QDate(2026, 12, 10));
        auto kommt = [&](double hours, const QVariant &kennz) {
            f.dm.sqlInsKommt.setParam("MZMINUMM", "7");
            f.dm.sqlInsKommt.setParamDate("MZDATUM", day);
            // Times are passed as fractions of a day: 12.5 hours / 24 gives about 0.5208.
            f.dm.sqlInsKommt.setParamTime("MZKOMMT", hours / 24);
            f.dm.sqlInsKommt.setParam("MZKENNZ", kennz);
            f.dm.sqlInsKommt.execute();
        };
        auto geht = [&](TDateTime date) {
            f.dm.sqlWriteGeht.setParam("MZMINUMM", "7");
            f.dm.sqlWriteGeht.setParamDate("MZDATUM", date);
            f.dm.sqlWriteGeht.setParamTime("MZGEHT", 16.5 / 24);
            f.dm.sqlWriteGeht.execute();
            return f.dm.sqlWriteGeht.rowsAffected();
        };
        QCOMPARE(geht(day), 0); // nothing open: no error, no change
        kommt(7, QVariant());
        kommt(12.5, QString("A"));
        // A different date matches none of the rows.
        QCOMPARE(geht(day + 1), 0);
        // One execute sets the leaving time on both rows of that employee and day.
        QCOMPARE(geht(day), 2);
        const auto rows = f.db.rows("select MZKOMMT, MZGEHT, MZKENNZ from MIZEIT order by MZKOMMT");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1].toTime(), QTime(16, 30));
        QVERIFY(rows[0][2].isNull());
        QCOMPARE(rows[1][2].toString(), QString("A"));
    }

    void employeeStateStatements()
    {
        Fixture f;
        f.db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB, MIZMKTEXT) values ('7', 'Sieben', '2020-01-01', 'Hallo')");
        const TDateTime start = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 10), QTime(7, 0)));
        f.dm.sqlWriteMitArb.setParam("MINUMM", "7");
        f.dm.sqlWriteMitArb.setParamDateTime("MITATSTART", start);
        f.dm.sqlWriteMitArb.setParamDateTime("MIARBSTART", start);
        f.dm.sqlWriteMitArb.execute();
        f.dm.sqlWriteMitTat.setParam("MINUMM", "7");
        // Adding 0.25 days moves the start from 07:00 to 13:00, while MIARBSTART keeps 07:00.
        f.dm.sqlWriteMitTat.setParamDateTime("MITATSTART", start + 0.25);
        f.dm.sqlWriteMitTat.execute();
        f.dm.sqlWriteMitText.setParam("MINUMM", "7");
        f.dm.sqlWriteMitText.execute();
        auto row = f.db.rows("select MITATSTART, MIARBSTART, MIZMKTEXT, MIZTLASTTS from MITARBEI")[0];
        QCOMPARE(row[0].toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(13, 0)));
        QCOMPARE(row[1].toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(7, 0)));
        // The text statement clears MIZMKTEXT and fills MIZTLASTTS.
        QVERIFY(row[2].isNull());
        QVERIFY(!row[3].isNull());

        // With NULL parameters the same statement clears both start columns.
        f.dm.sqlWriteMitArb.setParamNull("MITATSTART");
        f.dm.sqlWriteMitArb.setParamNull("MIARBSTART");
        f.dm.sqlWriteMitArb.execute();
        row = f.db.rows("select MITATSTART, MIARBSTART from MITARBEI")[0];
        QVERIFY(row[0].isNull() && row[1].isNull());
    }

    void summaryOfTheEmployee()
    {
        Fixture f;
        // A Wednesday: its Monday is another day of the same week.
        const QDate today(2026, 12, 9);
        // Wednesday is day 3 of the ISO week, so addDays(1 - 3) goes back two days to Monday.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        f.db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('7', 'Sieben', '2020-01-01')");
        f.dm.qryMitData.setParam("MINUMM", "7");
        f.dm.qryMitData.setParamDate("MONTAG", DateTime::fromQDate(monday));
        f.dm.qryMitData.setParamDate("TAG", DateTime::fromQDate(today));
        f.dm.qryMitData.open();
        // Without bookings both sums are NULL, not zero.
        QVERIFY(f.dm.qryMitData.field("TAG").isNull());
        QVERIFY(f.dm.qryMitData.field("WOCHE").isNull());
        f.dm.qryMitData.close();
        f.dm.qryUrlAnspruch.setParam("MINUMM", "7");
        f.dm.qryUrlAnspruch.open();
        QVERIFY(!f.dm.qryUrlAnspruch.field("URL").isNull());
        f.dm.qryUrlAnspruch.close();

        // Today counts 12 - 7 - 0.5 = 4.5 hours and Monday 2 more, giving a week of 6.5; the
        // Sunday before Monday lies outside the week and is not counted.
        f.db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN) values ('7', ?, 7, 12, 0.5)", {today});
        f.db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN) values ('7', ?, 7, 9, 0)", {monday});
        f.db.exec("insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN) values ('7', ?, 7, 9, 0)", {monday.addDays(-1)});
        f.dm.qryMitData.open();
        QCOMPARE(f.dm.qryMitData.field("TAG").asFloat(), 4.5);
        QCOMPARE(f.dm.qryMitData.field("WOCHE").asFloat(), 6.5);
        f.dm.qryMitData.close();
    }
};

QTEST_GUILESS_MAIN(TestDM)
#include "tst_dm.moc"
