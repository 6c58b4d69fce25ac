/*
 * Sets up the activity search: a design built here with its own geometry and tab order, then a
 * query on Taetigke and two columns on the dialog's list.
 */
#include "dialogs/FSearchTat.h"

#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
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
    d.keyField = QStringLiteral("TaNumm");
    d.start = TSearchDialogDesign::Start::ExactKey;
    return d;
}
} // namespace

TFrmSearchTat::TFrmSearchTat(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    // Only activities whose TaRmTat equals their own TaNumm are listed, in TaNumm order; TaNumm is
    // also the field whose value GetKey returns.
    DataSet().setSql({QStringLiteral("select TaNumm,TaName "), QStringLiteral("from Taetigke"),
                      QStringLiteral("where TaNumm=TaRmTat"), QStringLiteral("order by TaNumm")});
    DataSet().setColumns({{QStringLiteral("TaNumm"), QStringLiteral("Kurzzeichen"), 102},
                          {QStringLiteral("TaName"), QStringLiteral("Bezeichnung"), 300}});
}
