#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <stdexcept>

namespace {
[[noreturn]] void fail(const QString &what)
{
    // Thrown rather than QFAIL so that helpers can be called from anywhere in a test;
    // Qt Test reports the text of the exception.
    throw std::runtime_error(what.toStdString());
}

QSqlQuery run(TDbConnection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(connection.handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("prepare failed: %1\n%2").arg(query.lastError().text(), sql));
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        fail(QStringLiteral("exec failed: %1\n%2").arg(query.lastError().text(), sql));
    return query;
}
} // namespace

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
    run(m_connection, sql, values);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(m_connection, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QList<QVariantList> TestDatabase::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(m_connection, sql, values);
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}
