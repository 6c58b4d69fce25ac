#pragma once

#include <QList>
#include <QString>

#include <optional>

// Milliseconds of one interaction on both databases, and what it should cost on the big one.
struct TMeasurement
{
    QString interaction;
    QList<double> tiny;
    QList<double> big;
    // The upper bound for the big database's median, if the interaction has one.
    std::optional<double> targetMs;
    // Transactions started per repetition on the big database, -1 when not counted.
    int transactions = -1;
};

namespace Statistics {

// The value below which the given share of the samples lies (nearest rank).
double percentile(QList<double> samples, double share);
inline double median(const QList<double> &samples) { return percentile(samples, 0.5); }

// Largest acceptable ratio of the big database's median to the tiny one's.
constexpr double MaxRatio = 1.3;

// One line per interaction: medians and 90th percentiles side by side, the ratio, the target
// and whether both hold.
void print(const QList<TMeasurement> &measurements);

} // namespace Statistics
