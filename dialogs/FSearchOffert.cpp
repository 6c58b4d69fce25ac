/*
 * Sets up the offer search: the shared order design with its own caption, an open-orders
 * condition, the offer number as returned key and a first-row start, then the order query and
 * columns on the dialog's list.
 */
#include "dialogs/FSearchOffert.h"

#include "dialogs/AuftragSearchDesign.h"
#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
    TSearchDialogDesign d = auftragSearchDesign();
    d.caption = QStringLiteral("Suche Offert");
    d.fixedCondition = QStringLiteral("AsAbgeschl is NULL");
    d.keyField = QStringLiteral("AOFNUMM");
    d.start = TSearchDialogDesign::Start::FirstRow;
    return d;
}
} // namespace

TFrmSearchOffert::TFrmSearchOffert(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    // The key search narrows by ANUMM, the order number, although the key handed back comes from
    // AOFNUMM.
    DataSet().setSql(auftragSearchSql(), QStringLiteral("ANUMM"));
    DataSet().setColumns({{QStringLiteral("AOFNUMM"), QStringLiteral("Offert"), 122},
                          {QStringLiteral("ANUMM"), QStringLiteral("Auftrag"), 111},
                          {QStringLiteral("AKDNUMM"), QStringLiteral("Kunde"), 138},
                          {QStringLiteral("ASGEGENST"), QStringLiteral("Gegenstand"), 189}});
}
