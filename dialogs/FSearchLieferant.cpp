/*
 * Sets up the supplier search over table LIEFERAN, ordered by LINUMM and listed with five columns.
 * The result is the LINUMM of the selected row.
 */
#include "dialogs/FSearchLieferant.h"

#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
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
    // The value of this column in the selected row is what GetKey hands back.
    d.keyField = QStringLiteral("LINUMM");
    // A given key selects a row only through an exact match in findInOrder.
    d.start = TSearchDialogDesign::Start::ExactKey;
    // Without a selected row, confirming returns false.
    d.resultNeedsRow = true;
    return d;
}
} // namespace

TFrmSearchLieferant::TFrmSearchLieferant(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setTable(QStringLiteral("LIEFERAN"), QStringLiteral("LINUMM"), QStringLiteral("LINUMM"));
    DataSet().setColumns({{QStringLiteral("LINUMM"), QStringLiteral("Kurzzeichen"), 111},
                          {QStringLiteral("LINAME1"), QStringLiteral("Name"), 150},
                          {QStringLiteral("LISTRAS"), QStringLiteral("Straße"), 127},
                          {QStringLiteral("LIPLZ"), QStringLiteral("PLZ"), 48},
                          {QStringLiteral("LIORT"), QStringLiteral("Ort"), 147}});
}
