#include "dialogs/SearchList.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbErrors.h"
#include "data/DbQuery.h"
#include "data/DbStep.h"
#include "dialogs/SqlText.h"

#include <algorithm>
#include <optional>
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

QStringList fieldNames(const TDbQuery &query)
{
    QStringList names;
    for (const TDbColumn &column : query.columns())
        names << column.name;
    return names;
}

int indexIn(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The filter and a further condition, each kept whole in its own parentheses.
QString withBound(const QString &filter, const QString &bound)
{
    return filter.trimmed().isEmpty() ? bound : u'(' + filter + QStringLiteral(") and (") + bound + u')';
}
} // namespace

// One read of the list: a step of its own, during which the list takes no second one.
class TSearchList::TReading
{
public:
    explicit TReading(TSearchList &list) : m_list(list), m_step(list.m_connection) { m_list.m_reading = true; }
    ~TReading() { m_list.m_reading = false; }
    TReading(const TReading &) = delete;
    TReading &operator=(const TReading &) = delete;

private:
    TSearchList &m_list;
    TDbStep m_step;
};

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
    m_fieldDefinitions.clear();
}

void TSearchList::setSql(const QStringList &lines, const QString &searchField)
{
    close();
    m_tableName.clear();
    m_orderFields.clear();
    m_keyFields.clear();
    m_sql = lines;
    m_searchField = searchField;
    m_fieldDefinitions.clear();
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
    if (!m_searchField.isEmpty())
        return m_searchField;
    const QString list = SqlText::orderByList(m_sql.join(u'\n'));
    return list.section(u',', 0, 0).trimmed().section(u' ', 0, 0);
}

void TSearchList::setFilter(const TSearchFilter &filter)
{
    if (m_reading) {
        m_deferredFilter = filter;
        return;
    }
    if (filter == m_filter)
        return;
    if (m_open) {
        const TReading reading(*this);
        read(filter);
    }
    m_filter = filter;
    doDeferred();
}

void TSearchList::open()
{
    if (m_open || m_reading)
        return;
    {
        const TReading reading(*this);
        read(m_filter);
        m_open = true;
    }
    doDeferred();
}

void TSearchList::doDeferred()
{
    if (std::exchange(m_deferredClose, false)) {
        m_deferredFilter.reset();
        close();
        return;
    }
    const std::optional<TSearchFilter> filter = std::exchange(m_deferredFilter, std::nullopt);
    if (!filter)
        return;
    // Nobody waits for this read to say what went wrong: it is told as a failed read.
    try {
        setFilter(*filter);
    } catch (const EZmkError &e) {
        emit readFailed(e.message());
    }
}

void TSearchList::close()
{
    if (m_reading) {
        m_deferredClose = true;
        return;
    }
    if (!m_open && m_rows.isEmpty() && !m_query)
        return;
    beginResetModel();
    m_query.reset();
    m_before.reset();
    m_nullsBefore.clear();
    m_rows.clear();
    m_fields.clear();
    m_open = false;
    endResetModel();
}

void TSearchList::fetchRows(TDbQuery &query, int count, QList<QVariantList> &rows, bool &atEnd) const
{
    atEnd = false;
    for (int read = 0; read < count; ++read) {
        if (query.eof()) {
            atEnd = true;
            break;
        }
        QVariantList row;
        row.reserve(query.record().count());
        for (int i = 0; i < query.record().count(); ++i)
            row << query.record().value(i);
        rows << row;
        query.next();
    }
}

std::unique_ptr<TDbQuery> TSearchList::execute(const QString &sql, const QVariantHash &values,
                                               QList<QVariantList> &firstRows, bool &atEnd) const
{
    auto query = std::make_unique<TDbQuery>(m_connection, QStringList{sql});
    // A page and the row after it, which tells whether another page follows.
    query->setRowsPerRead(BatchSize + 1);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        query->setParam(it.key(), it.value());
    query->open();
    fetchRows(*query, BatchSize, firstRows, atEnd);
    return query;
}

int TSearchList::indexOf(const QString &name) const
{
    return indexIn(m_fields, name);
}

void TSearchList::read(const TSearchFilter &filter)
{
    QList<QVariantList> rows;
    bool atEnd = false;
    auto query = execute(selectSql(filter.condition), filter.values, rows, atEnd);
    beginResetModel();
    m_fields = fieldNames(*query);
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
    if (m_reading || !canFetchMore(parent))
        return;
    bool atEnd = false;
    QList<QVariantList> rows;
    std::optional<QString> failure;
    try {
        const TReading reading(*this);
        fetchRows(*m_query, BatchSize, rows, atEnd);
    } catch (const EZmkError &e) {
        // A read that breaks off ends the list there; the rows before it stay.
        failure = e.message();
        atEnd = true;
    }
    // The statement ends with its last row, and with it its transaction.
    if (atEnd)
        m_query.reset();
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
        m_rows.append(rows);
        endInsertRows();
    }
    if (failure)
        emit readFailed(*failure);
    doDeferred();
}

bool TSearchList::canFetchBefore() const
{
    return m_before != nullptr;
}

