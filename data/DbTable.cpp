/*
 * Gives table-like access to one database table while holding no row beyond the current one.
 * selectSql builds every select from the filter, a condition and the order. first() and next()
 * walk a TDbQuery cursor, and findKey and locate run a one-row query through fetchOne. edit() and
 * append() collect changes in m_changes; field() reads these first, and post() writes them as one
 * update or insert, then merges them into the current row. Every browse or lookup starts with
 * cancel(), so changes that were not posted are dropped.
 */
#include "data/DbTable.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/DbErrors.h"


namespace {
QStringList splitFields(const QString &fields)
{
    QStringList result;
    // For example, " asofnumm; asrmtat ;" gives ASOFNUMM and ASRMTAT; empty pieces are skipped.
    for (const QString &f : fields.split(u';', Qt::SkipEmptyParts))
        result << f.trimmed().toUpper();
    return result;
}

QString paramName(int index)
{
    return QStringLiteral("P%1").arg(index);
}
} // namespace

TDbTable::TDbTable(TDbConnection &connection, QString tableName)
    : m_connection(connection), m_tableName(std::move(tableName))
{
}

TDbTable::~TDbTable() = default;

void TDbTable::setKeyFields(const QString &fields)
{
    m_keyFields = splitFields(fields);
}

void TDbTable::setOrderFields(const QString &fields)
{
    m_orderFields = splitFields(fields);
}

void TDbTable::setFilter(const QString &filter)
{
    m_filter = filter;
    // An open table starts browsing again under the new filter, and any changes not yet posted are
    // dropped by first().
    if (isOpen())
        first();
}

void TDbTable::open()
{
    if (isOpen())
        return;
    m_connection.requireConnected();
    // Opening reads nothing: rows are fetched by lookups and by browsing from first().
    m_state = State::Browse;
    m_eof = true;
}

void TDbTable::close()
{
    m_cursor.reset();
    m_row = TDbRecord();
    m_eof = true;
    m_changes.clear();
    m_state = State::Inactive;
}

QString TDbTable::selectSql(const QString &condition) const
{
    QStringList where;
    // For example, filter "X > 1", condition "A = :P0" and key A give "select * from T where (X >
    // 1) and A = :P0 order by A".
    if (!m_filter.trimmed().isEmpty())
        where << QStringLiteral("(%1)").arg(m_filter);
    if (!condition.isEmpty())
        where << condition;
    QString sql = QStringLiteral("select * from %1").arg(m_tableName);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // Order fields, once set, replace the key order entirely.
    const QStringList &order = m_orderFields.isEmpty() ? m_keyFields : m_orderFields;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(u',');
    return sql;
}

void TDbTable::requireBrowse(const char *operation) const
{
    if (m_state == State::Inactive)
        throw EZmkError(QStringLiteral("%1: Tabelle %2 ist nicht geöffnet.")
                            .arg(QString::fromLatin1(operation), m_tableName));
}

void TDbTable::setCurrent(const TDbRecord &row)
{
    m_row = row;
    // An empty record is what marks eof, both at the end of a cursor and after a lookup that found
    // nothing.
    m_eof = row.isEmpty();
}

void TDbTable::first()
{
    requireBrowse("first");
    cancel();
    // Each first() opens a new cursor; assigning it ends the previous query and, with it, that
    // query's own transaction.
    m_cursor = std::make_unique<TDbQuery>(m_connection, QStringList{selectSql(QString())});
    m_cursor->open();
    setCurrent(m_cursor->record());
    // The cursor is dropped at the end of the rows, so its own transaction ends right away rather
    // than when the table closes.
    if (m_eof)
        m_cursor.reset();
}

void TDbTable::next()
{
    requireBrowse("next");
    // Past the end, or before any first(), next() stays at eof.
    if (!m_cursor) {
        setCurrent(TDbRecord());
        return;
    }
    m_cursor->next();
    setCurrent(m_cursor->record());
    if (m_eof)
        m_cursor.reset();
}

bool TDbTable::fetchOne(const QStringList &fields, const QVariantList &values)
{
    requireBrowse("locate");
    cancel();
    // A lookup ends any browse, so a later next() stays at eof until first() is called again.
    m_cursor.reset();
    QStringList conditions;
    for (int i = 0; i < fields.size(); ++i)
        conditions << QStringLiteral("%1 = :%2").arg(fields.at(i), paramName(i));
    // "rows 1" follows the order by clause, so the row found is the first in order. Parameters are
    // named P0, P1 and so on, in field order.
    TDbQuery query(m_connection, {selectSql(conditions.join(QStringLiteral(" and "))) + QStringLiteral(" rows 1")});
    for (int i = 0; i < fields.size(); ++i)
        query.setParam(paramName(i), values.value(i));
    query.open();
    // The query ends with this method, and the copied row stays current without a cursor.
    setCurrent(query.record());
    return !m_eof;
}

