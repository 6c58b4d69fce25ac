#pragma once

#include <QString>

// The two databases the benchmark compares, on the embedded engine under one work folder:
// the demo company as tools/make-db makes it, and the demo company with three years of a
// workshop of shop scale around it, as generated and with its index statistics set. The big
// ones are kept and reused on the same day while the generator's version matches.
class TDatabases
{
public:
    explicit TDatabases(const QString &folder);

    QString tiny();
    // As generated: its indexes were made before the data, so their statistics are 0, as in a
    // database that grew.
    QString big();
    // A copy of the big database after SET STATISTICS on every index.
    QString bigWithStatistics();

private:
    void makeDemo(const QString &file);
    QString bigName(const QString &suffix) const;

    QString m_folder;
};
