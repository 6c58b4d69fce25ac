/*
 * Tests of the database layer: turning named parameters into positional SQL, binding values (one
 * name used twice, NULL, empty text, dates, times), auto-commit of a single statement, errors on a
 * closed connection and from the engine, ISO8859_1 text and blobs, and the table wrapper's find,
 * edit, append, post, filter and locate. Every test except the first starts from a fresh
 * TestDatabase, writes through TDbQuery or TDbTable, and checks the stored result with the
 * database's own exec, scalar and rows helpers.
 */
#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbErrors.h"
#include "data/DbQuery.h"
#include "data/DbTable.h"
#include "data/SqlParams.h"
#include "support/TestDatabase.h"

#include <QTest>

class TestDbLayer : public QObject
{
    Q_OBJECT

private slots:
    void positionalSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // The same name in either case becomes two placeholders, both listed under the upper-cased
        // name, so a single value fills both.
        QTest::newRow("twice") << "a=:MINUMM and b=:minumm" << "a=? and b=?" << QStringList{"MINUMM", "MINUMM"};
        // A colon inside a quoted literal is not a parameter, so only :Yes becomes a placeholder,
        // named YES.
        QTest::newRow("in literal") << "x=':NO' and y=:Yes" << "x=':NO' and y=?" << QStringList{"YES"};
        // A prefix stays part of the name; only the case changes.
        QTest::newRow("old prefix") << "Z=:Old_ZEANFANG" << "Z=?" << QStringList{"OLD_ZEANFANG"};
        QTest::newRow("no names") << "select 1 from rdb$database" << "select 1 from rdb$database" << QStringList{};
    }
    void positionalSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // The result holds the text with ? placeholders and the names in the order they appear,
        // one entry for each placeholder.
        const TPositionalSql p = toPositionalSql(sql);
        QCOMPARE(p.text, text);
        QCOMPARE(p.names, names);
    }

    void parameterUsedTwiceTakesOneValue()
    {
        TestDatabase db;
        db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('7', '2026-01-05', 'F')");
        db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('7', '2026-03-01', 'N')");
        db.exec("insert into DIENSTPL (DPMINUMM, DPDATUM, DPSCHICHT) values ('8', '2026-04-01', 'X')");
        // The parts join into one statement that uses :MINUMM and :minumm.
        TDbQuery q(db.connection(), {"select dpschicht from dienstpl where dpminumm=:MINUMM and dpdatum=",
                                     "(select max(dpdatum) from dienstpl where dpminumm=:minumm)"});
        // One mixed-case setParam fills both placeholders: employee 7's latest date is 2026-03-01,
        // so the single row found is 'N', and employee 8's row never matches.
        q.setParam("MiNumm", "7");
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.field("DPSCHICHT").asString(), QString("N"));
        q.next();
        QVERIFY(q.eof());
        q.close();
    }

    void nullParametersAndAutoCommit()
    {
        TestDatabase db;
        {
            TDbConnection writer;
            db.configure(writer);
            writer.open();
            TDbQuery insert(writer, {"INSERT into MIZEIT(MZMINUMM,MZDATUM,MZKOMMT,MZKENNZ) ",
                                     "Values(:MZMINUMM,:MZDATUM,:MZKOMMT,:MZKENNZ)"});
            insert.setParam("MZMINUMM", "7");
            insert.setParamDate("MZDATUM", DateTime::fromQDate(QDate(2026, 12, 12)));
            // A time is passed as a fraction of a day: 7.5 / 24 = 0.3125, which is read back at
            // 183 as 07:30.
            insert.setParamTime("MZKOMMT", 7.5 / 24);
            // This column gets NULL, which is checked at 184.
            insert.setParamNull("MZKENNZ");
            insert.execute();
            QCOMPARE(insert.rowsAffected(), 1);
        }
        // Seen from another connection, so it was committed.
        const auto rows = db.rows("select MZKOMMT, MZKENNZ from MIZEIT");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toTime(), QTime(7, 30));
        QVERIFY(rows[0][1].isNull());
    }

    void emptyTextAsNull()
    {
        TestDatabase db;
        TDbQuery insert(db.connection(), {"insert into INIFILE (SECTION, NAME, WERT) values (:S, :N, :W)"});
        // With this set, the empty QString given for W is stored as NULL rather than as an empty
        // string.
        insert.setEmptyTextAsNull(true);
        insert.setParam("S", "A");
        insert.setParam("N", "B");
        insert.setParam("W", QString());
        insert.execute();
        QVERIFY(db.scalar("select WERT from INIFILE").isNull());
    }

    void closedConnectionIsAnError()
    {
        TestDatabase db;
        // This connection is configured but never opened, so opening or executing a query, and
        // opening a table, each throw.
        TDbConnection closed;
        db.configure(closed);
        TDbQuery q(closed, {"select 1 from rdb$database"});
        QVERIFY_THROWS_EXCEPTION(EZmkError, q.open());
        QVERIFY_THROWS_EXCEPTION(EZmkError, q.execute());
        TDbTable t(closed, "MITARBEI");
        QVERIFY_THROWS_EXCEPTION(EZmkError, t.open());
    }

    // The engine's text is kept for the log; the employee reads the terminal's German message.
    void driverErrorCarriesItsText()
    {
        TestDatabase db;
        TDbQuery q(db.connection(), {"select NOSUCHCOLUMN from MITARBEI"});
        try {
            q.open();
            QFAIL("no error");
        } catch (const EDbError &e) {
            // The detail keeps the engine's text naming the column, while the message is the fixed
            // DbText constant.
            QVERIFY2(e.detail().contains("NOSUCHCOLUMN", Qt::CaseInsensitive), qPrintable(e.detail()));
            QCOMPARE(e.message(), DbText::kDatenbankfehler);
        }
    }

    void umlautsAndTextBlobsRoundTrip()
    {
        TestDatabase db;
        const QString name = QString::fromUtf8("Jürgen Größ");
        TDbQuery insert(db.connection(), {"insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEBEMER, ZETARMTAT) values (:M, :D, :B, :T)"});
        insert.setParam("M", "1");
        insert.setParamDate("D", DateTime::fromQDate(QDate(2026, 1, 2)));
        insert.setParam("B", name);
        insert.setParam("T", QString::fromUtf8("Ä"));
        insert.execute();
        TDbQuery read(db.connection(), {"select ZEBEMER, ZETARMTAT from ZEITERFA"});
        read.open();
        QCOMPARE(read.field("zebemer").asString(), name);
        // Index 1 is the second selected column, ZETARMTAT.
        QCOMPARE(read.field(1).asString(), QString::fromUtf8("Ä"));
        read.close();
        // Stored as ISO8859_1: one byte per character.
        QCOMPARE(db.scalar("select octet_length(ZEBEMER) from ZEITERFA").toInt(), name.size());
    }

    void tableFindEditAppendPost()
    {
        TestDatabase db;
        db.exec("insert into AUFSSTD values ('100', '20', 'K1', 8, 1)");
        db.exec("insert into AUFSSTD values ('100', '30', 'K1', 4, 0)");
        // The table name is given in mixed case; key fields are separated by semicolons, and
        // findKey takes their values in that order.
        TDbTable t(db.connection(), "AufSStd");
        t.setKeyFields("ASOFNUMM;ASRMTAT");
        t.open();
        QVERIFY(t.findKey({"100", "30"}));
        QCOMPARE(t.field("ASSOLLSTD").asFloat(), 4.0);
        t.edit();
        t.setField("ASISTSTD", 2.25);
        // The edited value is visible before post and stays the same after it.
        QCOMPARE(t.field("ASISTSTD").asFloat(), 2.25);
        t.post();
        QCOMPARE(t.field("ASISTSTD").asFloat(), 2.25);
        QCOMPARE(db.scalar("select ASISTSTD from AUFSSTD where ASRMTAT='30'").toDouble(), 2.25);
        // Only the found row changed; the '20' row keeps its 1.
        QCOMPARE(db.scalar("select ASISTSTD from AUFSSTD where ASRMTAT='20'").toDouble(), 1.0);

        // After a failed findKey, append starts a new row that post writes as the third one.
        QVERIFY(!t.findKey({"100", "40"}));
        t.append();
        t.setField("ASOFNUMM", "100");
        t.setField("ASRMTAT", "40");
        t.setField("ASKONUMM", "K2");
        t.setField("ASSOLLSTD", 0.0);
        t.setField("ASISTSTD", 1.5);
        t.post();
        QCOMPARE(db.scalar("select count(*) from AUFSSTD").toInt(), 3);

        // Every row has ASISTSTD>0 ('20' with 1, '30' with 2.25, '40' with 1.5), so all three pass
        // the filter.
        t.setFilter("ASOFNUMM='100' and ASISTSTD>0");
        QStringList seen;
        for (t.first(); !t.eof(); t.next())
            seen << t.field("ASRMTAT").asString();
        QCOMPARE(seen, (QStringList{"20", "30", "40"}));
        // locate matches field names in any case.
        QVERIFY(t.locate({"asrmtat"}, {"40"}));
        QCOMPARE(t.field("ASKONUMM").asString(), QString("K2"));
    }

    void filterHidesRowsFromLookups()
    {
        TestDatabase db;
        db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB, MIAUSTR) values ('1', 'Gone', '2020-01-01', '2021-01-01')");
        TDbTable t(db.connection(), "mitarbei");
        t.setKeyFields("MINUMM");
        // The employee left on 2021-01-01, before 'TODAY', so the filter hides him from findKey
        // until it is cleared at 290.
        t.setFilter("MIAUSTR is NULL or (MIAUSTR>'TODAY')");
        t.open();
        QVERIFY(!t.findKey({"1"}));
        t.setFilter(QString());
        QVERIFY(t.findKey({"1"}));
    }
};

QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_dblayer.moc"
