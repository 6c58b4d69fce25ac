/*
 * Wraps one connection for the benchmark through the terminal's data layer. exec and scalar both
 * go through rows, which runs the statement and turns any data-layer error into a
 * std::runtime_error whose text begins with the SQL. A failing statement therefore stops the
 * benchmark with the statement named.
 */
#include "bench/BenchDb.h"

#include "data/DbErrors.h"
#include "data/DbStatement.h"

#include <stdexcept>

namespace {
[[noreturn]] void fail(const EZmkError &e, const QString &sql)
{
    // When the error is a database error, its detail replaces the generic message in the text.
    const auto *db = dynamic_cast<const EDbError *>(&e);
    const QString text = sql + QStringLiteral(": ") + (db ? db->detail() : e.message());
    throw std::runtime_error(text.toStdString());
}
} // namespace

TBenchDb::TBenchDb(const QString &file)
{
    m_connection.setDatabase(file);
    m_connection.setUserName(QStringLiteral("SYSDBA"));
    m_connection.open();
}

TBenchDb::TBenchDb(const QString &host, const QString &port, const QString &database, const QString &user,
                   const QString &password)
{
    m_connection.setServer(host);
    m_connection.setPort(port);
    m_connection.setDatabase(database);
    m_connection.setUserName(user);
    m_connection.setPassword(password);
    m_connection.open();
}

void TBenchDb::exec(const QString &sql, const QVariantList &values)
{
    rows(sql, values);
}

QList<QVariantList> TBenchDb::rows(const QString &sql, const QVariantList &values)
{
    try {
        return runStatement(m_connection, sql, values);
    } catch (const EZmkError &e) {
        fail(e, sql);
    }
}

QVariant TBenchDb::scalar(const QString &sql, const QVariantList &values)
{
    // The first column of the first row; an empty result gives a default QVariant, since
    // QList::value returns one out of range.
    return rows(sql, values).value(0).value(0);
}
