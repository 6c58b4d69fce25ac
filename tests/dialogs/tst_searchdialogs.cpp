/*
 * Tests the six search dialogs against a filled test database, along with the search list's error
 * handling and paging. Each test builds a dialog, registers a whenShown handler that records what
 * the grid shows and acts through act(), then calls GetKey. GetKey shows the dialog, writes the
 * chosen key into its argument and returns the result the tests compare. The recorded values are
 * checked only after GetKey returns, because the handler runs inside it. act queues a reject
 * whenever the dialog is still visible after its action, so a test whose action did not close the
 * dialog still ends.
 */
#include "Fixture.h"
#include "ModalHelper.h"

#include "data/DbErrors.h"
#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/FSearch.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// qFatal aborts the test run on an unknown name, so no value is returned after it.
std::unique_ptr<TFrmSearch> makeDialog(const QString &name, TDbConnection &connection)
{
    if (name == "Kunde")
        return std::make_unique<TFrmSearchKunde>(connection);
    if (name == "Lieferant")
        return std::make_unique<TFrmSearchLieferant>(connection);
    if (name == "Mitarbeiter")
        return std::make_unique<TFrmSearchMitarbeiter>(connection);
    if (name == "Offert")
        return std::make_unique<TFrmSearchOffert>(connection);
    if (name == "Auftrag")
        return std::make_unique<TFrmSearchAuftrag>(connection);
    if (name == "Tat")
        return std::make_unique<TFrmSearchTat>(connection);
    qFatal("unknown dialog %s", qPrintable(name));
}

// Some fixtures are built to be excluded. O3 has a fourth value and O4 has no order number, and
// the order list is expected to omit both while the offer list keeps O4. Activity 21 names 20 as
// its third value, and the activity list is expected to omit it.
void fillMasterData(TestDatabase &db)
{
    Fixture::customer(db, "K10", "Alpha");
    Fixture::customer(db, "K20", "Beta");
    Fixture::customer(db, "M5", "Gamma");
    Fixture::supplier(db, "L1", "Eisen");
    Fixture::supplier(db, "L2", "Holz");
    Fixture::employee(db, "M1", "Maier");
    Fixture::employee(db, "M2", "Huber");
    Fixture::order(db, "O1", "A100", "K10");
    Fixture::order(db, "O2", "A050", "K10");
    Fixture::order(db, "O3", "A200", "K20", "2026-01-31");
    Fixture::order(db, "O4", QString(), "K20");
    Fixture::activity(db, "10", "Montage", "10");
    Fixture::activity(db, "20", "Service", "20");
    Fixture::activity(db, "21", "Service Nacht", "20");
}

// The first column of the grid's rows, as the user sees them.
QStringList shownKeys(const TFrmSearch &dialog)
{
    // Only the rows the model currently holds are read. For a list that loads in batches, this is
    // what has been fetched so far.
    QStringList keys;
    const QAbstractItemModel *model = dialog.Grid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        keys << model->index(row, 0).data().toString();
    return keys;
}

QString selectedKey(const TFrmSearch &dialog)
{
    // currentRow is negative when nothing is selected, which yields an empty key.
    const int row = dialog.Grid()->currentRow();
    return row < 0 ? QString() : dialog.Grid()->model()->index(row, 0).data().toString();
}

void waitForKeySearch()
{
    // Waits out the key search's change delay plus a 200 ms margin, so its delayed filter has been
    // applied before OK.
    QTest::qWait(TQunSearchEdit::ChangeDelayMs + 200);
}

