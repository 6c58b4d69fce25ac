#include "localcopy/CopiedTables.h"

namespace {
const QString kOffeneAuftraege = QStringLiteral("(A.ASABGESCHL IS NULL OR A.ASABGESCHL >= :SEIT)");
const QString kMitarbeiterDa = QStringLiteral("(M.MIAUSTR IS NULL OR M.MIAUSTR >= :VON)");
} // namespace

// What the dialogue, the data module, the settings, the panel, the shift reads and the six
// searches read, per table:
// - MITARBEI: the employees not gone before the shift plan's first day; those gone earlier are
//   never shown (the data module's filter keeps MIAUSTR > today).
// - TAETIGKE, SCHICHTEN, TABZL, MATERIAL, LIEFERAN, KUNDEN, KDANSPRECH: whole, small master data.
//   Customers whole rather than only those of the copied orders: the remark's customer search
//   lists them all (3000 in the benchmark's database), and the order search's contact column
//   reads KDANSPRECH.
// - AUFTRAG: open orders and offers and those closed within kClosedOrderDays; the closed
//   history is most of the table (93 000 of 100 000 in the benchmark's database).
// - AUFSSTD: the planned and actual hours of the copied orders' offers only, read from the
//   orders through AUFSSTD's key.
// - DIENSTPL: kShiftPlanDays before and after today, and each employee's latest entry before
//   that, since the shift of a day is the plan's latest entry on or before it; of the copied
//   employees, read per employee through the key.
// - ZEITERFA: the bookings of the last kShiftPlanDays days, for the panel's hours of the day and
//   week; read per employee through IX_ZEITERFA_MI_DAT, never by a scan of all bookings.
// - MIZEIT: the structure only. Clock-in and clock-out read it in their write transaction,
//   which runs on the server alone.
// - INIFILE, PFADE: whole, the settings and the suite's folders. The list settings (LISTENINI)
//   are not read by the terminal, which has no right on them.
// The vacation entitlement (procedure CALCURLAUB) is reckoned on the server when the copy is made
// and kept with it (TCopyBuilder), since it reads the bookings of the whole year.
const QList<TCopiedTable> &copiedTables()
{
    static const QList<TCopiedTable> tables = {
        {QStringLiteral("MITARBEI"),
         {QStringLiteral("FROM MITARBEI T WHERE T.MIAUSTR IS NULL OR T.MIAUSTR >= :VON")}},
        {QStringLiteral("TAETIGKE"), {}},
        {QStringLiteral("KUNDEN"), {}},
        {QStringLiteral("KDANSPRECH"), {}},
        {QStringLiteral("LIEFERAN"), {}},
        {QStringLiteral("AUFTRAG"),
         {QStringLiteral("FROM AUFTRAG T WHERE T.ASABGESCHL IS NULL OR T.ASABGESCHL >= :SEIT")}},
        {QStringLiteral("AUFSSTD"),
         {QStringLiteral("FROM AUFTRAG A JOIN AUFSSTD T ON T.ASOFNUMM = A.AOFNUMM WHERE ") + kOffeneAuftraege}},
        {QStringLiteral("DIENSTPL"),
         {QStringLiteral("FROM MITARBEI M JOIN DIENSTPL T ON T.DPMINUMM = M.MINUMM WHERE ") + kMitarbeiterDa +
              QStringLiteral(" AND T.DPDATUM BETWEEN :VON AND :BIS"),
          QStringLiteral("FROM MITARBEI M JOIN DIENSTPL T ON T.DPMINUMM = M.MINUMM WHERE ") + kMitarbeiterDa +
              QStringLiteral(" AND T.DPDATUM = (SELECT MAX(D.DPDATUM) FROM DIENSTPL D"
                             " WHERE D.DPMINUMM = M.MINUMM AND D.DPDATUM < :VON)")}},
        {QStringLiteral("SCHICHTEN"), {}},
        {QStringLiteral("TABZL"), {}},
        {QStringLiteral("MATERIAL"), {}},
        {QStringLiteral("ZEITERFA"),
         {QStringLiteral("FROM MITARBEI M JOIN ZEITERFA T ON T.ZEMINUMM = M.MINUMM WHERE ") + kMitarbeiterDa +
          QStringLiteral(" AND T.ZEAUFZDAT >= :VON")}},
        {QStringLiteral("MIZEIT"), {QStringLiteral("FROM MIZEIT T WHERE 1 = 0")}},
        {QStringLiteral("INIFILE"), {}},
        {QStringLiteral("PFADE"), {}},
    };
    return tables;
}
