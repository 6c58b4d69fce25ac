#include "dialogs/AuftragSearchDesign.h"

TSearchDialogDesign auftragSearchDesign()
{
    TSearchDialogDesign d;
    d.clientSize = QSize(601, 571);
    d.gridName = QStringLiteral("dbgdAuftrag");
    d.keySearch = QRect(1, 1, 121, 29);
    d.allColumnsSearch = QRect(396, 1, 201, 29);
    d.grid = QRect(1, 32, 597, 492);
    d.ok = QRect(136, 530, 97, 33);
    d.cancel = QRect(239, 530, 98, 33);
    d.keySearchTabsFirst = true;
    return d;
}

QStringList auftragSearchSql()
{
    // Both searches list only open orders (ASABGESCHL is null): ordered by both columns of
    // IX_AUFTRAG_OFFEN_ANUMM, the engine reads that index whatever it knows of the data.
    return {QStringLiteral("SELECT AOFNUMM, ANUMM, AKDNUMM, ASGEGENST "), QStringLiteral("FROM AUFTRAG"),
            QStringLiteral("ORDER BY ASABGESCHL, ANUMM")};
}
