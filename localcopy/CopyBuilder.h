#pragma once

#include "common/DateTime.h"

#include <QString>

class TDbConnection;

// Fills a new, empty copy database from the server: the tables the terminal reads with the rows
// of copiedTables(), their keys and indexes, the vacation entitlement, and the record of when and
// from which connection the copy was made. All that is read of the server is read in one snapshot,
// so the copied tables agree with each other.
class TCopyBuilder
{
public:
    // The copy's own table: one row, when (GEMACHT) and from which connection (QUELLE).
    static const QString kStampTable;

    TCopyBuilder(TDbConnection &server, TDbConnection &copy) : m_server(server), m_copy(copy) {}

    // `today` decides which orders, shift plan days and bookings are kept; `madeAt` and
    // `source` are recorded. Throws on the first failure; the copy is then unfinished.
    void build(int today, TDateTime madeAt, const QString &source);

private:
    void copyRows(const QString &table, const QStringList &columns, const QString &from, int today);
    void copyVacation();
    void stamp(TDateTime madeAt, const QString &source);

    TDbConnection &m_server;
    TDbConnection &m_copy;
};
