#include "TestDatabase.h"

#include "data/DbQuery.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {
[[noreturn]] void fail(const QString &what)
{
    // Thrown rather than QFAIL so that helpers can be called from anywhere in a test;
    // Qt Test reports the text of the exception.
    throw std::runtime_error(what.toStdString());
}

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
} // namespace

QList<QVariantList> runStatement(TDbConnection &connection, const QString &sql, const QVariantList &values)
{
    TDbQuery query(connection, {numbered(sql)});
    for (int i = 0; i < values.size(); ++i)
        query.setParam(QStringLiteral("P%1").arg(i + 1), values.at(i));
    QList<QVariantList> result;
    try {
        if (!sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive)) {
            query.execute();
            return result;
        }
        for (query.open(); !query.eof(); query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.record().value(i);
            result << row;
        }
        query.close();
    } catch (const EZmkError &e) {
        fail(QStringLiteral("statement failed: %1\n%2").arg(e.message(), sql));
    }
    return result;
}

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(QStringLiteral(ZMK_TEST_TEMPLATE), m_path))
        fail(QStringLiteral("cannot copy the template database %1").arg(QStringLiteral(ZMK_TEST_TEMPLATE)));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    configure(m_connection);
    m_connection.open();
}

TestDatabase::~TestDatabase()
{
    m_connection.close();
}

void TestDatabase::configure(TDbConnection &connection) const
{
    connection.setDatabase(m_path);
    connection.setServer(QString());
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.setPassword(QString());
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    runStatement(m_connection, sql, values);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> result = runStatement(m_connection, sql, values);
    return result.isEmpty() ? QVariant() : result.first().value(0);
}

QList<QVariantList> TestDatabase::rows(const QString &sql, const QVariantList &values)
{
    return runStatement(m_connection, sql, values);
}