// What the user does in the dialog: "ok", "cancel", "enter" (Enter in the key search),
// "gridenter" (next row, Enter in the grid), "type:TEXT" (type, wait for the list, OK),
// "fast:TEXT" (type and OK at once), "scan:TEXT" (type and Enter at once, as a scanner does),
// "key:NAME" (Down or PageDown in the key search, then OK), "dblclick:ROW".
void act(TFrmSearch &dialog, const QString &action)
{
    // For "type:ZZ" the verb is "type" and the argument is "ZZ". An action without a colon gets an
    // empty argument.
    const QString verb = action.section(u':', 0, 0);
    const QString argument = action.section(u':', 1);
    if (verb == "ok") {
        dialog.btOk->click();
    } else if (verb == "cancel") {
        dialog.btAbbrechen->click();
    } else if (verb == "enter") {
        QTest::keyClick(dialog.seKurzzeichen, Qt::Key_Return);
    } else if (verb == "gridenter") {
        // Down moves from the preselected row to the next one before Return confirms. On the order
        // list, this goes from A050 to A100.
        QTest::keyClick(dialog.Grid(), Qt::Key_Down);
        QTest::keyClick(dialog.Grid(), Qt::Key_Return);
    } else if (verb == "type") {
        // After typing, the test waits for the delayed filter. "type:ZZ" therefore leaves an empty
        // list before OK is clicked.
        QTest::keyClicks(dialog.seKurzzeichen, argument);
        waitForKeySearch();
        dialog.btOk->click();
    } else if (verb == "fast") {
        // OK is clicked before the change delay has run out. The "fast:M" row expects the pending
        // text to decide the key anyway, giving M5.
        QTest::keyClicks(dialog.seKurzzeichen, argument);
        dialog.btOk->click();
    } else if (verb == "scan") {
        // Return follows the typed text immediately with no wait, as a scanner sends it. The scan
        // rows expect the text to filter before Enter takes a row.
        QTest::keyClicks(dialog.seKurzzeichen, argument);
        QTest::keyClick(dialog.seKurzzeichen, Qt::Key_Return);
    } else if (verb == "key") {
        dialog.seKurzzeichen->setFocus();
        // Any argument other than "Down" sends PageDown. Both rows expect the move from A050 to
        // A100.
        QTest::keyClick(dialog.seKurzzeichen, argument == "Down" ? Qt::Key_Down : Qt::Key_PageDown);
        dialog.btOk->click();
    } else if (verb == "dblclick") {
        TSearchGrid *grid = dialog.Grid();
        // The row is clicked first so it becomes current, then double-clicked at the centre of its
        // cell in column 0. A double click alone is expected to confirm.
        const QPoint at = grid->visualRect(grid->model()->index(argument.toInt(), 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Whatever the action did, the dialog must not stay open.
    if (dialog.isVisible())
        QTimer::singleShot(0, &dialog, &QDialog::reject);
}

} // namespace

class TestSearchDialogs : public QObject
{
    Q_OBJECT

private slots:
    // shown is the key preselected when the dialog appears, keyOut is the key GetKey writes back,
    // and result is its return value. OK on an empty list returns true with an empty key for
    // orders and offers, but false for suppliers and employees. The offer search starts on its
    // first row, O4, whatever key it is given.
    void getKey_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("keyOut");
        QTest::newRow("order exact") << "Auftrag" << "A100" << "ok" << "A100" << true << "A100";
        // A key not in the list, such as A999, preselects the first order, A050.
        QTest::newRow("order unknown key") << "Auftrag" << "A999" << "ok" << "A050" << true << "A050";
        QTest::newRow("order enter in key search") << "Auftrag" << "A100" << "enter" << "A100" << true << "A100";
        QTest::newRow("order enter in grid") << "Auftrag" << "" << "gridenter" << "A050" << true << "A100";
        QTest::newRow("order ok on empty list") << "Auftrag" << "" << "type:ZZ" << "A050" << true << "";
        QTest::newRow("order double click") << "Auftrag" << "" << "dblclick:1" << "A050" << true << "A100";
        QTest::newRow("order scanned, Enter at once") << "Auftrag" << "" << "scan:A1" << "A050" << true << "A100";
        // "1001" matches no order number. Enter then confirms an empty list, returning true with
        // an empty key.
        QTest::newRow("order scan that matches nothing") << "Auftrag" << "" << "scan:1001" << "A050" << true << "";
        QTest::newRow("order Down in key search") << "Auftrag" << "" << "key:Down" << "A050" << true << "A100";
        QTest::newRow("order Page Down in key search") << "Auftrag" << "" << "key:PageDown" << "A050" << true << "A100";
        QTest::newRow("offer starts on first row") << "Offert" << "A100" << "ok" << "O4" << true << "O4";
        QTest::newRow("offer ok on empty list") << "Offert" << "" << "type:ZZ" << "O4" << true << "";
        QTest::newRow("activity exact") << "Tat" << "20" << "ok" << "20" << true << "20";
        // Typing 2 narrows the activity list to 20, because 21 is not listed. Enter takes 20 even
        // though the key passed in was 10.
        QTest::newRow("activity scanned, Enter at once") << "Tat" << "10" << "scan:2" << "10" << true << "20";
        QTest::newRow("supplier exact") << "Lieferant" << "L2" << "ok" << "L2" << true << "L2";
        QTest::newRow("supplier ok on empty list") << "Lieferant" << "" << "type:ZZ" << "L1" << false << "";
        QTest::newRow("supplier double click") << "Lieferant" << "" << "dblclick:1" << "L1" << true << "L2";
        QTest::newRow("employee unknown key") << "Mitarbeiter" << "M9" << "ok" << "M1" << true << "M1";
        QTest::newRow("employee ok on empty list") << "Mitarbeiter" << "" << "type:X" << "M1" << false << "";
        // The customer search preselects a nearby key when there is no exact match: K15 gives K20,
        // and so does KZ.
        QTest::newRow("customer nearest") << "Kunde" << "K15" << "ok" << "K20" << true << "K20";
        QTest::newRow("customer nearest behind all") << "Kunde" << "KZ" << "ok" << "K20" << true << "K20";
        QTest::newRow("customer key typed just before ok") << "Kunde" << "" << "fast:M" << "K10" << true << "M5";
        QTest::newRow("cancel customer") << "Kunde" << "K10" << "cancel" << "K10" << false << "";
        QTest::newRow("cancel offer") << "Offert" << "" << "cancel" << "O4" << false << "";
        QTest::newRow("cancel activity") << "Tat" << "10" << "cancel" << "10" << false << "";
    }
    void getKey()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(bool, result);
        QFETCH(QString, keyOut);
        TestDatabase db;
        fillMasterData(db);
        const auto search = makeDialog(dialog, db.connection());
        QString selectedAtShow;
        // The handler runs inside GetKey once the dialog is visible. It records the preselected
        // key before act moves the selection.
        whenShown(search.get(), [&](QWidget *) {
            selectedAtShow = selectedKey(*search);
            act(*search, action);
        });
        // GetKey reads k as the starting key and overwrites it. After a cancel, it leaves k empty.
        QString k = key;
        QCOMPARE(search->GetKey(k), result);
        QCOMPARE(selectedAtShow, shown);
        QCOMPARE(k, keyOut);
        // Nothing stays open between calls.
        QVERIFY(!search->DataSet().isOpen());
        // A row count of 0 means no rows are kept after the dialog closes.
        QCOMPARE(search->DataSet().rowCount(), 0);
    }

    // keys is the first grid column in display order. The expected lists encode each dialog's
    // selection and sort order, for example offers with O4 first and orders sorted by order
    // number.
    void listedRows_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("orders: open, with order number") << "Auftrag" << QStringList{"A050", "A100"};
        QTest::newRow("offers: open") << "Offert" << QStringList{"O4", "O2", "O1"};
        QTest::newRow("activities: own booking activity") << "Tat" << QStringList{"10", "20"};
        QTest::newRow("customers: all") << "Kunde" << QStringList{"K10", "K20", "M5"};
        QTest::newRow("employees: all") << "Mitarbeiter" << QStringList{"M1", "M2"};
    }
    void listedRows()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, keys);
        TestDatabase db;
        fillMasterData(db);
        const auto search = makeDialog(dialog, db.connection());
        QStringList listed;
        whenShown(search.get(), [&](QWidget *) {
            listed = shownKeys(*search);
            search->btAbbrechen->click();
        });
        // GetKey is called only to show the dialog. Its result is ignored because the handler
        // cancels.
        QString key;
        search->GetKey(key);
        QCOMPARE(listed, keys);
    }

    // The same dialog object is shown twice. The key-search text from the first call, upper-cased
    // to K, is expected to stay in the edit fully selected, and to keep filtering the list to K10
    // and K20.
    void customerKeepsItsKeySearch()
    {
        TestDatabase db;
        fillMasterData(db);
        TFrmSearchKunde search(db.connection());
        // "type:k" waits for the filter, and OK then takes the first match, K10.
        whenShown(&search, [&](QWidget *) { act(search, "type:k"); });
        QString key;
        QVERIFY(search.GetKey(key));
        QCOMPARE(key, QString("K10"));

        QString text, selected;
        QStringList listed;
        whenShown(&search, [&](QWidget *) {
            text = search.seKurzzeichen->text();
            selected = search.seKurzzeichen->selectedText();
            listed = shownKeys(search);
            search.btAbbrechen->click();
        });
        key.clear();
        // The second showing is cancelled, so GetKey returns false.
        QVERIFY(!search.GetKey(key));
        QCOMPARE(text, QString("K"));
        QCOMPARE(selected, QString("K"));
        QCOMPARE(listed, (QStringList{"K10", "K20"}));
    }

    // Enter in the all-columns search filters and keeps the dialog open; the next call
    // starts unfiltered with that search empty.
    void activityAllColumnsSearch()
    {
        TestDatabase db;
        fillMasterData(db);
        TFrmSearchTat search(db.connection());
        QStringList filtered;
        bool openAfterEnter = false;
        QList<int> widths;
        whenShown(&search, [&](QWidget *) {
            // gsSearch is the all-columns search. "mont" matches the name Montage, which belongs
            // to activity 10.
            QTest::keyClicks(search.gsSearch, "mont");
            QTest::keyClick(search.gsSearch, Qt::Key_Return);
            // Read right after Enter, inside the handler, to show that Enter did not close the
            // dialog.
            openAfterEnter = search.isVisible();
            filtered = shownKeys(search);
            // The first two column widths after filtering are compared below with fixed expected
            // values.
            widths = {search.Grid()->columnWidth(0), search.Grid()->columnWidth(1)};
            search.btOk->click();
        });
        QString key;
        QVERIFY(search.GetKey(key));
        QVERIFY(openAfterEnter);
        QCOMPARE(filtered, QStringList{"10"});
        QCOMPARE(key, QString("10"));
        QCOMPARE(widths, (QList<int>{102, 300}));

        // The value starts as "unset", so an empty result shows the handler really read the field.
        QString allColumnsText = "unset";
        QStringList listed;
        whenShown(&search, [&](QWidget *) {
            allColumnsText = search.gsSearch->text();
            listed = shownKeys(search);
            search.btAbbrechen->click();
        });
        key.clear();
        search.GetKey(key);
        QCOMPARE(allColumnsText, QString());
        QCOMPARE(listed, (QStringList{"10", "20"}));
    }

    // A character the database cannot hold is refused before the filter reaches the database:
    // the message names it in German and the list keeps the filter it had. The edit refuses
    // such characters as they are typed; here that guard is taken away.
    void refusedFilterKeepsThePreviousOne()
    {
        TestDatabase db;
        fillMasterData(db);
        TFrmSearchKunde search(db.connection());
        TSearchFilter filterBefore, filterAfter;
        QStringList listedBefore, listedAfter;
        std::shared_ptr<QString> message;
        whenShown(&search, [&](QWidget *) {
            QTest::keyClicks(search.gsSearch, "alp");
            QTest::keyClick(search.gsSearch, Qt::Key_Return);
            // The data set's filter is captured after a valid search, so it can be compared with
            // the filter after the refused one.
            filterBefore = search.DataSet().filter();
            listedBefore = shownKeys(search);
            search.gsSearch->setValidator(nullptr);
            search.gsSearch->setText(QString::fromUtf8("€"));
            // whenMessageBox is registered before Enter, so the text of the message shown on Enter
            // lands in the shared string.
            message = whenMessageBox();
            QTest::keyClick(search.gsSearch, Qt::Key_Return);
            filterAfter = search.DataSet().filter();
            listedAfter = shownKeys(search);
            search.btAbbrechen->click();
        });
        QString key;
        search.GetKey(key);
        QVERIFY(message);
        QVERIFY2(message->contains(QString::fromUtf8("Das Zeichen \u201e€\u201c kann nicht gespeichert werden")),
                 qPrintable(*message));
        // "alp" matches only the customer Alpha, K10.
        QCOMPARE(listedBefore, QStringList{"K10"});
        QCOMPARE(filterAfter, filterBefore);
        QCOMPARE(listedAfter, listedBefore);
    }

    // A row that the database cannot deliver while the list scrolls ends the list with the
    // database's error, which the dialog shows; the rows before it stay.
    void errorWhileScrolling()
    {
        TestDatabase db;
        TSearchList list(db.connection());
        // The 500th row divides by zero, in the third batch of rows; the employee reads the
        // terminal's message, the engine's text goes to the log.
        list.setSql({"select n, 1 / (n - 500) as x from (select row_number() over () as n",
                     "from RDB$TYPES a cross join RDB$TYPES b rows 1000)"});
        // readFailed carries the text meant for the user. The test expects
        // DbText::kDatenbankfehler here, not the engine's own text.
        QSignalSpy failed(&list, &TSearchList::readFailed);
        list.open();
        // fetchMore is called until canFetchMore is false. The read error is expected to end
        // fetching, which lets the loop stop.
        while (list.canFetchMore())
            list.fetchMore();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), DbText::kDatenbankfehler);
        // Rows 1 to 499 arrive. Row 500 fails, and nothing from that batch onward is kept.
        QCOMPARE(list.rowCount(), 499);
        list.close();
    }

    // Many orders, started at a key far down: the list reads neither the rows before the key
    // nor those behind it at once. Scrolling up brings the rows before it, Ctrl+End and
    // Ctrl+Home reach the last and the first row, and the whole list is the database's, in
    // order, each row once.
    void largeOrderList()
    {
        TestDatabase db;
        Fixture::customer(db, "K1", "Kunde");
        // Creates orders 0 to 2999. Every n divisible by 7 gets a closing date, which makes 429
        // orders closed (0, 7, …, 2996) and leaves 3000 − 429 = 2571 open.
        db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASABGESCHL, ASMONTZULG) "
                "select 'O' || lpad(n, 5, '0'), 'A' || lpad(n, 5, '0'), 'K1', '2026-06-30', "
                "iif(mod(n, 7) = 0, '2026-01-31', null), '...' from "
                "(select row_number() over () - 1 as n from RDB$TYPES a cross join RDB$TYPES b rows 3000)");
        // expected is the database's own list of open, numbered orders in ANUMM order. It is the
        // reference for the complete grid.
        QStringList expected;
        for (const QVariantList &row :
             db.rows("select ANUMM from AUFTRAG where ASABGESCHL is null and ANUMM is not null order by ANUMM"))
            expected << row.first().toString();
        QCOMPARE(expected.size(), 2571);
        TFrmSearchAuftrag search(db.connection());
        TSearchGrid *grid = search.Grid();
        int rowsAtShow = 0;
        bool keyVisible = false;
        QString selected, selectedAfterScrolling, firstAfterScrolling, last, first;
        QStringList listed;
        whenShown(&search, [&](QWidget *) {
            // Captured at show time. It is checked below to be under 1000, which shows the list
            // did not read everything at once.
            rowsAtShow = search.DataSet().rowCount();
            selected = selectedKey(search);
            // True when the preselected row's rectangle lies inside the visible viewport.
            keyVisible = grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex()));
            // Jumps to the top up to 100 times. Each jump can load earlier rows and push the
            // scroll bar down again, so the loop ends only when the bar is at 0 and nothing
            // remains before.
            for (int i = 0; i < 100 && (grid->verticalScrollBar()->value() > 0 || search.DataSet().canFetchBefore());
                 ++i) {
                grid->verticalScrollBar()->setValue(0);
                QCoreApplication::processEvents();
            }
            selectedAfterScrolling = selectedKey(search);
            // The first key is read only once no earlier rows remain. Otherwise the empty string
            // makes the comparison fail.
            firstAfterScrolling = search.DataSet().canFetchBefore() ? QString() : shownKeys(search).value(0);
            // Ctrl+End is expected to load up to and select the last row, and Ctrl+Home the first.
            // After both, listed holds the whole list.
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            last = selectedKey(search);
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            first = selectedKey(search);
            listed = shownKeys(search);
            search.btAbbrechen->click();
        });
        // A02346 is open because 2346 is not a multiple of 7 (7 × 335 = 2345). The handler
        // cancels, so GetKey returns false.
        QString key = "A02346";
        QVERIFY(!search.GetKey(key));
        QCOMPARE(selected, QString("A02346"));
        QVERIFY(keyVisible);
        QVERIFY2(rowsAtShow < 1000, qPrintable(QString::number(rowsAtShow)));
        QCOMPARE(selectedAfterScrolling, QString("A02346"));
        QCOMPARE(firstAfterScrolling, expected.first());
        QCOMPARE(last, expected.last());
        QCOMPARE(first, expected.first());
        QCOMPARE(listed, expected);
    }
};

QTEST_MAIN(TestSearchDialogs)
#include "tst_searchdialogs.moc"
