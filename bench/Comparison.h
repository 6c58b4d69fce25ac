#pragma once

#include "bench/Databases.h"
#include "bench/Interactions.h"
#include "bench/Target.h"

#include <QString>

// The interactions on the tiny database and on the big one, as generated and with its index
// statistics set, each beside the floor of the same run and printed with its targets.
class TComparison
{
public:
    TComparison(const QString &folder, int repetitions, int startUps);
    void run();
    QString bigDatabase() { return m_databases.big(); }
    // Made anew at each call.
    QString tinyDatabase() { return m_databases.tiny(); }

    // The start-ups and the interactions on one database.
    static TInteractionResults measure(const TBenchTarget &target, int repetitions, int startUps);
    // The table of the big database beside the tiny one, with the targets and the verdict.
    static void print(const QString &title, const TInteractionResults &tiny, const TInteractionResults &big);

private:

    TDatabases m_databases;
    int m_repetitions;
    int m_startUps;
};
