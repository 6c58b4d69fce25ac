#pragma once

#include "data/DbConnection.h"

#include <QList>
#include <QString>
#include <QVariantList>

// A connection of the benchmark itself, beside the terminal's, through the terminal's own data
// layer: statements with positional ("?") parameters, each prepared once.
class TBenchDb
{
public:
    // The database file on the embedded engine.
    explicit TBenchDb(const QString &file);
    // A database on a server.
    TBenchDb(const QString &host, const QString &port, const QString &database, const QString &user,
             const QString &password);

    TDbConnection &connection() { return m_connection; }
    void exec(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    TDbConnection m_connection;
};
