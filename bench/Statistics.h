#pragma once

#include "bench/Interactions.h"

#include <QList>
#include <QString>

#include <optional>

// What an interaction must reach on the big database.
struct TTargets
{
    // Upper bound of the terminal's median, in milliseconds.
    std::optional<double> ms;
    // Upper bound of the terminal's median over the floor's.
    std::optional<double> floorRatio;
    // The terminal writes no more pages, starts no more transactions and makes no more round
    // trips than the floor.
    bool countsAtMostFloor = false;
    // A read that grows with the open orders: no bound of big over tiny.
    bool growsWithOpenOrders = false;
};

// One interaction: the terminal on both databases and the floor on the big one.
struct TMeasurement
{
    QString interaction;
    QList<double> tiny;
    TFigures big;
    TFigures floor;
    TTargets targets;
};

namespace Statistics {

// The value below which the given share of the samples lies (nearest rank).
double percentile(QList<double> samples, double share);
inline double median(const QList<double> &samples) { return percentile(samples, 0.5); }

// Largest acceptable ratio of the big database's median to the tiny one's.
constexpr double MaxRatio = 1.3;

// A table under its title: one line per interaction with the medians on both databases, the
// big one's 90th percentile, the ratio big / tiny, the floor's median and the ratio terminal /
// floor, the medians per repetition of the transactions, page writes, round trips and client
// calls of both, the targets and whether they hold.
void print(const QString &title, const QList<TMeasurement> &measurements);

} // namespace Statistics
