#include "dialogs/FSearchAuftrag.h"

#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Auftrag");
    d.clientSize = QSize(601, 571);
    d.gridName = QStringLiteral("dbgdAuftrag");
    d.keySearch = QRect(1, 1, 121, 29);
    d.allColumnsSearch = QRect(396, 1, 201, 29);
    d.grid = QRect(1, 32, 597, 492);
    d.ok = QRect(136, 530, 97, 33);
    d.cancel = QRect(239, 530, 98, 33);
    d.keySearchTabsFirst = true;
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL and ANumm is not NULL");
    d.keyField = QStringLiteral("ANUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    return d;
}
} // namespace

TFrmSearchAuftrag::TFrmSearchAuftrag(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setSql({QStringLiteral("SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST "), QStringLiteral("FROM AUFTRAG"),
                      QStringLiteral("ORDER BY ANUMM")});
    DataSet().setColumns({{QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 122},
                          {QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 111},
                          {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                          {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}});
}
