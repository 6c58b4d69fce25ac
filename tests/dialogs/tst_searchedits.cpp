/*
 * Tests the two search edits and the search list beneath the dialogs. TQunSearchEdit filters a
 * list by key prefix after a typing delay, and TQunGridSearchEdit matches the typed text against
 * every searched column of a grid. Both add to a TSearchFilter through AppendFilterSQL; a filter
 * is a condition text plus named parameter values, and shown() flattens it into comparable text.
 * Some tests compare that text directly. Others set the filter on a TSearchList over a test
 * database, open it, and read back the keys. Further tests cover the delay timer and its
 * OnSetFilter signal, characters that are refused, reversing an ORDER BY, and a list opened in its
 * middle that reads backwards.
 */
#include "Fixture.h"
#include "ModalHelper.h"

#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/SearchGrid.h"
#include "dialogs/SearchList.h"
#include "dialogs/SqlText.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList orderQuery()
{
    // Orders sorted by ANUMM. The key search is expected to take ANUMM as its field for this list.
    return {"SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST ", "FROM AUFTRAG", "ORDER BY ANUMM"};
}

// The lists the search dialogs are built on.
void configure(TSearchList &list, const QString &kind)
{
    // Customers and employees are given as a table with key columns. Orders and activities are
    // given as SQL text split into parts.
    if (kind == "kunde")
        list.setTable("KUNDEN", "KDNUMM", "KDNUMM");
    else if (kind == "mitarbeiter")
        list.setTable("MITARBEI", "MINUMM", "MINUMM");
    else if (kind == "auftrag")
        list.setSql(orderQuery());
    else if (kind == "tat")
        list.setSql({"select TaNumm,TaName ", "from Taetigke", "where TaNumm=TaRmTat", "order by TaNumm"});
    else
        qFatal("unknown list %s", qPrintable(kind));
}

QList<TSearchColumn> columns(const QStringList &fields)
{
    QList<TSearchColumn> result;
    for (const QString &f : fields)
        result << TSearchColumn{f, f, 80};
    return result;
}

QStringList keysOf(TSearchList &list, const QString &field)
{
    // Every remaining batch is fetched first, so rowCount and value cover the whole list.
    while (list.canFetchMore())
        list.fetchMore();
    QStringList keys;
    for (int row = 0; row < list.rowCount(); ++row)
        keys << list.value(row, field);
    return keys;
}

// The parameter is cast to a long VARCHAR and escaped with a backslash, so typed % and _ are
// matched literally, as the wildcard rows show.
const QString Like = " LIKE CAST(:ALLCOLUMNS AS VARCHAR(8000)) ESCAPE '\\'";
// The expected all-columns condition for the five customer fields: one UPPER(field) LIKE per
// column, joined by OR.
const QString CustomerGrid = "UPPER(KDNUMM)" + Like + " OR UPPER(KDNAME1)" + Like + " OR UPPER(KDSTRAS)" + Like
                             + " OR UPPER(KDPLZ)" + Like + " OR UPPER(KDORT)" + Like;

// A filter as one text: its condition, then each parameter's value.
QString shown(const TSearchFilter &filter)
{
    // Parameter names are sorted, so the text does not depend on the order in which the values are
    // stored.
    QStringList names = filter.values.keys();
    names.sort();
    QString text = filter.condition;
    for (const QString &name : names)
        text += " [" + name + "=" + filter.values.value(name).toString() + "]";
    return text;
}

} // namespace

