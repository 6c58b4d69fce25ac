/*
 * Holds the single list of rights the terminal needs and derives three texts for each right. These
 * are the operation name, the privilege phrase used in GRANT, and a trial statement that needs
 * only that right. Table and procedure names go into the SQL as they stand in the list, and Update
 * and Insert use the listed columns as well.
 */
#include "setupcheck/TerminalRights.h"

namespace {

// A read right on a whole table, with no column list.
TRight select(const char *table, const char *purpose)
{
    return {TOperation::Select, QString::fromLatin1(table), {}, QString::fromUtf8(purpose)};
}

// One NULL per column: an INSERT ... SELECT from RDB$DATABASE that selects no row needs the
// INSERT right alone, not the SELECT right on the table it writes.
QString nulls(int count)
{
    // For example, nulls(3) gives "NULL, NULL, NULL", one value for each target column.
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << QStringLiteral("NULL");
    return values.join(QStringLiteral(", "));
}

} // namespace

QString TRight::operationText() const
{
    switch (operation) {
    case TOperation::Select:
        return QStringLiteral("SELECT");
    case TOperation::Insert:
        return QStringLiteral("INSERT");
    case TOperation::Update:
        // Only Update names its columns, because its rights are granted per column.
        return QStringLiteral("UPDATE (") + columns.join(QStringLiteral(", ")) + u')';
    case TOperation::Delete:
        return QStringLiteral("DELETE");
    case TOperation::Execute:
        return QStringLiteral("EXECUTE");
    }
    // Reached only for a value outside the five enumerators.
    return QString();
}

QString TRight::privilege() const
{
    // Firebird needs the word PROCEDURE in a grant on a procedure; for example, "EXECUTE ON
    // PROCEDURE CALCURLAUB".
    const QString on = operation == TOperation::Execute ? QStringLiteral(" ON PROCEDURE ") : QStringLiteral(" ON ");
    return operationText() + on + object;
}

QString TRight::trialStatement() const
{
    // Every statement has a condition that is never true, so the engine still checks the right but
    // no row is read or changed.
    switch (operation) {
    case TOperation::Select:
        return QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object);
    case TOperation::Insert:
        // For the MIZEIT entry: "INSERT INTO MIZEIT (MZMINUMM, MZDATUM, MZKOMMT, MZKENNZ) SELECT
        // NULL, NULL, NULL, NULL FROM RDB$DATABASE WHERE 1 = 0".
        return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM RDB$DATABASE WHERE 1 = 0")
            .arg(object, columns.join(QStringLiteral(", ")), nulls(int(columns.size())));
    case TOperation::Update: {
        // Every listed column is assigned, so the trial needs the update right on each of them.
        // For MIZEIT this gives "UPDATE MIZEIT SET MZGEHT = NULL WHERE 1 = 0".
        QStringList assignments;
        for (const QString &column : columns)
            assignments << column + QStringLiteral(" = NULL");
        return QStringLiteral("UPDATE %1 SET %2 WHERE 1 = 0").arg(object, assignments.join(QStringLiteral(", ")));
    }
    case TOperation::Delete:
        return QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(object);
    // The statement assumes three inputs and an ANSPRUCH output column. The list's only Execute
    // entry, CALCURLAUB, is built for that shape.
    case TOperation::Execute:
        // The terminal's own call, for a personnel number that does not exist.
        return QStringLiteral("SELECT ANSPRUCH FROM %1('', CURRENT_DATE, CURRENT_DATE)").arg(object);
    }
    return QString();
}

const QList<TRight> &terminalRights()
{
    // Built once on first call. The list order is the order of the check's failure lines, and its
    // size is the total in the check's summary.
    static const QList<TRight> rights = {
        select("MITARBEI", "Mitarbeiter, Anwesenheit, Suche"),
        {TOperation::Update, QStringLiteral("MITARBEI"),
         {QStringLiteral("MITATSTART"), QStringLiteral("MIARBSTART"), QStringLiteral("MIZTLASTTS"),
          QStringLiteral("MIZMKTEXT")},
         QStringLiteral("Arbeitsbeginn, laufende Tätigkeit, Sperre beim Buchen")},
        select("TAETIGKE", "Tätigkeiten"),
        select("AUFTRAG", "Aufträge und Offerte"),
        select("KUNDEN", "Kunden der Aufträge"),
        select("KDANSPRECH", "Ansprechpartner in der Auftragssuche"),
        select("LIEFERAN", "Lieferanten im Bemerkungstext"),
        select("MATERIAL", "Material"),
        select("DIENSTPL", "Dienstplan"),
        select("SCHICHTEN", "Schichten"),
        select("TABZL", "Zulagen"),
        select("PFADE", "Ordner beim Start"),
        select("INIFILE", "Rundungseinstellungen"),
        select("AUFSSTD", "Soll- und Iststunden"),
        {TOperation::Insert, QStringLiteral("AUFSSTD"),
         {QStringLiteral("ASOFNUMM"), QStringLiteral("ASRMTAT"), QStringLiteral("ASKONUMM"), QStringLiteral("ASSOLLSTD"),
          QStringLiteral("ASISTSTD")},
         QStringLiteral("Iststunden einer neuen Tätigkeit am Auftrag")},
        {TOperation::Update, QStringLiteral("AUFSSTD"), {QStringLiteral("ASISTSTD")}, QStringLiteral("Iststunden")},
        select("MIZEIT", "Anwesenheit"),
        {TOperation::Insert, QStringLiteral("MIZEIT"),
         {QStringLiteral("MZMINUMM"), QStringLiteral("MZDATUM"), QStringLiteral("MZKOMMT"), QStringLiteral("MZKENNZ")},
         QStringLiteral("Kommen")},
        {TOperation::Update, QStringLiteral("MIZEIT"), {QStringLiteral("MZGEHT")}, QStringLiteral("Gehen")},
        select("ZEITERFA", "Buchungen"),
        {TOperation::Insert, QStringLiteral("ZEITERFA"),
         {QStringLiteral("ZEMINUMM"), QStringLiteral("ZEAUFZDAT"), QStringLiteral("ZEANFANG"), QStringLiteral("ZEENDE"),
          QStringLiteral("ZEPAUSEN"), QStringLiteral("ZEPAUBEZ"), QStringLiteral("ZETARMTAT"), QStringLiteral("ZEBEMER"),
          QStringLiteral("ZEUESTDKZ"), QStringLiteral("ZEZUKZ"), QStringLiteral("ZEZUME"), QStringLiteral("ZESTUECK"),
          QStringLiteral("ZEOFNUMM")},
         QStringLiteral("Buchungen")},
        {TOperation::Delete, QStringLiteral("ZEITERFA"), {}, QStringLiteral("eine Buchung ersetzen")},
        {TOperation::Execute, QStringLiteral("CALCURLAUB"), {}, QStringLiteral("Urlaubsanspruch")},
    };
    return rights;
}
