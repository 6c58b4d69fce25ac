/*
 * Runs the order or offer search through the three ways the dialogs filter it (the fixed
 * condition, the key edit on the order number, and the grid search over all columns), then
 * positions on an order. Afterwards it reads back from the monitoring tables every statement this
 * connection ran on AUFTRAG and prepares each again to check its plan. The three fixture orders
 * differ only in their number and the fifth argument, so each filter has rows to pass and rows to
 * drop.
 */
#include "Fixture.h"

#include "data/DbQuery.h"
#include "dialogs/SearchDesign.h"
#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"

#include <QTest>

// The order and offer searches on a database whose index statistics are 0, as in one whose
// indexes were made before its data: every statement they run reads the index of the open
// orders, never a sort and never the index of all order numbers.
class TestSearchPlans : public QObject
{
    Q_OBJECT

private slots:
    void plansStayOnTheOpenOrders_data()
    {
        QTest::addColumn<QString>("fixedCondition");
        // The orders row also requires an order number, while the offers row keeps every open row.
        QTest::newRow("orders") << "AsAbgeschl is NULL and ANumm is not NULL";
        QTest::newRow("offers") << "AsAbgeschl is NULL";
    }
    void plansStayOnTheOpenOrders()
    {
        QFETCH(QString, fixedCondition);
        TestDatabase db;
        Fixture::customer(db, "K1", "Halle");
        Fixture::order(db, "100", "A01", "K1", "2026-01-01");
        Fixture::order(db, "101", "A02", "K1");
        Fixture::order(db, "102", "", "K1");
        // The test is only meaningful while the statistics are still 0, so it checks that
        // precondition first.
        QCOMPARE(db.scalar("select max(RDB$STATISTICS) from RDB$INDICES where RDB$RELATION_NAME = 'AUFTRAG'").toDouble(),
                 0.0);

        TSearchList list(db.connection());
        list.setSql(searchDesign(TSearchKind::Auftrag).sql, "ANUMM");
        list.setColumns({{"AOFNUMM", "Offert", 80}, {"ANUMM", "Auftrag", 80}, {"ASGEGENST", "Gegenstand", 80}});
        const TSearchFilter fixed{fixedCondition, {}};
        list.setFilter(fixed);
        list.open();
        TQunSearchEdit key;
        key.SetDataSet(&list);
        // The key edit turns "A0" into an extra condition that AppendFilterSQL adds to a copy of
        // the fixed filter, so the fixed filter itself stays unchanged for the later steps.
        key.SetTextWithOutTimer("A0");
        TSearchFilter typed = fixed;
        key.AppendFilterSQL(typed);
        list.setFilter(typed);
        // Only one row is expected under both fixed conditions.
        QCOMPARE(list.rowCount(), 1);
        TSearchGrid grid;
        grid.setList(&list);
        TQunGridSearchEdit all;
        all.SetSuchGrid(&grid);
        all.setText("hal");
        TSearchFilter searched = fixed;
        all.AppendFilterSQL(searched);
        list.setFilter(searched);
        // Going back to the fixed filter runs the plain search once more before findInOrder, whose
        // statement is then checked too.
        list.setFilter(fixed);
        QVERIFY(list.findInOrder("A02", false) >= 0);

        // Statements containing 1=0 are excluded from the check.
        const QList<QVariantList> statements =
            db.rows("select MON$SQL_TEXT from MON$STATEMENTS s join MON$ATTACHMENTS a "
                    "on a.MON$ATTACHMENT_ID = s.MON$ATTACHMENT_ID where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                    "and MON$SQL_TEXT containing 'FROM AUFTRAG' and MON$SQL_TEXT not containing '1=0'");
        // The steps above must have produced at least five matching statements, so an empty result
        // cannot pass the loop.
        QVERIFY(statements.size() >= 5);
        for (const QVariantList &statement : statements) {
            // Each text is prepared again only to ask for its plan, and the failure message names
            // both plan and statement.
            TDbQuery query(db.connection(), {statement.value(0).toString()});
            const QString plan = query.plan();
            QVERIFY2(plan.contains("IX_AUFTRAG_OFFEN_ANUMM") && !plan.contains("SORT")
                         && !plan.contains("IX_AUFTRAG_ANUMM"),
                     qPrintable(plan + " <- " + statement.value(0).toString()));
        }
    }
};

QTEST_MAIN(TestSearchPlans)
#include "tst_searchplans.moc"
