/*
 * Reads a table's columns, primary key and indexes from the server's Firebird system tables and
 * turns them into the CREATE TABLE and CREATE INDEX statements that rebuild it in the copy. read
 * takes the columns first and throws when the table has none, then the indexes; createTable and
 * createIndexes only format what was read. Column types are mapped from the system type codes:
 * exact numbers with a scale or a numeric subtype become NUMERIC or DECIMAL, and an unknown code
 * throws. The free quoting functions are used by every statement the copy writes.
 */
#include "localcopy/TableStructure.h"

#include "common/ZmkError.h"
#include "data/DbStatement.h"

namespace {
// RDB$FIELDS.RDB$FIELD_TYPE
enum TFieldType {
    kSmallint = 7,
    kInteger = 8,
    kFloat = 10,
    kDate = 12,
    kTime = 13,
    kChar = 14,
    kBigint = 16,
    kBoolean = 23,
    kDouble = 27,
    kTimestamp = 35,
    kVarchar = 37,
    kBlob = 261,
};
// The OCTETS character set id, the one set kept as it is.
constexpr int kOctets = 1;

// Texts are kept in the attachment's character set, in which every text reaches the copy;
// bytes stay bytes.
QString characterSet(int id)
{
    // A VARCHAR(40) in any other set becomes VARCHAR(40) CHARACTER SET ISO8859_1.
    return id == kOctets ? QStringLiteral(" CHARACTER SET OCTETS") : QStringLiteral(" CHARACTER SET ISO8859_1");
}

// The plain type is kept only with neither scale nor subtype; otherwise subtype 2 gives DECIMAL
// and any other NUMERIC, the negative stored scale turned positive: INTEGER with scale -2 and
// precision 9 gives NUMERIC(9,2). A precision of 0 takes defaultPrecision.
QString exactNumber(const QString &plain, int subType, int precision, int scale, int defaultPrecision)
{
    if (scale == 0 && subType == 0)
        return plain;
    const QString kind = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
    return QStringLiteral("%1(%2,%3)").arg(kind).arg(precision > 0 ? precision : defaultPrecision).arg(-scale);
}

QString typeText(const QString &column, const QVariantList &row)
{
    const int type = row.value(1).toInt();
    const int subType = row.value(2).toInt();
    // The length in characters is used for texts; where it is null, the length in bytes.
    const int length = row.value(3).isNull() ? row.value(4).toInt() : row.value(3).toInt();
    const int scale = row.value(5).toInt();
    const int precision = row.value(6).toInt();
    const int charSet = row.value(7).toInt();
    switch (type) {
    case kSmallint:
        return exactNumber(QStringLiteral("SMALLINT"), subType, precision, scale, 4);
    case kInteger:
        return exactNumber(QStringLiteral("INTEGER"), subType, precision, scale, 9);
    case kBigint:
        return exactNumber(QStringLiteral("BIGINT"), subType, precision, scale, 18);
    case kFloat:
        return QStringLiteral("FLOAT");
    case kDouble:
        return QStringLiteral("DOUBLE PRECISION");
    case kDate:
        return QStringLiteral("DATE");
    case kTime:
        return QStringLiteral("TIME");
    case kTimestamp:
        return QStringLiteral("TIMESTAMP");
    case kBoolean:
        return QStringLiteral("BOOLEAN");
    case kChar:
        return QStringLiteral("CHAR(%1)").arg(length) + characterSet(charSet);
    case kVarchar:
        return QStringLiteral("VARCHAR(%1)").arg(length) + characterSet(charSet);
    case kBlob:
        // Subtype 1 is text and keeps a character set; any other subtype becomes binary.
        return subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") + characterSet(charSet)
                            : QStringLiteral("BLOB SUB_TYPE BINARY");
    default:
        // Throws for any type code not listed, naming table.column and the code.
        throw EZmkError(QStringLiteral("Die Spalte %1 hat einen Datentyp (%2), den die lokale Kopie nicht kennt.")
                            .arg(column)
                            .arg(type));
    }
}
} // namespace

