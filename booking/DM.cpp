/*
 * Binds each dataset and statement of the data module to the one connection, passing either a
 * table name or the SQL lines of a query. The constructor then sets the employee filter and the
 * key fields of the tables, and passes the connection's connect and disconnect signals on as
 * connectedChanged. FindAuftrag and FindOffert share one order query. Each replaces its where
 * line, sets its parameter and opens it, so whichever ran last decides which orders the query
 * holds. OpenAllTables and CloseAllTables open and close the four tables together. The order query
 * is not among them and is opened only through the two find methods.
 */
#include "booking/DM.h"

// The datasets are members declared before the connection they run on; they only keep a
// reference to it and touch it when used, never during construction.
TDM::TDM(QObject *parent)
    : QObject(parent),
      tbMitarbei(IBCConnection, QStringLiteral("mitarbei")),
      tbTat(IBCConnection, QStringLiteral("taetigke")),
      tbAufsstd(IBCConnection, QStringLiteral("AufSStd")),
      tbMat(IBCConnection, QStringLiteral("Material")),
      tbAuftrag(IBCConnection,
                {QStringLiteral("Select AOfNumm,ANumm,AKdNumm,AsGegenSt,AsFertDat,AsAbgeschl,AsFertAbg,KdName1"),
                 QStringLiteral("from AUFTRAG join Kunden on (AKDNUMM=KDNUMM)"),
                 QStringLiteral("where ANumm=:ANumm")}),
      qryGetSchicht(IBCConnection,
                    {QStringLiteral("select dpschicht from dienstpl "),
                     QStringLiteral("where dpminumm=:MINUMM and dpdatum="),
                     QStringLiteral("  (select max(dpdatum) from dienstpl where dpdatum<='TODAY' and dpminumm=:MINUMM)")}),
      sqlInsKommt(IBCConnection,
                  {QStringLiteral("INSERT into MIZEIT(MZMINUMM,MZDATUM,MZKOMMT,MZKENNZ) "),
                   QStringLiteral("Values(:MZMINUMM,:MZDATUM,:MZKOMMT,:MZKENNZ)")}),
      IBCConnection(),
      sqlWriteGeht(IBCConnection,
                   {QStringLiteral("UPDATE MIZEIT"),
                    QStringLiteral("set MZGEHT=:MZGEHT "),
                    QStringLiteral("where MZMINUMM=:MZMINUMM and MZDATUM=:MZDATUM AND MZGEHT is NULL")}),
      qryOffenesKommen(IBCConnection,
                       {QStringLiteral("select count(*) as ANZAHL from MIZEIT"),
                        QStringLiteral("where MZMINUMM=:MZMINUMM and MZDATUM=:MZDATUM and MZGEHT is null")}),
      qryMitData(IBCConnection,
                 {QStringLiteral("Select "),
                  QStringLiteral("  (SELECT SUM(ZEENDE-ZEANFANG-ZEPAUSEN) FROM ZEITERFA"),
                  QStringLiteral("    where ZEMINUMM=MINUMM and ZEAUFZDAT>=:MONTAG and  ZEAUFZDAT<=:TAG) as WOCHE,"),
                  QStringLiteral("  (SELECT SUM(ZEENDE-ZEANFANG-ZEPAUSEN) FROM ZEITERFA"),
                  QStringLiteral("    where ZEMINUMM=:MINUMM and ZEAUFZDAT=:TAG) as TAG"),
                  QStringLiteral("FROM MITARBEI"),
                  QStringLiteral("WHERE MINUMM=:MINUMM")}),
      // The vacation entitlement reads the employee's whole year: read once per dialogue,
      // apart from the day and week sums that follow every input.
      qryUrlAnspruch(IBCConnection,
                     {QStringLiteral("Select "),
                      QStringLiteral("  (SELECT ANSPRUCH FROM CALCURLAUB(MINUMM, MIURLAB, CURRENT_DATE)) as URL"),
                      QStringLiteral("FROM MITARBEI"),
                      QStringLiteral("WHERE MINUMM=:MINUMM")}),
      sqlWriteMitArb(IBCConnection,
                     {QStringLiteral("UPDATE MITARBEI"),
                      QStringLiteral("SET"),
                      QStringLiteral("  MITATSTART = :MITATSTART, MIARBSTART = :MIARBSTART, MIZTLASTTS = current_timestamp"),
                      QStringLiteral("WHERE"),
                      QStringLiteral("  MINUMM = :MINUMM")}),
      sqlWriteMitTat(IBCConnection,
                     {QStringLiteral("UPDATE MITARBEI"),
                      QStringLiteral("SET"),
                      QStringLiteral("  MITATSTART = :MITATSTART, MIZTLASTTS = current_timestamp"),
                      QStringLiteral("WHERE"),
                      QStringLiteral("  MINUMM = :MINUMM")}),
      sqlWriteMitText(IBCConnection,
                      {QStringLiteral("UPDATE MITARBEI"),
                       QStringLiteral("SET"),
                       QStringLiteral("  MIZMKTEXT = NULL"),
                       QStringLiteral("WHERE"),
                       QStringLiteral("  MINUMM = :MINUMM")}),
      qrySchicht(IBCConnection,
                 {QStringLiteral("SELECT SCVON, SCBIS"),
                  QStringLiteral("FROM SCHICHTEN"),
                  QStringLiteral("where SCSCHICHT=:SCHICHT and SCTAG=:TAG")}),
      qryLockMitarbei(IBCConnection,
                      {QStringLiteral("SELECT MITATSTART FROM MITARBEI WHERE MINUMM = :MINUMM WITH LOCK")}),
      sqlAddIstStd(IBCConnection,
                   {QStringLiteral("UPDATE AUFSSTD SET ASISTSTD = ASISTSTD + :STUNDEN"),
                    QStringLiteral("WHERE ASOFNUMM = :ASOFNUMM AND ASRMTAT = :ASRMTAT"),
                    QStringLiteral("RETURNING ASOFNUMM")})
{
    // Only employees with no leaving date, or one after today, are in the table. 'TODAY' is a
    // Firebird date literal, so the server reads it as the current date when the table opens.
    tbMitarbei.setFilter(QStringLiteral("MIAUSTR is NULL or (MIAUSTR>'TODAY')"));
    // The key fields are the columns that findKey looks up, in the order given.
    tbMitarbei.setKeyFields(QStringLiteral("MINUMM"));
    tbTat.setKeyFields(QStringLiteral("TANUMM"));
    // A composite key whose parts are separated by a semicolon: findKey on this table takes the
    // offer number first and the activity second, as PanelFigures' ActivityHours passes them.
    tbAufsstd.setKeyFields(QStringLiteral("ASOFNUMM;ASRMTAT"));
    tbMat.setKeyFields(QStringLiteral("MANUMM"));

    // The lambdas have this as their context object, so these connections end when the data module
    // is destroyed.
    connect(&IBCConnection, &TDbConnection::afterConnect, this, [this] { emit connectedChanged(true); });
    connect(&IBCConnection, &TDbConnection::afterDisconnect, this, [this] { emit connectedChanged(false); });
}

// Searches the order query by order number.
void TDM::FindAuftrag(const QString &ANumm)
{
    tbAuftrag.setSqlLine(2, QStringLiteral("where ANumm=:ANumm"));
    tbAuftrag.setParam(QStringLiteral("ANUMM"), ANumm);
    tbAuftrag.open();
}

// Searches the same order query by offer number. Its where line stays in place until FindAuftrag
// writes its own back.
void TDM::FindOffert(const QString &OfNumm)
{
    // Replaces the order-number condition with one on AOfNumm, under a parameter of its own.
    tbAuftrag.setSqlLine(2, QStringLiteral("where AOfNumm=:OfNumm"));
    tbAuftrag.setParam(QStringLiteral("OfNUMM"), OfNumm);
    tbAuftrag.open();
}

// Opens only the four key-addressed tables. The order query and the statements are opened where
// they are used.
void TDM::OpenAllTables()
{
    tbMitarbei.open();
    tbTat.open();
    tbAufsstd.open();
    tbMat.open();
}

// Closes the same four tables. The order query is left as it is.
void TDM::CloseAllTables()
{
    tbMitarbei.close();
    tbTat.close();
    tbAufsstd.close();
    tbMat.close();
}
