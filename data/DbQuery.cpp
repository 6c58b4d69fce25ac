/*
 * Runs SQL with named parameters through a connection and hands out its rows one at a time. open()
 * and execute() both go through run(), which closes what came before, turns the SQL into
 * positional form, looks up each name's value and has the connection run runStatement().
 * runStatement() uses the connection's shared transaction or takes one of its own. A select's
 * statement and own transaction live until close(), which every rerun, setSql and the destructor
 * call. A change's statement stays in m_changed, so rowsAffected() can ask its count later.
 */
#include "data/DbQuery.h"

#include "common/ZmkError.h"
#include "data/DbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/SqlParams.h"

#include <algorithm>

TDbQuery::TDbQuery(TDbConnection &connection, QStringList sql)
    : m_connection(connection), m_sql(std::move(sql))
{
}

TDbQuery::~TDbQuery()
{
    close();
}

void TDbQuery::setSql(const QStringList &lines)
{
    close();
    // The count of a statement that is no longer the current SQL means nothing, so rowsAffected()
    // reads 0 until the next execute().
    m_changed.reset();
    m_sql = lines;
}

void TDbQuery::setSqlLine(int index, const QString &line)
{
    close();
    m_changed.reset();
    while (m_sql.size() <= index)
        m_sql << QString();
    m_sql[index] = line;
}

void TDbQuery::setParam(const QString &name, const QVariant &value)
{
    // Keys are upper case, so setting the same name again in another case replaces the value
    // instead of adding a second one.
    m_params.insert(name.toUpper(), value);
}

void TDbQuery::setParamNull(const QString &name)
{
    m_params.insert(name.toUpper(), QVariant());
}

void TDbQuery::setParamDateTime(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQDateTime(value));
}

void TDbQuery::setParamDate(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQDate(value));
}

void TDbQuery::setParamTime(const QString &name, TDateTime value)
{
    setParam(name, DateTime::toQTime(DateTime::timePart(value)));
}

QVariant TDbQuery::boundValue(const QString &name) const
{
    // A name in the SQL with no value set is an error, never a silent null.
    const auto it = m_params.constFind(name);
    if (it == m_params.constEnd())
        throw EZmkError(QStringLiteral("Parameter %1 hat keinen Wert.").arg(name));
    const bool isText = it->typeId() == QMetaType::QString || it->typeId() == QMetaType::QByteArray;
    // This applies only with setEmptyTextAsNull: an empty QString or QByteArray goes as null, and
    // every other type passes as it is.
    if (m_emptyTextAsNull && isText && it->toByteArray().isEmpty())
        return QVariant();
    return *it;
}

void TDbQuery::open()
{
    run(true);
    m_open = true;
    // Stands on the first row at once; eof() then tells whether there was one.
    fetch();
}

void TDbQuery::execute()
{
    run(false);
    // A select run through execute() keeps its statement and own transaction open (runStatement
    // returns early for it), and close() ends both here.
    close();
}

void TDbQuery::run(bool select)
{
    // Closing first ends the previous cursor and its own transaction before a new statement is
    // leased.
    close();
    m_changed.reset();
    m_rowsAffected.reset();
    m_connection.requireConnected();
    // All values are gathered and checked before any call to the server, so a missing or
    // unstorable parameter fails without starting a transaction.
    const TPositionalSql positional = toPositionalSql(m_sql.join(u'\n'));
    QVariantList values;
    for (const QString &name : positional.names) {
        const QVariant value = boundValue(name);
        requireStorable(value);
        values << value;
    }
    try {
        m_connection.reconnecting([&] { runStatement(positional.text, values, select); });
    } catch (...) {
        // On any failure the statement is dropped and an own transaction rolled back before the
        // error goes on, so no half-run statement or open transaction stays behind.
        m_statement.reset();
        if (m_ownTransaction)
            m_ownTransaction->rollback();
        m_ownTransaction.reset();
        throw;
    }
    // The columns are known only once the statement has run, so they are read here after it
    // succeeds.
    m_columns = m_statement->columns();
    m_columnNames.clear();
    for (const TDbColumn &column : m_columns)
        m_columnNames << column.name;
}