QString quotedName(const QString &name)
{
    // Inner quotes are doubled: a"b becomes "a""b", and quoted names keep their exact case.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString quotedNames(const QStringList &names, const QString &prefix)
{
    // Names A and B with prefix T. give T."A",T."B".
    QStringList quoted;
    for (const QString &name : names)
        quoted << prefix + quotedName(name);
    return quoted.join(u',');
}

TTableStructure TTableStructure::read(TDbConnection &server, const QString &table)
{
    TTableStructure structure;
    structure.m_name = table;
    structure.readColumns(server);
    // A table the system tables know no column of is not in the database, so the copy stops here.
    if (structure.m_columns.isEmpty())
        throw EZmkError(QStringLiteral("Die Tabelle %1 fehlt in der Datenbank.").arg(table));
    structure.readIndexes(server);
    return structure;
}

void TTableStructure::readColumns(TDbConnection &server)
{
    // Computed columns come as plain ones of their result type: the copy keeps their values.
    const QList<QVariantList> rows = runStatement(
        server,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                       "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
                       "F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
        {m_name});
    for (const QVariantList &row : rows) {
        const QString column = row.value(0).toString();
        // The table.column name serves only the error text; NOT NULL comes from the column's flag,
        // or else its domain's.
        m_columns << TColumn{column, typeText(m_name + u'.' + column, row), row.value(8).toInt() == 1};
    }
}

void TTableStructure::readIndexes(TDbConnection &server)
{
    // Indexes on expressions are left out: the terminal's reads use none. One row per column
    // of an index, in the index's order.
    const QList<QVariantList> segments = runStatement(
        server,
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
                       "TRIM(RC.RDB$CONSTRAINT_TYPE), TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(S.RDB$FIELD_NAME) "
                       "FROM RDB$INDICES I "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE I.RDB$RELATION_NAME = ? AND I.RDB$EXPRESSION_BLR IS NULL "
                       "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
        {m_name});
    // Rows come sorted by index name, so each pass takes the run of rows with one name as one
    // index's columns, in their order.
    for (qsizetype first = 0; first < segments.size();) {
        const QVariantList &index = segments.at(first);
        const QString indexName = index.value(0).toString();
        QStringList columns;
        qsizetype next = first;
        for (; next < segments.size() && segments.at(next).value(0).toString() == indexName; ++next)
            columns << segments.at(next).value(5).toString();
        first = next;
        // The primary key goes into CREATE TABLE instead of the index list, under the server's
        // constraint name.
        if (index.value(3).toString() == QLatin1String("PRIMARY KEY")) {
            m_primaryKeyName = index.value(4).toString();
            m_primaryKey = columns;
            continue;
        }
        // A foreign key's index stays as a plain one: the rows it points to may not be copied.
        // The engine's own names (RDB$...) are not for user objects.
        const QString name = indexName.startsWith(QLatin1String("RDB$"))
                                 ? QStringLiteral("IX_%1_%2").arg(m_name).arg(m_indexes.size() + 1)
                                 : indexName;
        // The third kept index of AUFTRAG with an engine name becomes IX_AUFTRAG_3; a unique flag
        // or index type of 1 makes the index unique or descending.
        m_indexes << TIndex{name, columns, index.value(1).toInt() == 1, index.value(2).toInt() == 1};
    }
}

QStringList TTableStructure::columnNames() const
{
    QStringList names;
    for (const TColumn &column : m_columns)
        names << column.name;
    return names;
}

QString TTableStructure::createTable() const
{
    QStringList parts;
    for (const TColumn &column : m_columns)
        parts << quotedName(column.name) + u' ' + column.type + (column.notNull ? QStringLiteral(" NOT NULL") : QString());
    // The constraint is added only when the server table has a primary key.
    if (!m_primaryKey.isEmpty())
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quotedName(m_primaryKeyName), quotedNames(m_primaryKey));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedName(m_name), parts.join(QStringLiteral(", ")));
}

QStringList TTableStructure::createIndexes() const
{
    QStringList statements;
    // One statement per index, such as CREATE UNIQUE INDEX "X" ON "T" ("A","B"); build runs them
    // after the rows are committed.
    for (const TIndex &index : m_indexes)
        statements << QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                               index.descending ? QStringLiteral("DESCENDING ") : QString(), quotedName(index.name),
                               quotedName(m_name), quotedNames(index.columns));
    return statements;
}
