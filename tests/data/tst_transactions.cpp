#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "data/DbReadScope.h"
#include "data/DbTransaction.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

namespace {
// A connection of another program: changes a row and holds its transaction open.
class THolder
{
public:
    explicit THolder(TestDatabase &db)
    {
        db.configure(m_connection);
        m_connection.open();
        m_connection.startTransaction();
    }
    void exec(const QString &sql) { runChecked(m_connection, sql); }
    TDbConnection &connection() { return m_connection; }

private:
    TDbConnection m_connection;
};

// Runs a statement as the terminal does, letting its errors through as they are.
void run(TDbConnection &connection, const QString &sql)
{
    TDbQuery query(connection, {sql});
    if (sql.startsWith("select"))
        query.open();
    else
        query.execute();
}

qint64 scalarOn(TDbConnection &connection, const QString &sql)
{
    return runChecked(connection, sql).value(0).value(0).toLongLong();
}
} // namespace

class TestTransactions : public QObject
{
    Q_OBJECT

private slots:
    // The attachment speaks the database's own character set.
    void attachmentCharacterSet()
    {
        TestDatabase db;
        QCOMPARE(db.scalar("select c.RDB$CHARACTER_SET_NAME from MON$ATTACHMENTS a join RDB$CHARACTER_SETS c "
                           "on c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID "
                           "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                     .toString()
                     .trimmed(),
                 QString("ISO8859_1"));
    }

    // Reads of a scope run read-only and read committed; a write transaction is read-write,
    // read committed and waits no longer than the lock timeout.
    void transactionKinds()
    {
        TestDatabase db;
        TDbConnection &c = db.connection();
        const QString mine = "select MON$READ_ONLY, MON$ISOLATION_MODE, MON$LOCK_TIMEOUT from MON$TRANSACTIONS "
                             "where MON$TRANSACTION_ID = CURRENT_TRANSACTION";
        {
            const TDbReadScope scope(c);
            const QVariantList read = runChecked(c, mine).value(0);
            QCOMPARE(read.value(0).toInt(), 1);
            // 2: read committed with record versions, 3: without.
            QCOMPARE(read.value(1).toInt(), 2);
        }
        c.setLockTimeout(7);
        TDbTransaction write(c);
        const QVariantList written = runChecked(c, mine).value(0);
        QCOMPARE(written.value(0).toInt(), 0);
        QCOMPARE(written.value(1).toInt(), 3);
        QCOMPARE(written.value(2).toInt(), 7);
    }

    // However often a query runs, in however many transactions, it is prepared once.
    void statementsPreparedOnce()
    {
        TestDatabase db;
        TDbConnection &c = db.connection();
        TDbQuery query(c, {"select count(*) from MITARBEI where MINUMM = :M"});
        for (int i = 0; i < 3; ++i) {
            const TDbReadScope scope(c);
            query.setParam("M", QString::number(i));
            query.open();
            query.close();
        }
        query.open();
        query.close();
        QCOMPARE(scalarOn(c, "select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                             "and MON$SQL_TEXT starting with 'select count(*) from MITARBEI'"),
                 qint64(1));
    }

    // A row that another transaction holds is waited for no longer than the lock timeout; then
    // the write fails as locked, with the German text, and leaves nothing behind.
    void heldRowEndsInTheLockTimeout_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("check");
        QTest::newRow("employee") << "update MITARBEI set MINAME = MINAME where MINUMM = '7'"
                                  << "select MINUMM from MITARBEI where MINUMM = '7' with lock"
                                  << "select count(*) from MITARBEI where MITATSTART is not null";
        QTest::newRow("planned hours") << "update AUFSSTD set ASISTSTD = ASISTSTD where ASOFNUMM = '100'"
                                       << "update AUFSSTD set ASISTSTD = ASISTSTD + 2 where ASOFNUMM = '100'"
                                       << "select count(*) from AUFSSTD where ASISTSTD <> 1";
        QTest::newRow("attendance") << "update MIZEIT set MZGEHT = MZGEHT where MZMINUMM = '7'"
                                    << "update MIZEIT set MZGEHT = '16:00' where MZMINUMM = '7' and MZGEHT is null"
                                    << "select count(*) from MIZEIT where MZGEHT is not null";
    }
    void heldRowEndsInTheLockTimeout()
    {
        QFETCH(QString, hold);
        QFETCH(QString, write);
        QFETCH(QString, check);
        TestDatabase db;
        db.exec("insert into MITARBEI (MINUMM, MINAME, MIURLAB) values ('7', 'Huber', '2020-01-01')");
        db.exec("insert into AUFSSTD values ('100', '20', 'K1', 8, 1)");
        db.exec("insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')");
        THolder other(db);
        other.exec(hold);

        TDbConnection terminal;
        db.configure(terminal);
        terminal.setLockTimeout(1);
        terminal.open();
        QElapsedTimer clock;
        clock.start();
        try {
            TDbTransaction transaction(terminal);
            run(terminal, "update MITARBEI set MITATSTART = current_timestamp where MINUMM = '7'");
            run(terminal, write);
            transaction.commit();
            QFAIL("the held row was not waited for");
        } catch (const EDbLocked &e) {
            QCOMPARE(e.message(), DbText::kGesperrt);
        }
        QVERIFY2(clock.elapsed() < 1000 + 2000, qPrintable(QString::number(clock.elapsed())));
        other.connection().rollback();
        QCOMPARE(db.scalar(check).toInt(), 0);
        // Once the row is free, the same write goes through.
        TDbTransaction transaction(terminal);
        run(terminal, write);
        transaction.commit();
    }

    // A write transaction reads a row that another one has inserted and not yet committed only
    // after that one ends: it sees the row when it was committed, and none when rolled back.
    void uncommittedInsertIsWaitedFor_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("commit");
        const QString booking = "insert into ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, "
                                "ZETARMTAT) values ('7', '2026-03-02', 9, 9.8333, 0, 0, '10')";
        const QString bookingRead = "select count(*) from ZEITERFA where ZEMINUMM = '7' and ZEAUFZDAT = '2026-03-02' "
                                    "and ZEANFANG < 10.1667 and ZEENDE > 7";
        const QString arrival = "insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')";
        const QString arrivalRead = "select count(*) from MIZEIT where MZMINUMM = '7' and MZDATUM = '2026-03-02' "
                                    "and MZGEHT is null";
        QTest::newRow("booking committed") << booking << bookingRead << true;
        QTest::newRow("booking rolled back") << booking << bookingRead << false;
        QTest::newRow("arrival committed") << arrival << arrivalRead << true;
        QTest::newRow("arrival rolled back") << arrival << arrivalRead << false;
    }
    void uncommittedInsertIsWaitedFor()
    {
        QFETCH(QString, insert);
        QFETCH(QString, read);
        QFETCH(bool, commit);
        TestDatabase db;
        THolder other(db);
        other.exec(insert);

        TDbConnection terminal;
        db.configure(terminal);
        terminal.setLockTimeout(30);
        terminal.open();
        // The other program ends its transaction while the terminal waits for it.
        std::thread ending([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (commit)
                other.connection().commit();
            else
                other.connection().rollback();
        });
        qint64 seen = -1;
        {
            TDbTransaction transaction(terminal);
            seen = scalarOn(terminal, read);
        }
        ending.join();
        QCOMPARE(seen, commit ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