void TDbQuery::runStatement(const QString &sql, const QVariantList &values, bool select)
{
    m_statement = m_connection.statement(sql);
    // A non-select that returns a row (RETURNING) may be opened; any other statement is refused
    // before a transaction is started for it.
    if (select && !m_statement->isSelect() && !m_statement->returnsRow()) {
        m_statement.reset();
        throw EZmkError(QStringLiteral("Die Abfrage liefert keine Zeilen."));
    }
    // Inside a transaction of the connection the statement runs in that one; otherwise it runs in
    // its own, held in m_ownTransaction.
    TFbTransaction *transaction = m_connection.sharedTransaction(*m_statement);
    if (!transaction) {
        m_ownTransaction = m_connection.ownTransaction(*m_statement);
        transaction = m_ownTransaction.get();
    }
    // A change reads no rows (0); a select asks rowsToRead(), which is 1 on a fresh run.
    m_statement->execute(*transaction, values, select ? rowsToRead() : 0);
    if (m_statement->isSelect())
        return;
    // Only a non-select gets here. It is kept for rowsAffected(), and its own transaction commits
    // at once, so outside a connection transaction each change stands by itself.
    m_changed = m_statement;
    if (m_ownTransaction) {
        m_ownTransaction->commit();
        m_ownTransaction.reset();
    }
}

int TDbQuery::rowsAffected()
{
    // Asked once and cached until the next run. With no change run since then, the count is 0
    // without a call to the server.
    if (!m_rowsAffected)
        m_rowsAffected = m_changed ? m_connection.guarded([&] { return m_changed->rowsAffected(); }) : 0;
    return *m_rowsAffected;
}

QString TDbQuery::plan()
{
    m_connection.requireConnected();
    const QString sql = toPositionalSql(m_sql.join(u'\n')).text;
    // Uses the connection's statement for the positional SQL and asks only its plan; nothing is
    // executed and no parameter values are needed.
    return m_connection.reconnecting([&] { return m_connection.statement(sql)->plan(); });
}

int TDbQuery::rowsToRead() const
{
    // For example, with no page set: 0 rows read asks 1; after 1 row, clamp(1, 2, 64) = 2; after
    // 10 rows, 10; after 100 rows, 64.
    constexpr int kMostPerRead = 64;
    if (m_rowsPerRead > 0)
        return m_rowsPerRead;
    // The first row alone: most selects are read for one row. A reader that goes on gets as
    // many again as it has read.
    return m_rowsRead == 0 ? 1 : std::clamp(m_rowsRead, 2, kMostPerRead);
}

void TDbQuery::fetch()
{
    QVariantList values;
    // With no statement (closed, or a failed run) the query reads as eof. Each row handed out
    // raises m_rowsRead, so the next read asks for more.
    if (m_statement && m_connection.guarded([&] { return m_statement->fetch(values, rowsToRead()); })) {
        ++m_rowsRead;
        m_row = TDbRecord(m_columnNames, values);
        m_eof = false;
        return;
    }
    m_row = TDbRecord();
    m_eof = true;
}

void TDbQuery::next()
{
    if (!m_open)
        throw EZmkError(QStringLiteral("Die Abfrage ist nicht geöffnet."));
    fetch();
}

void TDbQuery::close()
{
    // The cursor is closed before the lease is dropped, so the cached statement goes back unused
    // and ready for another query.
    if (m_statement)
        m_statement->closeCursor();
    m_statement.reset();
    // A select's own transaction read only: its end loses nothing, whatever it says.
    if (m_ownTransaction) {
        try {
            m_ownTransaction->commit();
        } catch (const EZmkError &) {
        }
        m_ownTransaction.reset();
    }
    m_row = TDbRecord();
    m_open = false;
    m_eof = true;
    // Reset so that a reopened select starts again by reading one row.
    m_rowsRead = 0;
}

TDbField TDbQuery::field(const QString &name) const
{
    // Without a current row every field reads null instead of failing, even for a name the
    // statement has no column of.
    if (m_eof)
        return TDbField();
    const int index = m_row.indexOf(name);
    if (index < 0)
        throw EZmkError(QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
    return TDbField(m_row.value(index));
}

TDbField TDbQuery::field(int index) const
{
    if (m_eof)
        return TDbField();
    // The index must lie within the row's columns, 0 to count() - 1.
    if (index < 0 || index >= m_row.count())
        throw EZmkError(QStringLiteral("Feld Nr. %1 nicht gefunden.").arg(index));
    return TDbField(m_row.value(index));
}
