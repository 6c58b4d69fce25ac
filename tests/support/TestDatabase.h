#pragma once

#include "data/DbConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

// runStatement for tests: a refused statement throws a std::runtime_error with the database's
// text and the statement, which Qt Test reports wherever the helper was called from.
QList<QVariantList> runChecked(TDbConnection &connection, const QString &sql, const QVariantList &values = {});

// Points the connection straight at the server that run-server-test started, as its test user.
void configureTestServer(TDbConnection &connection);

// One statement on that server, runChecked on a connection of its own: the server may have been
// killed and started again since the last one.
QList<QVariantList> serverRows(const QString &sql, const QVariantList &values = {});
// The first column of the first row; an invalid QVariant when there is no row.
QVariant serverScalar(const QString &sql, const QVariantList &values = {});

// A fresh copy of the empty schema in a folder of its own, removed with the object.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Points a connection at this database on the embedded engine.
    void configure(TDbConnection &connection) const;

    // An open connection of the fixture's own, for arranging rows and checking results.
    TDbConnection &connection() { return m_connection; }

    // Runs one statement with positional ("?") parameters; fails the test with the database's
    // text when the database refuses it.
    void exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row of a select; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // All rows of a select, each row's columns in order.
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    TDbConnection m_connection;
};
