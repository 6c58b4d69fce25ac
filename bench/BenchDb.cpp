#include "bench/BenchDb.h"

#include "data/DbQuery.h"

#include <stdexcept>

namespace {
// The statement with each "?" outside a literal named :P1, :P2, ... in order.
QString numbered(const QString &sql)
{
    QString result;
    QChar quote;
    int count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            result += QStringLiteral(":P%1").arg(++count);
            continue;
        }
        result += c;
    }
    return result;
}

void bind(TDbQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.setParam(QStringLiteral("P%1").arg(i + 1), values.at(i));
}

[[noreturn]] void fail(const EZmkError &e, const QString &sql)
{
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
    TDbQuery query(m_connection, {numbered(sql)});
    bind(query, values);
    try {
        query.execute();
    } catch (const EZmkError &e) {
        fail(e, sql);
    }
}

QList<QVariantList> TBenchDb::rows(const QString &sql, const QVariantList &values)
{
    TDbQuery query(m_connection, {numbered(sql)});
    bind(query, values);
    QList<QVariantList> result;
    try {
        for (query.open(); !query.eof(); query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.record().value(i);
            result << row;
        }
    } catch (const EZmkError &e) {
        fail(e, sql);
    }
    return result;
}

QVariant TBenchDb::scalar(const QString &sql, const QVariantList &values)
{
    return rows(sql, values).value(0).value(0);
}
