#pragma once

#include <QString>

// The two databases the benchmark compares, on the embedded engine under one work folder:
// the demo company as tools/make-db makes it, and the demo company with three years of a
// workshop of shop scale around it. The big one takes minutes to make; it is kept and
// reused on the same day while the generator's version matches.
class TDatabases
{
public:
    explicit TDatabases(const QString &folder);

    QString tiny();
    QString big();

private:
    void makeDemo(const QString &file);

    QString m_folder;
};
