/*
 * Test fixtures that give each test a writable copy of a template database, plus helpers for a
 * separately started server. Every statement goes through runChecked, which turns a database error
 * into a std::runtime_error carrying the refused SQL. TestDatabase copies the template, then
 * configures and opens its own connection in the constructor and closes it in the destructor.
 */
#include "TestDatabase.h"

#include "data/DbErrors.h"
#include "data/DbQuery.h"
#include "data/DbStatement.h"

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
} // namespace

QList<QVariantList> runChecked(TDbConnection &connection, const QString &sql, const QVariantList &values)
{
    try {
        return runStatement(connection, sql, values);
    } catch (const EZmkError &e) {
        // Only an EDbError carries the database's own text through detail(); any other EZmkError
        // falls back to message(), and exceptions of other types pass through untouched.
        const auto *db = dynamic_cast<const EDbError *>(&e);
        // fail is [[noreturn]], so no return statement is needed after the catch.
        fail(QStringLiteral("statement failed: %1\n%2").arg(db ? db->detail() : e.message(), sql));
    }
}

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(QStringLiteral(ZMK_TEST_TEMPLATE), m_path))
        fail(QStringLiteral("cannot copy the template database %1").arg(QStringLiteral(ZMK_TEST_TEMPLATE)));
    // Sets the copy to owner read and write, so it is writable whatever the template's permissions
    // were.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    configure(m_connection);
    m_connection.open();
}

TestDatabase::~TestDatabase()
{
    // Closed in the body, before members are destroyed in reverse order and m_dir removes the
    // folder holding the file.
    m_connection.close();
}

void TestDatabase::configure(TDbConnection &connection) const
{
    connection.setDatabase(m_path);
    // An empty server name selects the embedded engine on the local file.
    connection.setServer(QString());
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.setPassword(QString());
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    runChecked(m_connection, sql, values);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> result = runChecked(m_connection, sql, values);
    // A row with no columns also gives an invalid QVariant, since value(0) is then out of range.
    return result.isEmpty() ? QVariant() : result.first().value(0);
}

QList<QVariantList> TestDatabase::rows(const QString &sql, const QVariantList &values)
{
    return runChecked(m_connection, sql, values);
}

void configureTestServer(TDbConnection &connection)
{
    connection.setServer(QStringLiteral("127.0.0.1"));
    // An unset variable yields an empty string rather than an error.
    connection.setPort(qEnvironmentVariable("ZMK_SERVER_PORT"));
    connection.setDatabase(qEnvironmentVariable("ZMK_SERVER_DATABASE"));
    connection.setUserName(qEnvironmentVariable("ZMK_SERVER_USER"));
    connection.setPassword(qEnvironmentVariable("ZMK_SERVER_PASSWORD"));
}

QList<QVariantList> serverRows(const QString &sql, const QVariantList &values)
{
    TDbConnection connection;
    configureTestServer(connection);
    connection.open();
    return runChecked(connection, sql, values);
}

QVariant serverScalar(const QString &sql, const QVariantList &values)
{
    const QList<QVariantList> rows = serverRows(sql, values);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}
