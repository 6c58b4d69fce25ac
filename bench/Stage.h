#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class TBenchDb;

// Puts employees back into the state a repetition starts from, through a connection of the
// benchmark's own, outside the timed steps; and counts the transactions the database starts.
class TStage
{
public:
    explicit TStage(const QString &database);
    ~TStage();

    // At work since the moment, with its attendance row open and no bookings today.
    void atWork(const QString &miNumm, const QDateTime &since);
    // Not at work and not come today.
    void notAtWork(const QString &miNumm);
    // The number the next transaction of the database will get.
    qint64 nextTransaction();

private:
    void exec(const QString &sql, const QVariantList &values);

    std::unique_ptr<TBenchDb> m_db;
};
