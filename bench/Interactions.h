#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class TStage;
class TTerminal;

// What one database gave: the milliseconds of every repetition per interaction, and the
// transactions one repetition of it started.
struct TInteractionResults
{
    QStringList order;
    QMap<QString, QList<double>> ms;
    QMap<QString, int> transactions;
};

// Drives one terminal on one database through what people do at it, as they do it: scans,
// the steps of a report, clock-in and clock-out, the order search. The employees of the demo
// company serve, put back into their starting state before each repetition.
class TInteractions
{
public:
    TInteractions(const QString &database, int repetitions);
    TInteractionResults run();

private:
    // Runs a step; in the counting pass its transactions are counted instead of its time.
    void measure(const QString &interaction, const std::function<double()> &step);
    void record(const QString &interaction, double ms);
    void startUp();
    void scan();
    void scanAfterIdle();
    void report();
    void clockIn();
    void clockOut();
    void orderSearch();
    void cancelDialogue();

    QString m_database;
    int m_repetitions;
    bool m_warmUp = false;
    bool m_counting = false;
    qint64 m_countOverhead = 0;
    TStage *m_stage = nullptr;
    TTerminal *m_terminal = nullptr;
    TInteractionResults m_results;
};
