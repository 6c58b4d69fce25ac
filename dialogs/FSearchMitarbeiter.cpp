/*
 * Sets up the employee search over MITARBEI with key MINUMM and three columns. Unlike the searches
 * shown, it asks the grid for fixed column widths.
 */
#include "dialogs/FSearchMitarbeiter.h"

#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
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
    d.fixedColumnWidths = true;
    d.keyField = QStringLiteral("MINUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    // Confirming without a selected row returns false rather than an empty key.
    d.resultNeedsRow = true;
    return d;
}
} // namespace

TFrmSearchMitarbeiter::TFrmSearchMitarbeiter(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setTable(QStringLiteral("MITARBEI"), QStringLiteral("MINUMM"), QStringLiteral("MINUMM"));
    // The key column comes first, then the two name fields. Their widths add up to 497 of the
    // grid's 534.
    DataSet().setColumns({{QStringLiteral("MINUMM"), QStringLiteral("Kurzzeichen"), 108},
                          {QStringLiteral("MiName"), QStringLiteral("Name"), 190},
                          {QStringLiteral("MiName2"), QStringLiteral("Name2"), 199}});
}
