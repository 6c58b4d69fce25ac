#include "dialogs/SearchList.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "dialogs/SqlText.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace {
// Rows fetched per batch: a few screens of the grid.
constexpr int BatchSize = 200;

QStringList splitFields(const QString &fields)
{
    QStringList result;
    for (const QString &f : fields.split(u';', Qt::SkipEmptyParts))
        result << f.trimmed();
    return result;
}

QString errorText(const QSqlQuery &query)
{
    return query.lastError().text();
}

// The filter and a further condition, each kept whole in its own parentheses.
QString withBound(const QString &filter, const QString &bound)
{
    return filter.trimmed().isEmpty() ? bound : u'(' + filter + QStringLiteral(") and (") + bound + u')';
}
} // namespace

TSearchList::TSearchList(TDbConnection &connection, QObject *parent)
    : QAbstractTableModel(parent), m_connection(connection)
{
}

TSearchList::~TSearchList() = default;

void TSearchList::setTable(const QString &tableName, const QString &orderFields, const QString &keyFields)
{
    close();
    m_tableName = tableName;
    m_orderFields = orderFields;
    m_keyFields = keyFields;
    m_sql.clear();
    m_fieldDefinitions = QSqlRecord();
}

void TSearchList::setSql(const QStringList &lines)
{
    close();
    m_tableName.clear();
    m_orderFields.clear();
    m_keyFields.clear();
    m_sql = lines;
    m_fieldDefinitions = QSqlRecord();
}