class TestSearchEdits : public QObject
{
    Q_OBJECT

private slots:
    // host is the condition already in the filter, and the key condition is joined to it with AND.
    // maxLength is expected to follow the key field: 10 for ANUMM, MINUMM and TaNumm, and 16 for
    // KDNUMM.
    void keySearchCondition_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("empty text") << "auftrag" << "AsAbgeschl is NULL" << "" << "AsAbgeschl is NULL" << 10;
        QTest::newRow("order prefix") << "auftrag" << "AsAbgeschl is NULL" << "A1"
                                      << "AsAbgeschl is NULL AND ANUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=A1]" << 10;
        // The apostrophe goes into the parameter value, not into the condition text.
        QTest::newRow("apostrophe") << "kunde" << "" << "12'5" << "KDNUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=12'5]" << 16;
        // Typed letters reach the parameter in capitals, so "ab" becomes AB.
        QTest::newRow("typed in capitals") << "mitarbeiter" << "" << "ab"
                                           << "MINUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=AB]" << 10;
        // The field keeps the spelling it has in the query text, TaNumm.
        QTest::newRow("query field as written") << "tat" << "" << "x" << "TaNumm || '' STARTING WITH :KEYSEARCH [KEYSEARCH=X]"
                                                << 10;
    }
    void keySearchCondition()
    {
        QFETCH(QString, list);
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(int, maxLength);
        TestDatabase db;
        TSearchList dataSet(db.connection());
        configure(dataSet, list);
        TQunSearchEdit edit;
        edit.SetDataSet(&dataSet);
        // A typed and removed character determines the search field with an empty text.
        QTest::keyClicks(&edit, typed.isEmpty() ? QString("q") : typed);
        if (typed.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Backspace);
        // The filter starts as the host condition with no parameters.
        TSearchFilter condition{host, {}};
        edit.AppendFilterSQL(condition);
        QCOMPARE(shown(condition), filter);
        QCOMPARE(edit.maxLength(), maxLength);
    }

    // The typed text is upper-cased and wrapped in %…%. One LIKE per searched column is ORed
    // inside parentheses, and the group is joined to the host condition with AND. With empty text,
    // the host condition stays alone.
    void gridCondition_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        const QStringList customerFields{"KDNUMM", "KDNAME1", "KDSTRAS", "KDPLZ", "KDORT"};
        QTest::newRow("customer grid") << "kunde" << customerFields << "" << "ab"
                                       << "(" + CustomerGrid + ") [ALLCOLUMNS=%AB%]";
        QTest::newRow("after a host condition") << "kunde" << customerFields << "KDAKTIV=1" << "ab"
                                                << "KDAKTIV=1 AND (" + CustomerGrid + ") [ALLCOLUMNS=%AB%]";
        QTest::newRow("empty text") << "kunde" << customerFields << "KDAKTIV=1" << "" << "KDAKTIV=1";
        QTest::newRow("apostrophe") << "kunde" << QStringList{"KDNUMM"} << "" << "12'5"
                                    << "(UPPER(KDNUMM)" + Like + ") [ALLCOLUMNS=%12'5%]";
        QTest::newRow("wildcards are plain") << "kunde" << QStringList{"KDNUMM"} << "" << "5%_\\"
                                             << "(UPPER(KDNUMM)" + Like + ") [ALLCOLUMNS=%5\\%\\_\\\\%]";
        // ASFERTDAT and BERECHNET are not searched, so with no searched column the host condition
        // stays alone.
        QTest::newRow("no searched column") << "auftrag" << QStringList{"ASFERTDAT", "BERECHNET"} << "A=1" << "x" << "A=1";
        // KDNAME_, KDORT_, KDPLZ_, LIAN_ORT_ and LIAN_PLZ_SEARCHABLE become sub-selects on KUNDEN
        // or KDANSPRECH. The address fields pick KDANSPRECH when the order names a contact id.
        // MLBESTNR_SEARCHABLE becomes plain MLBESTNR, X_SEARCHABLE_Y is used as written, and
        // ASFERTDAT and BERECHNET are left out.
        QTest::newRow("special columns")
            << "auftrag"
            << QStringList{"ANUMM", "ASFERTDAT", "BERECHNET", "KDNAME_SEARCHABLE", "KDORT_SEARCHABLE", "KDPLZ_SEARCHABLE",
                           "LIAN_ORT_SEARCHABLE", "LIAN_PLZ_SEARCHABLE", "MLBESTNR_SEARCHABLE", "X_SEARCHABLE_Y"}
            << "" << "q"
            << "(UPPER(ANUMM)" + Like + " OR "
               "(Select UPPER(KDNAME1) from KUNDEN WHERE KDNUMM=AUFTRAG.AKDNUMM)" + Like + " OR "
               "IIF(AUFTRAG.AKDNUMM_AID is NULL,(Select KDORT from KUNDEN WHERE KDNUMM=AUFTRAG.AKDNUMM),"
               "(Select KAORT from KDANSPRECH WHERE KAID=AUFTRAG.AKDNUMM_AID))" + Like + " OR "
               "IIF(AUFTRAG.AKDNUMM_AID is NULL,(Select KDPLZ from KUNDEN WHERE KDNUMM=AUFTRAG.AKDNUMM),"
               "(Select KAPLZ from KDANSPRECH WHERE KAID=AUFTRAG.AKDNUMM_AID))" + Like + " OR "
               "IIF(AUFTRAG.ALIANSCHRI_AID is NULL,(Select KDORT from KUNDEN WHERE KDNUMM=AUFTRAG.ALIANSCHRI),"
               "(Select KAORT from KDANSPRECH WHERE KAID=AUFTRAG.ALIANSCHRI_AID))" + Like + " OR "
               "IIF(AUFTRAG.ALIANSCHRI_AID is NULL,(Select KDPLZ from KUNDEN WHERE KDNUMM=AUFTRAG.ALIANSCHRI),"
               "(Select KAPLZ from KDANSPRECH WHERE KAID=AUFTRAG.ALIANSCHRI_AID))" + Like + " OR "
               "UPPER(MLBESTNR)" + Like + " OR UPPER(X_SEARCHABLE_Y)" + Like + ") [ALLCOLUMNS=%Q%]";
    }
    void gridCondition()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, fields);
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        TestDatabase db;
        TSearchList dataSet(db.connection());
        configure(dataSet, list);
        dataSet.setColumns(columns(fields));
        TSearchGrid grid;
        grid.setList(&dataSet);
        TQunGridSearchEdit edit;
        edit.SetSuchGrid(&grid);
        QTest::keyClicks(&edit, typed);
        TSearchFilter condition{host, {}};
        edit.AppendFilterSQL(condition);
        QCOMPARE(shown(condition), filter);
    }

    // The conditions on the database: quotes and wildcards stay inside their own condition.
    void searchOnDatabase_data()
    {
        // allColumns chooses the all-columns edit; otherwise the key edit is used. keys are the
        // customer numbers found, in list order.
        QTest::addColumn<bool>("allColumns");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("percent is plain") << true << "50%" << QStringList{"50%"};
        // _ is literal, so "halle _" matches no name. As a wildcard, it would have matched Halle 5
        // and Halle 50.
        QTest::newRow("underscore is plain") << true << "halle _" << QStringList{};
        // % alone is searched as a literal character, so only the key 50% matches.
        QTest::newRow("percent alone") << true << "%" << QStringList{"50%"};
        QTest::newRow("apostrophe") << true << "o'b" << QStringList{"O'B"};
        QTest::newRow("quote cannot end the literal") << true << "x' OR 'a'='a" << QStringList{};
        QTest::newRow("parenthesis cannot end the group") << true << "%') OR (1=1 OR '%'='" << QStringList{};
        QTest::newRow("comment stays text") << true << "a' -- " << QStringList{};
        QTest::newRow("key prefix") << false << "k" << QStringList{"K1", "K2"};
        QTest::newRow("key prefix apostrophe") << false << "o'" << QStringList{"O'B"};
        // In the key search, % is literal too. No key starts with %, so nothing is found.
        QTest::newRow("key percent is no wildcard") << false << "%" << QStringList{};
        QTest::newRow("key percent as text") << false << "50%" << QStringList{"50%"};
        QTest::newRow("key quote cannot end the literal") << false << "k' OR '1'='1" << QStringList{};
        // "weiß" is expected to find W1 by its name and S1 inside Schweißen, in spite of the
        // different capitalisation.
        QTest::newRow("sharp s in a name") << true << QString::fromUtf8("weiß") << QStringList{"S1", "W1"};
        QTest::newRow("sharp s inside a word") << true << QString::fromUtf8("schweiß") << QStringList{"S1"};
        QTest::newRow("sharp s in a street") << true << QString::fromUtf8("straße") << QStringList{"S1"};
        // The lower-case "µÿ" and "café" are expected to match M1's name "Café µÿ".
        QTest::newRow("micro and y diaeresis") << true << QString::fromUtf8("µÿ") << QStringList{"M1"};
        QTest::newRow("accented capitals") << true << QString::fromUtf8("café") << QStringList{"M1"};
    }
    void searchOnDatabase()
    {
        QFETCH(bool, allColumns);
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        TestDatabase db;
        Fixture::customer(db, "K1", "Halle 50");
        Fixture::customer(db, "K2", "Halle 5");
        Fixture::customer(db, "O'B", "O'Brien");
        Fixture::customer(db, "50%", "Rabatt");
        Fixture::customer(db, "W1", QString::fromUtf8("Weiß Sabine"));
        Fixture::customer(db, "S1", QString::fromUtf8("Schweißen Industriestraße 12"));
        Fixture::customer(db, "M1", QString::fromUtf8("Café µÿ"));
        TSearchList list(db.connection());
        configure(list, "kunde");
        list.setColumns(columns({"KDNUMM", "KDNAME1"}));
        TSearchGrid grid;
        grid.setList(&list);
        TQunSearchEdit keySearch;
        keySearch.SetDataSet(&list);
        TQunGridSearchEdit allSearch;
        allSearch.SetSuchGrid(&grid);
        // Only one edit gets text. The other appends nothing, so the filter carries a single
        // condition.
        if (allColumns)
            allSearch.setText(typed);
        else
            keySearch.SetTextWithOutTimer(typed);
        TSearchFilter filter;
        keySearch.AppendFilterSQL(filter);
        allSearch.AppendFilterSQL(filter);
        // A non-empty filter shows the edit produced a condition, so an empty key list means no
        // match rather than no filter.
        QVERIFY(!filter.isEmpty());
        list.setFilter(filter);
        list.open();
        QCOMPARE(keysOf(list, "KDNUMM"), keys);
    }

    // The address columns of an order come from its customer or, when it names one, from the
    // contact person.
    void specialColumnsOnDatabase_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offers");
        QTest::newRow("customer name") << "KDNAME_SEARCHABLE" << "halle" << QStringList{"O1", "O2"};
        QTest::newRow("postcode of the customer") << "KDPLZ_SEARCHABLE" << "8010" << QStringList{"O1"};
        QTest::newRow("postcode of the contact") << "KDPLZ_SEARCHABLE" << "4020" << QStringList{"O2"};
        QTest::newRow("place of the contact") << "KDORT_SEARCHABLE" << "LINZ" << QStringList{"O2"};
        QTest::newRow("delivery postcode") << "LIAN_PLZ_SEARCHABLE" << "8010" << QStringList{"O3"};
        QTest::newRow("delivery place") << "LIAN_ORT_SEARCHABLE" << "GRAZ" << QStringList{"O3"};
    }
    void specialColumnsOnDatabase()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, offers);
        TestDatabase db;
        // O1 uses K1's own address. O2 names contact 7 of K1, with 4020 LINZ. O3 belongs to K2 but
        // has K1 as its delivery address.
        db.exec("insert into KUNDEN (KDNUMM, KDNAME1, KDPLZ, KDORT) values ('K1', 'Halle', '8010', 'GRAZ')");
        db.exec("insert into KUNDEN (KDNUMM, KDNAME1, KDPLZ, KDORT) values ('K2', 'Werft', '1010', 'WIEN')");
        db.exec("insert into KDANSPRECH (KAID, KAKDNUMM, KAPLZ, KAORT) values (7, 'K1', '4020', 'LINZ')");
        Fixture::order(db, "O1", "A1", "K1");
        Fixture::order(db, "O2", "A2", "K1");
        db.exec("update AUFTRAG set AKDNUMM_AID = 7 where AOFNUMM = 'O2'");
        Fixture::order(db, "O3", "A3", "K2");
        db.exec("update AUFTRAG set ALIANSCHRI = 'K1' where AOFNUMM = 'O3'");
        TSearchList list(db.connection());
        configure(list, "auftrag");
        list.setColumns(columns({field}));
        TSearchGrid grid;
        grid.setList(&list);
        TQunGridSearchEdit edit;
        edit.SetSuchGrid(&grid);
        edit.setText(typed);
        TSearchFilter filter;
        edit.AppendFilterSQL(filter);
        list.setFilter(filter);
        list.open();
        QCOMPARE(keysOf(list, "AOFNUMM"), offers);
    }

    // Keystrokes within 300 ms of each other filter once, after the last; the colour follows
    // whether the filter left rows.
    void keySearchTimer()
    {
        TestDatabase db;
        Fixture::customer(db, "ABC1", "Eins");
        TSearchList list(db.connection());
        configure(list, "kunde");
        list.open();
        TQunSearchEdit edit;
        edit.SetDataSet(&list);
        QStringList applied;
        connect(&edit, &TQunSearchEdit::OnSetFilter, [&] {
            TSearchFilter filter;
            edit.AppendFilterSQL(filter);
            applied << shown(filter);
            list.setFilter(filter);
        });
        // Keys 50 ms apart stay within the delay, so no filter is applied before the delay after
        // the last key runs out.
        QTest::keyClicks(&edit, "abc", Qt::NoModifier, 50);
        QCOMPARE(applied.size(), 0);
        QTRY_COMPARE(applied.size(), 1);
        QCOMPARE(applied.first(), QString("KDNUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=ABC]"));
        // ABC matches ABC1, so the edit shows the search colour.
        QCOMPARE(edit.palette().color(QPalette::Base), TQunSearchEdit::searchColor());

        // ABCX matches no key. After its filter, the edit is expected to show the no-rows colour.
        QTest::keyClick(&edit, 'x');
        QTRY_COMPARE(applied.size(), 2);
        QCOMPARE(edit.palette().color(QPalette::Base), TQunSearchEdit::noRowsColor());
        // Waiting two delays shows that no further filter follows.
        QTest::qWait(2 * TQunSearchEdit::ChangeDelayMs);
        QCOMPARE(applied.size(), 2);
    }

    void keySearchEnterOutsideDialog()
    {
        TestDatabase db;
        TSearchList list(db.connection());
        configure(list, "kunde");
        TQunSearchEdit edit;
        edit.SetDataSet(&list);
        QSignalSpy filters(&edit, &TQunSearchEdit::OnSetFilter);
        QTest::keyClick(&edit, 'k');
        // Return filters at once, so one signal is there right away. The delayed filter from
        // typing k still follows, which makes a second.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(filters.size(), 1);
        QTRY_COMPARE(filters.size(), 2);
    }

    // Characters the database cannot store never enter a search; capitals are the database's.
    void unstorableCharactersRefused()
    {
        // Key events with their text, as a keyboard layout gives them; QTest::keyClicks only
        // knows Latin-1.
        const auto type = [](QWidget *w, const QString &text) {
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        TQunSearchEdit keySearch;
        type(&keySearch, QString::fromUtf8("weiß€Ω1"));
        // The key edit drops € and Ω and upper-cases the rest while keeping ß. The all-columns
        // edit drops the same characters but keeps the case.
        QCOMPARE(keySearch.text(), QString::fromUtf8("WEIß1"));
        TQunGridSearchEdit allSearch;
        type(&allSearch, QString::fromUtf8("weiß€Ω1"));
        QCOMPARE(allSearch.text(), QString::fromUtf8("weiß1"));
    }

    void keySearchWithoutTimer()
    {
        TestDatabase db;
        TSearchList list(db.connection());
        configure(list, "kunde");
        TQunSearchEdit edit;
        edit.SetDataSet(&list);
        QSignalSpy filters(&edit, &TQunSearchEdit::OnSetFilter);

        // SetTextWithOutTimer upper-cases "k1" and sets it without starting the delay. Neither
        // FilterIfPendingKeyPress nor waiting emits OnSetFilter afterwards.
        edit.SetTextWithOutTimer("k1");
        QCOMPARE(edit.text(), QString("K1"));
        TSearchFilter filter;
        edit.AppendFilterSQL(filter);
        QCOMPARE(shown(filter), QString("KDNUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=K1]"));
        edit.FilterIfPendingKeyPress();
        QTest::qWait(2 * TQunSearchEdit::ChangeDelayMs);
        QCOMPARE(filters.size(), 0);

        // A typed key starts the delay. FilterIfPendingKeyPress then filters at once, and the
        // delay does not fire a second time.
        QTest::keyClick(&edit, '2');
        edit.FilterIfPendingKeyPress();
        QCOMPARE(filters.size(), 1);
        QTest::qWait(2 * TQunSearchEdit::ChangeDelayMs);
        QCOMPARE(filters.size(), 1);
    }

    void invalidateFieldFindsTheNewField()
    {
        TestDatabase db;
        TSearchList orders(db.connection());
        configure(orders, "auftrag");
        TSearchList customers(db.connection());
        configure(customers, "kunde");
        TQunSearchEdit edit;
        edit.SetDataSet(&orders);
        QTest::keyClick(&edit, 'a');
        edit.SetDataSet(&customers);
        QTest::keyClick(&edit, 'b');
        // The field was found from the order list on the first key. It stays ANUMM after the data
        // set changes, until InvalidateField is called.
        QCOMPARE(edit.searchField(), QString("ANUMM"));
        edit.InvalidateField();
        QTest::keyClick(&edit, 'c');
        TSearchFilter filter;
        edit.AppendFilterSQL(filter);
        QCOMPARE(shown(filter), QString("KDNUMM || '' STARTING WITH :KEYSEARCH [KEYSEARCH=ABC]"));
        // The typed text ABC is kept across the change, and KDNUMM's length of 16 replaces ANUMM's
        // 10.
        QCOMPARE(edit.maxLength(), 16);
    }

    // A list started in its middle reads the rows before the start back to front.
    void reversedOrder_data()
    {
        // Only the outermost ORDER BY is reversed. Each direction flips, NULLS FIRST and NULLS
        // LAST swap, and a field without a direction gets DESC. An ORDER BY inside a sub-select or
        // a string literal is left alone.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("plain") << "select A from T\nORDER BY ANUMM" << "select A from T\nORDER BY ANUMM DESC";
        QTest::newRow("directions and nulls") << "select A from T order by x desc, y asc nulls last, z"
                                              << "select A from T order by x ASC, y DESC NULLS FIRST, z DESC";
        QTest::newRow("order inside a sub-select stays")
            << "select (select first 1 B from U order by B) from T where A = 'order by' order by A"
            << "select (select first 1 B from U order by B) from T where A = 'order by' order by A DESC";
        // Without an ORDER BY, the text is returned unchanged.
        QTest::newRow("no order") << "select A from T" << "select A from T";
    }
    void reversedOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reversed);
        QCOMPARE(SqlText::withReversedOrder(sql), reversed);
    }

    // A start in the middle of a list whose key can be empty: the rows before the start come
    // back to front, the rows without a key last, and the whole list is the database's, in
    // order, each row once, however the batches fall.
    void startInTheMiddle_data()
    {
        // With exact false, A sorts before every key and is expected to start at A00000. B sorts
        // after every key and is expected to start at the last key, A00599.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("startsAt");
        QTest::newRow("far down, keyless rows batches away") << "A00450" << true << "A00450";
        QTest::newRow("near the top, keyless rows in the first batch") << "A00005" << true << "A00005";
        QTest::newRow("before every key, only keyless rows before") << "A" << false << "A00000";
        QTest::newRow("behind every key") << "B" << false << "A00599";
    }
    void startInTheMiddle()
    {
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QString, startsAt);
        TestDatabase db;
        Fixture::customer(db, "K1", "Kunde");
        // 600 open orders and 250 open offers without an order number.
        db.exec("insert into AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASFERTDAT, ASMONTZULG) "
                "select 'O' || lpad(n, 5, '0'), iif(n < 600, 'A' || lpad(n, 5, '0'), null), 'K1', '2026-06-30', '...' "
                "from (select row_number() over () - 1 as n from RDB$TYPES a cross join RDB$TYPES b rows 850)");
        QStringList expected, expectedOffers;
        // NULL ANUMM values come back as empty strings, so the 250 keyless rows appear in expected
        // as empty entries.
        for (const QVariantList &row : db.rows("select ANUMM, AOFNUMM from AUFTRAG where ASABGESCHL is null order by ANUMM")) {
            expected << row.at(0).toString();
            expectedOffers << row.at(1).toString();
        }
        QCOMPARE(expected.size(), 850);
        TSearchList list(db.connection());
        configure(list, "auftrag");
        list.setFilter({"AsAbgeschl is NULL", {}});
        list.open();
        // With exact false, a neighbouring row is accepted when the key itself is missing. A
        // negative row would mean the start was not found.
        const int row = list.findInOrder(key, exact);
        QVERIFY(row >= 0);
        QCOMPARE(list.value(row, "ANUMM"), startsAt);
        // fetchBefore reads the rows before the start until none remain. keysOf then reads
        // everything after it.
        while (list.canFetchBefore())
            list.fetchBefore();
        QCOMPARE(keysOf(list, "ANUMM"), expected);
        // Rows without a key have no order among themselves; each of them is there once.
        QStringList offers = keysOf(list, "AOFNUMM");
        offers.sort();
        expectedOffers.sort();
        QCOMPARE(offers, expectedOffers);
    }

    // orderFields is passed as setTable's second argument. When it is empty and no key is given,
    // no search field is found; an unknown name is reported by that name.
    void searchFieldErrors_data()
    {
        QTest::addColumn<QString>("orderFields");
        QTest::addColumn<QString>("message");
        QTest::newRow("no order and no key") << "" << "Konnte Suchfeld nicht finden";
        QTest::newRow("unknown field") << "KDGIBTSNICHT" << "Feld 'KDGIBTSNICHT' nicht gefunden.";
    }
    void searchFieldErrors()
    {
        QFETCH(QString, orderFields);
        QFETCH(QString, message);
        TestDatabase db;
        TSearchList list(db.connection());
        list.setTable("KUNDEN", orderFields, QString());
        TQunSearchEdit edit;
        edit.SetDataSet(&list);
        QSignalSpy filters(&edit, &TQunSearchEdit::OnSetFilter);
        // Registered before the key, so the message raised by the delayed filter is caught.
        const auto shown = whenMessageBox();
        QTest::keyClick(&edit, 'x');
        QTRY_COMPARE(*shown, message);
        QTest::qWait(2 * TQunSearchEdit::ChangeDelayMs);
        // No filter is emitted when the field cannot be found, but the typed x stays in the edit,
        // upper-cased to X.
        QCOMPARE(filters.size(), 0);
        QCOMPARE(edit.text(), QString("X"));
    }
};

QTEST_MAIN(TestSearchEdits)
#include "tst_searchedits.moc"
