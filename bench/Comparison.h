#pragma once

#include "bench/Databases.h"

#include <QString>

// The interactions on the tiny and on the big database, printed side by side with their
// targets.
class TComparison
{
public:
    TComparison(const QString &folder, int repetitions);
    void run();
    QString bigDatabase() { return m_databases.big(); }

private:
    TDatabases m_databases;
    int m_repetitions;
};
