/*
 * Sets up the customer search over table KUNDEN. design() lays out the form and returns KDNUMM.
 * The constructor names the table and five columns. ResetSearchFields prefills the key search from
 * a given key.
 */
#include "dialogs/FSearchKunde.h"

#include "dialogs/CQunGridSearchEdit.h"
#include "dialogs/CQunSearchEdit.h"
#include "dialogs/SearchList.h"

namespace {
TSearchDialogDesign design()
{
    TSearchDialogDesign d;
    d.caption = QStringLiteral("Suche Kunde");
    d.clientSize = QSize(676, 538);
    d.gridName = QStringLiteral("dbgdKunde");
    d.keySearch = QRect(4, 8, 109, 29);
    d.allColumnsSearch = QRect(444, 8, 228, 29);
    d.grid = QRect(2, 43, 668, 448);
    d.ok = QRect(237, 497, 97, 33);
    d.cancel = QRect(341, 497, 97, 33);
    d.keyField = QStringLiteral("KDNUMM");
    // With NearestKey, findInOrder is asked for a row without requiring an exact match.
    d.start = TSearchDialogDesign::Start::NearestKey;
    // Confirming with no row selected makes GetKey return false instead of true with an empty key.
    d.resultNeedsRow = true;
    return d;
}
} // namespace

TFrmSearchKunde::TFrmSearchKunde(TDbConnection &connection, QWidget *parent)
    : TFrmSearch(connection, design(), parent)
{
    DataSet().setTable(QStringLiteral("KUNDEN"), QStringLiteral("KDNUMM"), QStringLiteral("KDNUMM"));
    DataSet().setColumns({{QStringLiteral("KDNUMM"), QStringLiteral("Kurzzeichen"), 130},
                          {QStringLiteral("KDNAME1"), QStringLiteral("Name"), 164},
                          {QStringLiteral("KDSTRAS"), QStringLiteral("Straße"), 110},
                          {QStringLiteral("KDPLZ"), QStringLiteral("PLZ"), 51},
                          {QStringLiteral("KDORT"), QStringLiteral("Ort"), 178}});
}

void TFrmSearchKunde::ResetSearchFields(const QString &KdNumm)
{
    // The all-columns search starts empty on each call. A key such as "MUELLER" narrows the key
    // search to "M" without waiting for the timer.
    gsSearch->clear();
    // Without a key the key search keeps what the user typed last time.
    if (!KdNumm.isEmpty())
        seKurzzeichen->SetTextWithOutTimer(KdNumm.left(1));
}
