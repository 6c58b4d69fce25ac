/*
 * Computes nearest-rank percentiles of timing and count samples and prints one table row per
 * interaction, checking the medians against each measurement's targets. print derives the ratios
 * big/tiny and big/floor, collects each target as text along with the names of those missed, and
 * turns them into a PASS or MISS verdict; count formats the medians of the counts.
 */
#include "bench/Statistics.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

double Statistics::percentile(QList<double> samples, double share)
{
    // An empty list gives 0 rather than an out-of-range index, and print relies on this for series
    // that were never measured.
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: with 10 samples, share 0.9 gives rank 9, the ninth smallest, and share 0.5
    // gives rank 5, so an even count takes the lower middle value instead of an average.
    const auto rank = static_cast<qsizetype>(std::ceil(share * samples.size()));
    // The clamp turns rank 0 (share 0) into the smallest sample and a rank past the end into the
    // largest.
    return samples.at(std::clamp<qsizetype>(rank - 1, 0, samples.size() - 1));
}

namespace {

// The median of counts, "-" when none were counted.
QString count(const QList<double> &values)
{
    // Keeps "nothing counted" apart from a counted median of zero.
    return values.isEmpty() ? QStringLiteral("-") : QString::number(Statistics::median(values));
}

} // namespace

void Statistics::print(const QString &title, const QList<TMeasurement> &measurements)
{
    std::printf("\n%s\n%-42s %3s %7s %7s %7s %6s %7s %6s %3s %3s %4s %4s %4s %4s %5s %5s  %-34s %s\n",
                qPrintable(title), "interaction (ms, medians)", "n", "tiny", "big", "big p90", "/tiny", "floor", "/floor",
                "tx", "fl", "wr", "fl", "rt", "fl", "calls", "fl", "targets", "verdict");
    for (const TMeasurement &m : measurements) {
        const double tiny = median(m.tiny);
        const double big = median(m.big.ms);
        const double floor = median(m.floor.ms);
        // A zero median makes the ratio 0, which misses no positive bound. For example, big 13
        // over tiny 10 gives 1.3, which is not above MaxRatio and passes.
        const double bigRatio = tiny > 0 ? big / tiny : 0;
        const double floorRatio = floor > 0 ? big / floor : 0;
        const TTargets &t = m.targets;
        QStringList targets;
        QStringList missed;
        if (t.ms) {
            targets << QStringLiteral("<=%1ms").arg(*t.ms);
            if (big > *t.ms)
                missed << QStringLiteral("ms");
        }
        if (t.floorRatio) {
            targets << QStringLiteral("/floor<=%1").arg(*t.floorRatio);
            if (floorRatio > *t.floorRatio)
                missed << QStringLiteral("/floor");
        }
        // Each count is compared by its median. An unmeasured floor series has median 0, so any
        // nonzero terminal count then misses.
        if (t.countsAtMostFloor) {
            targets << QStringLiteral("wr,tx,rt<=fl");
            if (median(m.big.writes) > median(m.floor.writes))
                missed << QStringLiteral("wr");
            if (median(m.big.transactions) > median(m.floor.transactions))
                missed << QStringLiteral("tx");
            if (median(m.big.roundTrips) > median(m.floor.roundTrips))
                missed << QStringLiteral("rt");
        }
        // Reads that grow with the open orders are exempt from the big-over-tiny bound; every
        // other interaction is held to MaxRatio.
        if (t.growsWithOpenOrders) {
            targets << QStringLiteral("grows with open orders");
        } else {
            targets << QStringLiteral("/tiny<=%1").arg(MaxRatio);
            if (bigRatio > MaxRatio)
                missed << QStringLiteral("/tiny");
        }
        // The verdict names every missed target, for example "MISS ms /tiny".
        const QString verdict = missed.isEmpty() ? QStringLiteral("PASS") : QStringLiteral("MISS ") + missed.join(u' ');
        // An unmeasured floor is shown as "-" instead of 0.00, even though its ratio was computed
        // as 0 above.
        const QString floorText = m.floor.ms.isEmpty() ? QStringLiteral("-") : QString::number(floor, 'f', 2);
        const QString floorRatioText = m.floor.ms.isEmpty() ? QStringLiteral("-") : QString::number(floorRatio, 'f', 2);
        std::printf("%-42s %3lld %7.2f %7.2f %7.2f %6.2f %7s %6s %3s %3s %4s %4s %4s %4s %5s %5s  %-34s %s\n",
                    qPrintable(m.interaction),
                    static_cast<long long>(m.big.ms.size()), tiny, big, percentile(m.big.ms, 0.9), bigRatio,
                    qPrintable(floorText), qPrintable(floorRatioText), qPrintable(count(m.big.transactions)),
                    qPrintable(count(m.floor.transactions)), qPrintable(count(m.big.writes)),
                    qPrintable(count(m.floor.writes)), qPrintable(count(m.big.roundTrips)),
                    qPrintable(count(m.floor.roundTrips)), qPrintable(count(m.big.calls)),
                    qPrintable(count(m.floor.calls)), qPrintable(targets.join(u' ')), qPrintable(verdict));
    }
    // Flushed so that each table appears at once even when stdout is a pipe or a file, where
    // printf's output is fully buffered.
    std::fflush(stdout);
}
