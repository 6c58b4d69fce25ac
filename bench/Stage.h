#pragma once

#include "bench/Target.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TBenchDb;

// What the database has done so far: the number its next transaction gets, and the pages the
// terminal's and the floor's attachments have written (with forced writes, each one a
// synchronous write).
struct TCounters
{
    qint64 nextTransaction = 0;
    qint64 terminalWrites = 0;
    qint64 floorWrites = 0;
};

// Puts employees back into the state a repetition starts from, through a connection of the
// benchmark's own, outside the timed steps; and reads the database's counters. On a server it
// attaches as SYSDBA, which sees every attachment in the monitoring tables.
class TStage
{
public:
    explicit TStage(const TBenchTarget &target);
    ~TStage();

    // At work since the moment, with its attendance row open and no bookings today.
    void atWork(const QString &miNumm, const QDateTime &since);
    // Not at work and not come today.
    void notAtWork(const QString &miNumm);
    // The counters; the floor's attachment is the given one, the terminal's is any other that
    // is not the stage's own.
    TCounters counters(qint64 floorAttachment);
    // Detaches until the next use, so that the terminal or the floor is alone on the database.
    void close();

private:
    TBenchDb &db();
    void exec(const QString &sql, const QVariantList &values);

    TBenchTarget m_target;
    std::unique_ptr<TBenchDb> m_db;
};
