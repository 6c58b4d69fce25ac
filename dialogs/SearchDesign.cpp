/*
 * Holds the six search designs as plain data. Each builder fills a TSearchDialogDesign with
 * geometry, list source, columns and GetKey rules, and searchDesign hands out the one for a kind
 * from a table built once. The order and offer searches start from one common form. Kunde,
 * Lieferant and Mitarbeiter list a whole table in its key order; Tat, Auftrag and Offert list a
 * query.
 */
#include "dialogs/SearchDesign.h"

#include <map>

namespace {

// The order search and the offer search show the same list of AUFTRAG on the same form; they
// differ in caption, fixed condition, the key they return, where they start and the order of
// the first two columns.
TSearchDialogDesign auftragForm()
{
    // The grid ends at 32+492=524 and the buttons sit 6 pixels below at 530, ending at 563 inside
    // the 571-high client area; Cancel starts at 239, six pixels after OK's right edge at
    // 136+97=233.
    TSearchDialogDesign d;
    d.clientSize = QSize(601, 571);
    d.gridName = QStringLiteral("dbgdAuftrag");
    d.keySearch = QRect(1, 1, 121, 29);
    d.allColumnsSearch = QRect(396, 1, 201, 29);
    d.grid = QRect(1, 32, 597, 492);
    d.ok = QRect(136, 530, 97, 33);
    d.cancel = QRect(239, 530, 98, 33);
    d.keySearchTabsFirst = true;
    // Both searches list only open orders (ASABGESCHL is null): ordered by both columns of
    // IX_AUFTRAG_OFFEN_ANUMM, the engine reads that index whatever it knows of the data.
    d.sql = {QStringLiteral("SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST "), QStringLiteral("FROM AUFTRAG"),
             QStringLiteral("ORDER BY ASABGESCHL, ANUMM")};
    // Both searches narrow by order number, so typing in the offer search still matches ANUMM, not
    // the offer number it returns.
    d.searchField = QStringLiteral("ANUMM");
    return d;
}

TSearchDialogDesign auftrag()
{
    TSearchDialogDesign d = auftragForm();
    d.caption = QStringLiteral("Suche Auftrag");
    d.columns = {{QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 122},
                 {QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 111},
                 {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                 {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}};
    // Rows without an order number would have no key to return, so they are left out here but not
    // in the offer search.
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL and ANumm is not NULL");
    d.keyField = QStringLiteral("ANUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    return d;
}

TSearchDialogDesign offert()
{
    TSearchDialogDesign d = auftragForm();
    d.caption = QStringLiteral("Suche Offert");
    d.columns = {{QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 122},
                 {QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 111},
                 {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                 {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}};
    // Rows with a null ANUMM stay listed here; only those with ASABGESCHL set drop out.
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL");
    d.keyField = QStringLiteral("AOFNUMM");
    d.start = TSearchDialogDesign::Start::FirstRow;
    return d;
}

TSearchDialogDesign tat()
{
    // Tat sets no table and leaves searchField empty; a list given no search field takes the first
    // field of its ORDER BY, here TaNumm.
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Tätigkeit");
    d.clientSize = QSize(436, 507);
    d.gridName = QStringLiteral("DBGrid");
    d.keySearch = QRect(0, 0, 102, 29);
    d.allColumnsSearch = QRect(227, 0, 201, 29);
    d.grid = QRect(1, 32, 433, 428);
    d.ok = QRect(124, 466, 97, 33);
    d.cancel = QRect(227, 466, 98, 33);
    d.keySearchTabsFirst = true;
    d.sql = {QStringLiteral("select TaNumm,TaName "), QStringLiteral("from Taetigke"),
             QStringLiteral("where TaNumm=TaRmTat"), QStringLiteral("order by TaNumm")};
    d.columns = {{QStringLiteral("TaNumm"), QStringLiteral("Kurzzeichen"), 102},
                 {QStringLiteral("TaName"), QStringLiteral("Bezeichnung"), 300}};
    d.keyField = QStringLiteral("TaNumm");
    d.start = TSearchDialogDesign::Start::ExactKey;
    return d;
}

TSearchDialogDesign kunde()
{
    // Kunde is the only design that starts at the nearest key and seeds the key search from a
    // passed key: a call with "ABC" starts the key search at "A".
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Kunde");
    d.clientSize = QSize(676, 538);
    d.gridName = QStringLiteral("dbgdKunde");
    d.keySearch = QRect(4, 8, 109, 29);
    d.allColumnsSearch = QRect(444, 8, 228, 29);
    d.grid = QRect(2, 43, 668, 448);
    d.ok = QRect(237, 497, 97, 33);
    d.cancel = QRect(341, 497, 97, 33);
    d.table = QStringLiteral("KUNDEN");
    // orderFields gives both the list's order and the field the key search runs on, here KDNUMM
    // alone.
    d.orderFields = QStringLiteral("KDNUMM");
    d.columns = {{QStringLiteral("KDNUMM"), QStringLiteral("Kurzzeichen"), 130},
                 {QStringLiteral("KDNAME1"), QStringLiteral("Name"), 164},
                 {QStringLiteral("KDSTRAS"), QStringLiteral("Straße"), 110},
                 {QStringLiteral("KDPLZ"), QStringLiteral("PLZ"), 51},
                 {QStringLiteral("KDORT"), QStringLiteral("Ort"), 178}};
    d.keyField = QStringLiteral("KDNUMM");
    d.start = TSearchDialogDesign::Start::NearestKey;
    // Only Kunde, Lieferant and Mitarbeiter set resultNeedsRow, so OK on an empty list of these
    // gives false.
    d.resultNeedsRow = true;
    d.keySearchFromKey = true;
    return d;
}

TSearchDialogDesign lieferant()
{
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Lieferant");
    d.clientSize = QSize(625, 538);
    d.gridName = QStringLiteral("dbgdLieferant");
    d.keySearch = QRect(0, 0, 102, 26);
    d.allColumnsSearch = QRect(416, 0, 201, 26);
    d.grid = QRect(2, 32, 617, 460);
    d.ok = QRect(208, 498, 97, 33);
    d.cancel = QRect(319, 498, 97, 33);
    d.table = QStringLiteral("LIEFERAN");
    d.orderFields = QStringLiteral("LINUMM");
    d.columns = {{QStringLiteral("LINUMM"), QStringLiteral("Kurzzeichen"), 111},
                 {QStringLiteral("LINAME1"), QStringLiteral("Name"), 150},
                 {QStringLiteral("LISTRAS"), QStringLiteral("Straße"), 127},
                 {QStringLiteral("LIPLZ"), QStringLiteral("PLZ"), 48},
                 {QStringLiteral("LIORT"), QStringLiteral("Ort"), 147}};
    d.keyField = QStringLiteral("LINUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    d.resultNeedsRow = true;
    return d;
}

TSearchDialogDesign mitarbeiter()
{
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Mitarbeiter");
    d.clientSize = QSize(547, 482);
    d.gridName = QStringLiteral("dbgdMitarbeiter");
    d.keySearch = QRect(8, 8, 97, 29);
    d.allColumnsSearch = QRect(325, 8, 201, 29);
    d.grid = QRect(8, 40, 534, 395);
    d.ok = QRect(169, 441, 89, 33);
    d.cancel = QRect(288, 441, 89, 33);
    // Mitarbeiter alone keeps column widths fixed: 108+190+199=497 pixels of a 534-wide grid.
    d.fixedColumnWidths = true;
    d.table = QStringLiteral("MITARBEI");
    d.orderFields = QStringLiteral("MINUMM");
    d.columns = {{QStringLiteral("MINUMM"), QStringLiteral("Kurzzeichen"), 108},
                 {QStringLiteral("MiName"), QStringLiteral("Name"), 190},
                 {QStringLiteral("MiName2"), QStringLiteral("Name2"), 199}};
    d.keyField = QStringLiteral("MINUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    d.resultNeedsRow = true;
    return d;
}

} // namespace

const TSearchDialogDesign &searchDesign(TSearchKind kind)
{
    // Built once, on the first call, and kept for the rest of the program, so the references
    // handed out stay valid.
    static const std::map<TSearchKind, TSearchDialogDesign> designs{
        {TSearchKind::Tat, tat()},
        {TSearchKind::Auftrag, auftrag()},
        {TSearchKind::Offert, offert()},
        {TSearchKind::Kunde, kunde()},
        {TSearchKind::Lieferant, lieferant()},
        {TSearchKind::Mitarbeiter, mitarbeiter()},
    };
    // at() throws std::out_of_range for a kind missing from the map; each of the six kinds has an
    // entry.
    return designs.at(kind);
}
