#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TFloor;
class TStage;
class TTerminal;

// Who ran an interaction: the terminal, or the benchmark's minimal client beside it.
enum class TSide { Terminal, Floor };

// One interaction on one database, per repetition: the milliseconds, and the transactions it
// started and the pages it wrote (none for parts of a step that are not counted apart).
struct TFigures
{
    QList<double> ms;
    QList<double> transactions;
    QList<double> writes;
};

// What one database gave, per interaction, for the terminal and for the floor.
struct TInteractionResults
{
    QStringList order;
    QMap<QString, TFigures> terminal;
    QMap<QString, TFigures> floor;

    TFigures &of(const QString &interaction, TSide side);
    TFigures value(const QString &interaction, TSide side) const;
};

// Drives one terminal on one database through what people do at it, as they do it: scans,
// the steps of a report, clock-in and clock-out, the order search; and after each step the
// floor (TFloor) through the same step. The employees of the demo company serve, put back into
// their starting state before each step.
class TInteractions
{
public:
    TInteractions(const QString &database, int repetitions);
    TInteractionResults run();

private:
    using TStep = std::function<double()>;
    // What a pass does with its steps: warm up, or measure them.
    enum class TPass { WarmUp, Timed };
    // Runs a step and, in a timed pass, records its time and counts its transactions and page
    // writes. Returns its milliseconds.
    double measure(const QString &interaction, TSide side, const TStep &step);
    // Steps that make up one interaction, each measured, and the whole.
    void measureParts(const QString &whole, TSide side, const QList<std::pair<QString, TStep>> &parts);
    void record(const QString &interaction, TSide side, double ms);
    // A moment of today at about the time, a second later at every call: people do not scan in
    // the same second, and the terminal keeps the figures of the last moment it was asked about.
    QDateTime nextMoment(int hour, int minute);
    // The steps on attachments that have prepared their statements, as one person after
    // another meets the terminal.
    void steadySteps();
    void scan();
    void scanAfterIdle();
    void report();
    void clockIn();
    void clockOut();
    void orderSearch();
    void cancelDialogue();

    QString m_database;
    int m_repetitions;
    TPass m_pass = TPass::WarmUp;
    int m_passNumber = 0;
    qint64 m_countOverhead = 0;
    int m_seconds = 0;
    TStage *m_stage = nullptr;
    TTerminal *m_terminal = nullptr;
    TFloor *m_floor = nullptr;
    TInteractionResults m_results;
};