void TSearchList::setColumns(const QList<TSearchColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QString TSearchList::selectSql(const QString &filter, bool backwards) const
{
    if (!isTable()) {
        const QString sql = m_sql.join(u'\n');
        const QString filtered = filter.trimmed().isEmpty() ? sql : SqlText::withCondition(sql, filter);
        return backwards ? SqlText::withReversedOrder(filtered) : filtered;
    }
    QString sql = QStringLiteral("select * from ") + m_tableName;
    if (!filter.trimmed().isEmpty())
        sql += QStringLiteral(" where (") + filter + u')';
    QStringList order = splitFields(m_orderFields.isEmpty() ? m_keyFields : m_orderFields);
    if (backwards) {
        for (QString &field : order)
            field += QStringLiteral(" desc");
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(u',');
    return sql;
}

QString TSearchList::orderField() const
{
    if (isTable())
        return splitFields(m_orderFields.isEmpty() ? m_keyFields : m_orderFields).value(0);
    const QString list = SqlText::orderByList(m_sql.join(u'\n'));
    return list.section(u',', 0, 0).trimmed().section(u' ', 0, 0);
}

void TSearchList::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    if (m_open)
        read(filter);
    m_filter = filter;
}

void TSearchList::open()
{
    if (m_open)
        return;
    read(m_filter);
    m_open = true;
}

void TSearchList::close()
{
    if (!m_open && m_rows.isEmpty() && !m_query)
        return;
    beginResetModel();
    m_query.reset();
    m_before.reset();
    m_nullsBefore.clear();
    m_rows.clear();
    m_record = QSqlRecord();
    m_open = false;
    endResetModel();
}

QList<QVariantList> TSearchList::fetchRows(QSqlQuery &query, int count, bool &atEnd) const
{
    QList<QVariantList> rows;
    atEnd = false;
    // The record is built anew by every call; the number of columns is asked once.
    const int columns = query.record().count();
    while (rows.size() < count) {
        if (!query.next()) {
            atEnd = true;
            break;
        }
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

std::unique_ptr<QSqlQuery> TSearchList::execute(const QString &sql, QList<QVariantList> &firstRows, bool &atEnd) const
{
    m_connection.requireConnected();
    // The statement goes to the server as it stands: it carries no parameters, and a prepared
    // statement would have Qt look for placeholders inside the typed search texts.
    auto query = std::make_unique<QSqlQuery>(m_connection.handle());
    query->setForwardOnly(true);
    if (!query->exec(sql))
        throw EZmkError(errorText(*query));
    firstRows = fetchRows(*query, BatchSize, atEnd);
    if (atEnd && query->lastError().isValid())
        throw EZmkError(errorText(*query));
    return query;
}

void TSearchList::read(const QString &filter)
{
    QList<QVariantList> rows;
    bool atEnd = false;
    auto query = execute(selectSql(filter), rows, atEnd);
    beginResetModel();
    m_record = query->record();
    m_rows = std::move(rows);
    if (atEnd)
        query.reset();
    m_query = std::move(query);
    m_before.reset();
    m_nullsBefore.clear();
    endResetModel();
}

bool TSearchList::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query != nullptr;
}

void TSearchList::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    bool atEnd = false;
    const QList<QVariantList> rows = fetchRows(*m_query, BatchSize, atEnd);
    QSqlError error;
    // The statement ends with its last row, and with it its transaction.
    if (atEnd) {
        error = m_query->lastError();
        m_query.reset();
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
        m_rows.append(rows);
        endInsertRows();
    }
    if (error.isValid())
        reportReadError(error);
}

void TSearchList::reportReadError(const QSqlError &error)
{
    try {
        m_connection.fail(error);
    } catch (const EZmkError &e) {
        emit readFailed(e.message());
    }
}

bool TSearchList::canFetchBefore() const
{
    return m_before != nullptr;
}

int TSearchList::fetchBefore()
{
    if (!m_before)
        return 0;
    bool atEnd = false;
    QList<QVariantList> rows = fetchRows(*m_before, BatchSize, atEnd);
    if (atEnd) {
        const QSqlError error = m_before->lastError();
        m_before.reset();
        if (error.isValid()) {
            m_nullsBefore.clear();
            reportReadError(error);
        }
        // The rows without a value come last when read back to front.
        if (!m_nullsBefore.isEmpty()) {
            QList<QVariantList> nulls;
            try {
                m_before = execute(std::exchange(m_nullsBefore, QString()), nulls, atEnd);
            } catch (const EZmkError &e) {
                emit readFailed(e.message());
                atEnd = true;
            }
            rows.append(nulls);
            if (atEnd)
                m_before.reset();
        }
    }
    if (rows.isEmpty())
        return 0;
    // They come last first.
    std::reverse(rows.begin(), rows.end());
    const int count = int(rows.size());
    beginInsertRows(QModelIndex(), 0, count - 1);
    rows.append(m_rows);
    m_rows = std::move(rows);
    endInsertRows();
    return count;
}

int TSearchList::bytesPerCharacter()
{
    if (m_bytesPerCharacter == 0) {
        TDbQuery query(m_connection, {QStringLiteral("select c.RDB$BYTES_PER_CHARACTER from MON$ATTACHMENTS a"),
                                      QStringLiteral("join RDB$CHARACTER_SETS c on c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID"),
                                      QStringLiteral("where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
        query.open();
        m_bytesPerCharacter = qMax(1, query.field(0).asInteger());
        query.close();
    }
    return m_bytesPerCharacter;
}

void TSearchList::readFieldDefinitions()
{
    if (!m_fieldDefinitions.isEmpty())
        return;
    m_connection.requireConnected();
    QSqlQuery query(m_connection.handle());
    query.setForwardOnly(true);
    // The fields alone, without reading a row; a table's order plays no part here.
    const QString sql = isTable() ? QStringLiteral("select * from %1 where 1=0").arg(m_tableName)
                                  : selectSql(QStringLiteral("1=0"));
    if (!query.exec(sql))
        throw EZmkError(errorText(query));
    m_fieldDefinitions = query.record();
}

bool TSearchList::hasField(const QString &name)
{
    readFieldDefinitions();
    return m_fieldDefinitions.indexOf(name) >= 0;
}

int TSearchList::fieldSize(const QString &name)
{
    readFieldDefinitions();
    const int index = m_fieldDefinitions.indexOf(name);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    const QSqlField field = m_fieldDefinitions.field(index);
    // The driver gives text lengths in bytes of the connection's character set.
    if (field.metaType().id() == QMetaType::QString)
        return field.length() / bytesPerCharacter();
    return field.length();
}

bool TSearchList::isTextField(const QString &name)
{
    readFieldDefinitions();
    const int index = m_fieldDefinitions.indexOf(name);
    if (index < 0)
        return false;
    const QSqlField field = m_fieldDefinitions.field(index);
    return field.metaType().id() == QMetaType::QString && !field.isReadOnly();
}

QString TSearchList::value(int row, const QString &fieldName) const
{
    const int index = m_record.indexOf(fieldName);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(fieldName));
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).at(index).toString();
}

int TSearchList::findInOrder(const QString &value, bool exact)
{
    if (!m_open)
        return -1;
    // The list is ordered by this field with nulls first. The rows from the value on come
    // straight from the field's index; the rows before it are read back to front, only as far
    // as the grid shows them, so a start far down the list reads no more than one from the top.
    const QString field = orderField();
    const QString literal = SqlText::quoted(value);
    QList<QVariantList> from;
    bool fromAtEnd = false;
    auto fromQuery = execute(selectSql(withBound(m_filter, QStringLiteral("%1 >= %2").arg(field, literal))), from,
                             fromAtEnd);
    const int fieldIndex = fromQuery->record().indexOf(field);
    if (exact && (from.isEmpty() || from.first().at(fieldIndex).toString() != value))
        return -1;
    // The rows before are those below the value and those without one (nulls come first). Read
    // as one condition joined by OR they would be gathered and sorted whole; apart, the rows below
    // the value come straight from a descending index, and those without one follow when reached.
    QList<QVariantList> before;
    bool beforeAtEnd = false;
    auto beforeQuery =
        execute(selectSql(withBound(m_filter, QStringLiteral("%1 < %2").arg(field, literal)), true), before, beforeAtEnd);
    QString nullsBefore = selectSql(withBound(m_filter, QStringLiteral("%1 is null").arg(field)), true);
    if (beforeAtEnd) {
        QList<QVariantList> nulls;
        beforeQuery = execute(std::exchange(nullsBefore, QString()), nulls, beforeAtEnd);
        before.append(nulls);
    }
    if (from.isEmpty() && before.isEmpty())
        return -1;
    std::reverse(before.begin(), before.end());
    // Behind every row, the nearest is the last one.
    const int position = int(from.isEmpty() ? before.size() - 1 : before.size());
    beginResetModel();
    m_record = fromQuery->record();
    m_rows = std::move(before);
    m_rows.append(from);
    if (fromAtEnd)
        fromQuery.reset();
    m_query = std::move(fromQuery);
    if (beforeAtEnd)
        beforeQuery.reset();
    m_before = std::move(beforeQuery);
    m_nullsBefore = std::move(nullsBefore);
    endResetModel();
    return position;
}

int TSearchList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSearchList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TSearchList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int field = m_record.indexOf(m_columns.at(index.column()).fieldName);
    if (field < 0)
        return QVariant();
    const QVariant &v = m_rows.at(index.row()).at(field);
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

QVariant TSearchList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}
