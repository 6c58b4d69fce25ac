#include "dialogs/FSearchOffert.h"

#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Offert");
    d.clientSize = QSize(601, 571);
    d.gridName = QStringLiteral("dbgdAuftrag");
    d.keySearch = QRect(1, 1, 121, 29);
    d.allColumnsSearch = QRect(396, 1, 201, 29);
    d.grid = QRect(1, 32, 597, 492);
    d.ok = QRect(136, 530, 97, 33);
    d.cancel = QRect(239, 530, 98, 33);
    d.keySearchTabsFirst = true;
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL");
    d.keyField = QStringLiteral("AOFNUMM");
    d.start = TSearchDialogDesign::Start::FirstRow;
    return d;
}
} // namespace

TFrmSearchOffert::TFrmSearchOffert(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setSql({QStringLiteral("SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST "), QStringLiteral("FROM AUFTRAG"),
                      QStringLiteral("ORDER BY ANUMM")});
    DataSet().setColumns({{QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 122},
                          {QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 111},
                          {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                          {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}});
}
