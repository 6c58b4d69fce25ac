#pragma once

#include "common/DateTime.h"
#include "data/DbField.h"
#include "data/DbRecord.h"
#include "data/FbStatement.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class TDbConnection;
class TFbTransaction;

// A query or statement: SQL lines with named parameters (":NAME", matched without regard to
// case, one value however often a name occurs). Outside a transaction of the connection every
// statement commits by itself and a select holds its own transaction only while it is open, so
// close it as soon as the rows are read; inside one, everything runs in that transaction. The
// transaction of an input's reads ends with the input: a select is read before that.
// The statement is prepared once per connection, on its first run.
class TDbQuery
{
public:
    explicit TDbQuery(TDbConnection &connection, QStringList sql = {});
    ~TDbQuery();
    TDbQuery(const TDbQuery &) = delete;
    TDbQuery &operator=(const TDbQuery &) = delete;

    TDbConnection &connection() const { return m_connection; }

    const QStringList &sql() const { return m_sql; }
    // Both close the query; the parameter values stay.
    void setSql(const QStringList &lines);
    void setSqlLine(int index, const QString &line);

    // With this set, an empty text parameter goes to the database as null.
    void setEmptyTextAsNull(bool on) { m_emptyTextAsNull = on; }

    void setParam(const QString &name, const QVariant &value);
    void setParamNull(const QString &name);
    void setParamDateTime(const QString &name, TDateTime value);
    void setParamDate(const QString &name, TDateTime value);
    void setParamTime(const QString &name, TDateTime value);

    // Rows a select reads from the database in one go: by default the first row with the
    // select, then as many again as were read, for a reader that goes on. A reader that takes a
    // long list a page at a time sets its page, so that no row is read before it is wanted.
    void setRowsPerRead(int rows) { m_rowsPerRead = rows; }

    // Runs a select, or a statement that returns a row (RETURNING), and stands on its first
    // row (eof() when there is none).
    void open();
    // Runs a statement that returns no rows.
    void execute();
    void close();
    bool isOpen() const { return m_open; }

    bool eof() const { return m_eof; }
    void next();
    // The number of rows the last execute() changed; asked of the server only here, so that a
    // change whose count nobody reads costs no round trip.
    int rowsAffected();

    // A column of the current row by name (any case) or position. An unknown name is an error;
    // without a current row every field is null.
    TDbField field(const QString &name) const;
    TDbField field(int index) const;
    const TDbRecord &record() const { return m_row; }
    // The engine's plan of the statement; prepares it without running it.
    QString plan();
    // What the database says of the columns, known once the query ran.
    const QList<TDbColumn> &columns() const { return m_columns; }

private:
    void run(bool select);
    void runStatement(const QString &sql, const QVariantList &values, bool select);
    void fetch();
    // How many rows the next read from the database asks for.
    int rowsToRead() const;
    QVariant boundValue(const QString &name) const;

    TDbConnection &m_connection;
    QStringList m_sql;
    QHash<QString, QVariant> m_params;
    bool m_emptyTextAsNull = false;
    int m_rowsPerRead = 0;
    // Rows of the open select handed out so far.
    int m_rowsRead = 0;
    // While open: the statement and, outside a transaction of the connection, its own one.
    std::shared_ptr<TFbStatement> m_statement;
    std::unique_ptr<TFbTransaction> m_ownTransaction;
    QList<TDbColumn> m_columns;
    QStringList m_columnNames;
    TDbRecord m_row;
    bool m_open = false;
    bool m_eof = true;
    // The statement of the last execute(), kept for its count until the next run.
    std::shared_ptr<TFbStatement> m_changed;
    std::optional<int> m_rowsAffected;
};