int TSearchList::fetchBefore()
{
    if (m_reading || !m_before)
        return 0;
    bool atEnd = false;
    QList<QVariantList> rows;
    std::optional<QString> failure;
    {
        const TReading reading(*this);
        try {
            fetchRows(*m_before, BatchSize, rows, atEnd);
        } catch (const EZmkError &e) {
            failure = e.message();
            atEnd = true;
            m_nullsBefore.clear();
        }
        if (atEnd) {
            m_before.reset();
            // The rows without a value come last when read back to front.
            if (!m_nullsBefore.isEmpty()) {
                QList<QVariantList> nulls;
                try {
                    m_before = execute(std::exchange(m_nullsBefore, QString()), m_filter.values, nulls, atEnd);
                } catch (const EZmkError &e) {
                    failure = e.message();
                    atEnd = true;
                }
                rows.append(nulls);
                if (atEnd)
                    m_before.reset();
            }
        }
    }
    const int count = int(rows.size());
    if (count > 0) {
        // They come last first.
        std::reverse(rows.begin(), rows.end());
        beginInsertRows(QModelIndex(), 0, count - 1);
        rows.append(m_rows);
        m_rows = std::move(rows);
        endInsertRows();
    }
    if (failure)
        emit readFailed(*failure);
    doDeferred();
    return count;
}

void TSearchList::readFieldDefinitions()
{
    if (!m_fieldDefinitions.isEmpty())
        return;
    if (m_reading)
        throw EDbBusy(DbText::kBeschaeftigt, QStringLiteral("field definitions asked during a read of the list"));
    const TReading reading(*this);
    // The fields alone, without reading a row; a table's order plays no part here.
    const QString sql = isTable() ? QStringLiteral("select * from %1 where 1=0").arg(m_tableName)
                                  : selectSql(QStringLiteral("1=0"));
    TDbQuery query(m_connection, {sql});
    query.open();
    m_fieldDefinitions = query.columns();
}

const TDbColumn *TSearchList::fieldDefinition(const QString &name)
{
    readFieldDefinitions();
    for (const TDbColumn &column : std::as_const(m_fieldDefinitions)) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

bool TSearchList::hasField(const QString &name)
{
    return fieldDefinition(name) != nullptr;
}

int TSearchList::fieldSize(const QString &name)
{
    const TDbColumn *column = fieldDefinition(name);
    if (!column)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    return column->length;
}

bool TSearchList::isTextField(const QString &name)
{
    const TDbColumn *column = fieldDefinition(name);
    return column && column->isText && !column->isComputed;
}

QString TSearchList::value(int row, const QString &fieldName) const
{
    const int index = indexOf(fieldName);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(fieldName));
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).at(index).toString();
}

int TSearchList::findInOrder(const QString &value, bool exact)
{
    if (!m_open || m_reading)
        return -1;
    int position = -1;
    {
        const TReading reading(*this);
        position = findFrom(value, exact);
    }
    doDeferred();
    return position;
}

int TSearchList::findFrom(const QString &value, bool exact)
{
    // The list is ordered by this field with nulls first. The rows from the value on come
    // straight from the field's index; the rows before it are read back to front, only as far
    // as the grid shows them, so a start far down the list reads no more than one from the top.
    const QString field = orderField();
    QVariantHash values = m_filter.values;
    values.insert(QStringLiteral("ORDERKEY"), value);
    QList<QVariantList> from;
    bool fromAtEnd = false;
    // The bounds are tests on each row, not conditions an index could take, for the reason
    // given at the key search: the rows come along the index of the list's order.
    auto fromQuery = execute(selectSql(withBound(m_filter.condition, field + QStringLiteral(" || '' >= :ORDERKEY"))),
                             values, from, fromAtEnd);
    const int fieldIndex = indexIn(fieldNames(*fromQuery), field);
    if (exact && (from.isEmpty() || from.first().at(fieldIndex).toString() != value))
        return -1;
    // The rows before are those below the value and those without one (nulls come first). Read
    // as one condition joined by OR they would be gathered and sorted whole; apart, the rows below
    // the value come straight from a descending index, and those without one follow when reached.
    QList<QVariantList> before;
    bool beforeAtEnd = false;
    auto beforeQuery =
        execute(selectSql(withBound(m_filter.condition, field + QStringLiteral(" || '' < :ORDERKEY")), true), values,
                before, beforeAtEnd);
    QString nullsBefore = selectSql(withBound(m_filter.condition, field + QStringLiteral(" is null")), true);
    if (beforeAtEnd) {
        QList<QVariantList> nulls;
        beforeQuery = execute(std::exchange(nullsBefore, QString()), values, nulls, beforeAtEnd);
        before.append(nulls);
    }
    if (from.isEmpty() && before.isEmpty())
        return -1;
    std::reverse(before.begin(), before.end());
    // Behind every row, the nearest is the last one.
    const int position = int(from.isEmpty() ? before.size() - 1 : before.size());
    beginResetModel();
    m_fields = fieldNames(*fromQuery);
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
    const int field = indexOf(m_columns.at(index.column()).fieldName);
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
