#pragma once

#include "bench/Databases.h"
#include "bench/Interactions.h"

#include <QString>

// The interactions on the tiny database and on the big one, as generated and with its index
// statistics set, each beside the floor of the same run and printed with its targets.
class TComparison
{
public:
    TComparison(const QString &folder, int repetitions, int startUps);
    void run();
    QString bigDatabase() { return m_databases.big(); }

private:
    // The start-ups and the interactions on one database.
    TInteractionResults measure(const QString &database);

    TDatabases m_databases;
    int m_repetitions;
    int m_startUps;
};
