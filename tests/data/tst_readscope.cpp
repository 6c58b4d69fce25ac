#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "data/DbReadPause.h"
#include "data/DbReadScope.h"
#include "data/DbTransaction.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <algorithm>
#include <limits>

namespace {
// The number of the transaction a statement runs in.
qint64 transactionOf(TDbConnection &connection)
{
    TDbQuery q(connection, {"select CURRENT_TRANSACTION as T from rdb$database"});
    q.open();
    const qint64 id = q.field("T").asInteger();
    q.close();
    return id;
}
} // namespace

class TestReadScope : public QObject
{
    Q_OBJECT

private slots:
    void readsOfAScopeShareOneTransaction()
    {
        TestDatabase db;
        TDbConnection &c = db.connection();
        QVERIFY(transactionOf(c) != transactionOf(c));
        qint64 inScope = 0;
        {
            const TDbReadScope scope(c);
            inScope = transactionOf(c);
            QCOMPARE(transactionOf(c), inScope);
            {
                const TDbReadScope nested(c);
                QCOMPARE(transactionOf(c), inScope);
            }
            QVERIFY(c.inTransaction());
        }
        QVERIFY(!c.inTransaction());
        QVERIFY(transactionOf(c) != inScope);
    }

    // Statements met for the first time inside a scope are prepared in its transaction: on a
    // fresh connection a scope of two new selects starts one transaction, not three. The count
    // is the database's, which the engine's own work may raise now and then: the least of a
    // few fresh connections is taken.
    void newStatementsNeedNoTransactionOfTheirOwn()
    {
        TestDatabase db;
        TDbConnection monitor;
        db.configure(monitor);
        monitor.open();
        const auto nextTransaction = [&] {
            return runChecked(monitor, "select MON$NEXT_TRANSACTION from MON$DATABASE").value(0).value(0).toLongLong();
        };
        nextTransaction();
        qint64 least = std::numeric_limits<qint64>::max();
        for (int attempt = 0; attempt < 3; ++attempt) {
            TDbConnection c;
            db.configure(c);
            c.open();
            const qint64 before = nextTransaction();
            {
                const TDbReadScope scope(c);
                transactionOf(c);
                TDbQuery(c, {"select count(*) from MITARBEI"}).open();
            }
            // The scope's transaction and the monitor's own second read.
            least = std::min(least, nextTransaction() - before);
        }
        QCOMPARE(least, qint64(2));
    }

    void writeInAScopeIsCommittedAtOnce()
    {
        TestDatabase db;
        TDbConnection terminal;
        db.configure(terminal);
        terminal.open();
        const TDbReadScope scope(terminal);
        const qint64 before = transactionOf(terminal);
        {
            TDbTransaction write(terminal);
            TDbQuery insert(terminal, {"insert into MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) values ('7', '2026-03-02', '07:00')"});
            insert.execute();
            write.commit();
        }
        // Another connection sees the row while the input's reads go on in a fresh transaction.
        QCOMPARE(db.scalar("select count(*) from MIZEIT where MZMINUMM = '7'").toInt(), 1);
        const qint64 after = transactionOf(terminal);
        QVERIFY(after != before);
        TDbQuery count(terminal, {"select count(*) as N from MIZEIT where MZMINUMM = '7'"});
        count.open();
        QCOMPARE(count.field("N").asInteger(), 1);
        count.close();
    }

    void pauseEndsTheReadTransaction()
    {
        TestDatabase db;
        TDbConnection &c = db.connection();
        const TDbReadScope scope(c);
        const qint64 first = transactionOf(c);
        {
            const TDbReadPause pause(c);
            QVERIFY(!c.inTransaction());
            // Reads while the user is waited for commit by themselves.
            const qint64 during = transactionOf(c);
            QVERIFY(during != first);
            QVERIFY(!c.inTransaction());
        }
        QVERIFY(transactionOf(c) != first);
        QVERIFY(c.inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestReadScope)
#include "tst_readscope.moc"
