#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include "bench/Target.h"

class TFloor;
class TStage;
class TTerminal;
class TTurnRelay;

// Who ran an interaction: the terminal, or the benchmark's minimal client beside it.
enum class TSide { Terminal, Floor };

// One interaction on one database, per repetition: the milliseconds, the transactions it
// started, the pages it wrote, its round trips on the wire (on a server through a TTurnRelay)
// and its calls of the client library (none for parts of a step that are not counted apart).
struct TFigures
{
    QList<double> ms;
    QList<double> transactions;
    QList<double> writes;
    QList<double> roundTrips;
    QList<double> calls;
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

// On a server, the relays through which the terminal and the floor reach it, each counting the
// round trips of its side.
struct TRelays
{
    TTurnRelay *terminal = nullptr;
    TTurnRelay *floor = nullptr;
};

// Drives one terminal on one database through what people do at it, as they do it: scans,
// the steps of a report, clock-in and clock-out, the order search; and after each step the
// floor (TFloor) through the same step. The employees of the demo company serve, put back into
// their starting state before each step.
class TInteractions
{
public:
    // With relays the terminal and the floor connect through them and their round trips are
    // counted; the relays' hops add to the times.
    TInteractions(const TBenchTarget &target, int repetitions, TRelays relays = {});
    TInteractionResults run();

private:
    using TStep = std::function<double()>;
    // What a pass does with its steps: warm up, or measure them.
    enum class TPass { WarmUp, Timed };
    // Runs a step and, in a timed pass, records its time and counts its transactions, page
    // writes, round trips and client calls. What must happen before the step and is not part of
    // it, such as closing the benchmark's own connection, is setUp. Returns its milliseconds.
    double measure(const QString &interaction, TSide side, const TStep &step, const std::function<void()> &setUp = {});
    qint64 callsOf(TSide side) const;
    qint64 turnsOf(TSide side) const;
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

    TBenchTarget m_target;
    int m_repetitions;
    TRelays m_relays;
    TPass m_pass = TPass::WarmUp;
    int m_passNumber = 0;
    qint64 m_countOverhead = 0;
    int m_seconds = 0;
    TStage *m_stage = nullptr;
    TTerminal *m_terminal = nullptr;
    TFloor *m_floor = nullptr;
    TInteractionResults m_results;
};