bool TDbTable::findKey(const QVariantList &keyValues)
{
    if (m_keyFields.isEmpty())
        throw EZmkError(QStringLiteral("Tabelle %1 hat keine Schlüsselfelder.").arg(m_tableName));
    return fetchOne(m_keyFields, keyValues);
}

bool TDbTable::locate(const QStringList &fields, const QVariantList &values)
{
    QStringList upper;
    for (const QString &f : fields)
        upper << f.toUpper();
    return fetchOne(upper, values);
}

TDbField TDbTable::field(const QString &name) const
{
    // Changes take precedence, so a value set before post() reads back as set.
    const auto change = m_changes.constFind(name.toUpper());
    if (change != m_changes.constEnd())
        return TDbField(*change);
    // A row being appended has only the fields set on it; every other field reads null.
    if (m_state == State::Insert || m_eof)
        return TDbField();
    const int index = m_row.indexOf(name);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    return TDbField(m_row.value(index));
}

void TDbTable::edit()
{
    requireBrowse("edit");
    if (m_eof)
        throw EZmkError(QStringLiteral("Tabelle %1: kein Datensatz zum Bearbeiten.").arg(m_tableName));
    m_changes.clear();
    m_state = State::Edit;
}

void TDbTable::append()
{
    requireBrowse("append");
    m_changes.clear();
    m_state = State::Insert;
}

void TDbTable::setField(const QString &name, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw EZmkError(QStringLiteral("Tabelle %1 ist nicht im Bearbeitungsmodus.").arg(m_tableName));
    // Names are stored upper case, so setting a column twice in different cases keeps one value.
    // An unknown column is found only when the update or insert runs.
    m_changes.insert(name.toUpper(), value);
}

void TDbTable::cancel()
{
    m_changes.clear();
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
}

void TDbTable::post()
{
    if (m_state == State::Edit)
        postUpdate();
    else if (m_state == State::Insert)
        postInsert();
    else
        return;
    // The posted row becomes the current row, as the database now holds it.
    TDbRecord row = m_state == State::Insert ? TDbRecord() : m_row;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        row.setValue(it.key(), it.value());
    }
    m_changes.clear();
    m_state = State::Browse;
    setCurrent(row);
}

void TDbTable::postUpdate()
{
    if (m_keyFields.isEmpty())
        throw EZmkError(QStringLiteral("Tabelle %1 hat keine Schlüsselfelder.").arg(m_tableName));
    // An edit with nothing changed sends nothing, and post() still returns to browsing.
    if (m_changes.isEmpty())
        return;
    QStringList sets;
    QStringList keys;
    QVariantList values;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        // For example, changes A and B with key K give "update T set A = :P0,B = :P1 where K =
        // :P2". Each value is appended with its placeholder, so names and values pair up in
        // whatever order the hash gives.
        sets << QStringLiteral("%1 = :%2").arg(it.key(), paramName(int(values.size())));
        values << it.value();
    }
    for (const QString &key : m_keyFields) {
        keys << QStringLiteral("%1 = :%2").arg(key, paramName(int(values.size())));
        // Key values come from the row as it was read, so an edit that changes a key column still
        // finds the old row.
        values << m_row.value(key);
    }
    TDbQuery statement(m_connection, {QStringLiteral("update %1 set %2 where %3")
                                          .arg(m_tableName, sets.join(u','), keys.join(QStringLiteral(" and ")))});
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(paramName(i), values.at(i));
    statement.execute();
}

void TDbTable::postInsert()
{
    QStringList columns;
    QStringList params;
    QVariantList values;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        columns << it.key();
        params << QLatin1Char(':') + paramName(int(values.size()));
        values << it.value();
    }
    TDbQuery statement(m_connection, {QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(m_tableName, columns.join(u','), params.join(u','))});
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(paramName(i), values.at(i));
    try {
        statement.execute();
    } catch (const EDbDuplicateKey &e) {
        // A row is appended where a lookup found none: one of that key that is there now was
        // inserted meanwhile by another transaction, and a new attempt will find it.
        throw EDbConflict(e.message(), e.detail());
    }
}
