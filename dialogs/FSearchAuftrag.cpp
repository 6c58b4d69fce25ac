/*
 * Builds the order search on the shared AUFTRAG form and statement. It adds the caption, the
 * open-order condition, ANUMM as the returned key and an exact-key start, and searches on ANUMM
 * over four columns.
 */
#include "dialogs/FSearchAuftrag.h"

#include "dialogs/AuftragSearchDesign.h"
#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
    TSearchDialogDesign d = auftragSearchDesign();
    d.caption = QStringLiteral("Suche Auftrag");
    // Rows without an order number are left out, so each listed row has a key to return.
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL and ANumm is not NULL");
    d.keyField = QStringLiteral("ANUMM");
    d.start = TSearchDialogDesign::Start::ExactKey;
    return d;
}
} // namespace

TFrmSearchAuftrag::TFrmSearchAuftrag(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setSql(auftragSearchSql(), QStringLiteral("ANUMM"));
    DataSet().setColumns({{QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 122},
                          {QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 111},
                          {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                          {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}});
}
