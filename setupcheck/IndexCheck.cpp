/*
 * Checks that each index the terminal's reads need is present and active, whatever name it carries
 * in the database, and writes one report line per needed index. For each entry of the fixed list,
 * it reads that table's active indexes from the Firebird system tables. It groups the rows into
 * indexes with their columns in key order. It then looks for one with the same direction whose
 * leading columns equal the needed ones. A failed read gives a failure line and the loop goes on;
 * a miss gives a failure line with a CREATE INDEX statement to run.
 */
#include "setupcheck/IndexCheck.h"

#include "data/DbConnection.h"
#include "data/DbStatement.h"
#include "setupcheck/CheckReport.h"

#include <QList>
#include <QStringList>

namespace {

// One required index. The name is used only in the suggested statement; matching goes by table,
// direction and leading columns.
struct TNeededIndex
{
    QString table;
    // The leading columns, in this order.
    QStringList columns;
    bool descending;
    // As db/schema.sql makes it, for the line that says how to add it.
    QString name;
    QString purpose;

    // For the second list entry this gives "AUFTRAG (ASABGESCHL, ANUMM) absteigend".
    QString definition() const
    {
        return QStringLiteral("%1 (%2)%3")
            .arg(table, columns.join(QStringLiteral(", ")),
                 descending ? QStringLiteral(" absteigend") : QString());
    }
    // For the second list entry this gives "CREATE DESCENDING INDEX IX_AUFTRAG_OFFEN_ANUMM_DESC ON
    // AUFTRAG (ASABGESCHL, ANUMM);".
    QString createStatement() const
    {
        return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);")
            .arg(descending ? QStringLiteral("DESCENDING ") : QString(), name, table,
                 columns.join(QStringLiteral(", ")));
    }
};

const QList<TNeededIndex> &neededIndexes()
{
    // Built once on first call. The first two entries differ only in direction, and both are
    // needed because serving() never lets an ascending index stand in for a descending one.
    static const QList<TNeededIndex> indexes = {
        {QStringLiteral("AUFTRAG"), {QStringLiteral("ASABGESCHL"), QStringLiteral("ANUMM")}, false,
         QStringLiteral("IX_AUFTRAG_OFFEN_ANUMM"), QStringLiteral("die Auftrags- und Offertsuche")},
        {QStringLiteral("AUFTRAG"), {QStringLiteral("ASABGESCHL"), QStringLiteral("ANUMM")}, true,
         QStringLiteral("IX_AUFTRAG_OFFEN_ANUMM_DESC"), QStringLiteral("die Suche ab einem Auftrag")},
        {QStringLiteral("AUFTRAG"), {QStringLiteral("ANUMM")}, false, QStringLiteral("IX_AUFTRAG_ANUMM"),
         QStringLiteral("das Lesen eines Auftrags nach Nummer")},
        {QStringLiteral("ZEITERFA"), {QStringLiteral("ZEMINUMM"), QStringLiteral("ZEAUFZDAT")}, false,
         QStringLiteral("IX_ZEITERFA_MI_DAT"), QStringLiteral("das Lesen der Buchungen eines Mitarbeiters am Tag")},
        {QStringLiteral("MIZEIT"), {QStringLiteral("MZMINUMM"), QStringLiteral("MZDATUM")}, false,
         QStringLiteral("IX_MIZEIT_MI_DAT"), QStringLiteral("das Lesen der Anwesenheit eines Mitarbeiters am Tag")},
    };
    return indexes;
}

struct TIndex
{
    QString name;
    bool descending = false;
    QStringList columns;
};

// The active indexes of a table with their columns in order.
QList<TIndex> activeIndexes(TDbConnection &connection, const QString &table)
{
    // The system tables store names as blank-padded CHAR, hence TRIM. A NULL index type counts as
    // 0, ascending, and 1 is descending. Ordering by name and then field position keeps each
    // index's rows adjacent and its columns in key order, which the grouping loop below depends
    // on.
    const QList<QVariantList> rows = runStatement(
        connection,
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$INDEX_TYPE, 0), TRIM(S.RDB$FIELD_NAME) "
                       "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE I.RDB$RELATION_NAME = ? AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                       "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
        {table});
    QList<TIndex> indexes;
    for (const QVariantList &row : rows) {
        const QString name = row.at(0).toString();
        // A new index starts whenever the name changes. This works only because the query sorts by
        // index name.
        if (indexes.isEmpty() || indexes.last().name != name)
            indexes.append({name, row.at(1).toInt() == 1, {}});
        indexes.last().columns << row.at(2).toString();
    }
    return indexes;
}

// The name of an index that serves the need, or an empty text.
QString serving(const TNeededIndex &needed, const QList<TIndex> &indexes)
{
    for (const TIndex &index : indexes) {
        // A prefix match: mid(0, n) takes the first n columns. An index on (ASABGESCHL, ANUMM, X)
        // serves the need (ASABGESCHL, ANUMM). An index on (ANUMM) alone does not, because its
        // shorter list never compares equal. The first match in name order wins.
        if (index.descending == needed.descending && index.columns.mid(0, needed.columns.size()) == needed.columns)
            return index.name;
    }
    return QString();
}

} // namespace

void checkIndexes(TDbConnection &connection, TCheckReport &report)
{
    for (const TNeededIndex &needed : neededIndexes()) {
        const QString subject = QStringLiteral("Index ") + needed.definition();
        QString found;
        try {
            // The table is read again for every needed index, so AUFTRAG is queried three times.
            found = serving(needed, activeIndexes(connection, needed.table));
        } catch (const EDbError &e) {
            report.failed(subject, QStringLiteral("nicht lesbar (Firebird: %1)").arg(e.detail().simplified()),
                          QStringLiteral("Verbindung und Rechte prüfen."));
            continue;
        }
        // An empty name means no active index served the need, which is the same case whether the
        // index is missing or inactive.
        if (!found.isEmpty()) {
            report.ok(subject, QStringLiteral("vorhanden als %1, für %2.").arg(found, needed.purpose));
            continue;
        }
        report.failed(subject,
                      QStringLiteral("fehlt oder ist inaktiv; ohne ihn wird %1 mit der Tabelle immer langsamer.").arg(needed.purpose),
                      QStringLiteral("Auf dem Server als SYSDBA: %1 (oder ALTER INDEX ... ACTIVE).")
                          .arg(needed.createStatement()));
    }
}
