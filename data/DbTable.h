#pragma once

#include "data/DbField.h"
#include "data/DbQuery.h"
#include "data/DbRecord.h"

#include <QStringList>
#include <QVariant>

#include <memory>

class TDbConnection;

// A table with an optional server-side filter. It never loads the table: browsing reads the
// filtered rows forward in key order, and lookups by key or by column values run as keyed
// queries that fetch one row. Changes are posted as one UPDATE or INSERT each, which commits
// by itself.
class TDbTable
{
public:
    enum class State { Inactive, Browse, Edit, Insert };

    TDbTable(TDbConnection &connection, QString tableName);
    ~TDbTable();

    const QString &tableName() const { return m_tableName; }
    // Key columns, separated by ";" ("ASOFNUMM;ASRMTAT"); also the default order.
    void setKeyFields(const QString &fields);
    void setOrderFields(const QString &fields);
    const QString &filter() const { return m_filter; }
    // A changed filter re-reads an open table from its first row.
    // Opening checks the connection and reads no row.
    void setFilter(const QString &filter);

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Browsing the filtered rows in order.
    void first();
    void next();
    bool eof() const { return m_eof; }

    // Makes the row with these key values (in key-field order) current.
    bool findKey(const QVariantList &keyValues);
    // Makes the first row (in order) whose columns equal the values current.
    bool locate(const QStringList &fields, const QVariantList &values);

    TDbField field(const QString &name) const;

    void edit();
    void append();
    void setField(const QString &name, const QVariant &value);
    void post();
    void cancel();

private:
    QString selectSql(const QString &condition) const;
    bool fetchOne(const QStringList &fields, const QVariantList &values);
    void setCurrent(const TDbRecord &row);
    void requireBrowse(const char *operation) const;
    void postUpdate();
    void postInsert();

    TDbConnection &m_connection;
    QString m_tableName;
    QStringList m_keyFields;
    QStringList m_orderFields;
    QString m_filter;
    State m_state = State::Inactive;
    std::unique_ptr<TDbQuery> m_cursor;
    TDbRecord m_row;
    bool m_eof = true;
    QVariantHash m_changes; // upper-case column name -> new value, while editing or inserting
};
