#include "bench/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double Statistics::percentile(QList<double> samples, double share)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<qsizetype>(std::ceil(share * samples.size()));
    return samples.at(std::clamp<qsizetype>(rank - 1, 0, samples.size() - 1));
}

void Statistics::print(const QList<TMeasurement> &measurements)
{
    std::printf("\n%-44s %5s %8s %8s %8s %8s %6s %4s %8s  %s\n", "interaction (ms)", "n", "tiny", "tiny p90",
                "big", "big p90", "ratio", "tx", "target", "verdict");
    for (const TMeasurement &m : measurements) {
        const double tiny = median(m.tiny);
        const double big = median(m.big);
        const double ratio = tiny > 0 ? big / tiny : 0;
        const bool ratioHolds = ratio <= MaxRatio;
        const bool targetHolds = !m.targetMs || big <= *m.targetMs;
        const QString target = m.targetMs ? QStringLiteral("<= %1").arg(*m.targetMs) : QStringLiteral("-");
        const QString tx = m.transactions < 0 ? QStringLiteral("-") : QString::number(m.transactions);
        QString verdict = ratioHolds && targetHolds ? QStringLiteral("PASS") : QStringLiteral("MISS");
        if (!targetHolds)
            verdict += QStringLiteral(" target");
        if (!ratioHolds)
            verdict += QStringLiteral(" ratio");
        std::printf("%-44s %5lld %8.2f %8.2f %8.2f %8.2f %6.2f %4s %8s  %s\n", qPrintable(m.interaction),
                    static_cast<long long>(m.big.size()), tiny, percentile(m.tiny, 0.9), big,
                    percentile(m.big, 0.9), ratio, qPrintable(tx), qPrintable(target), qPrintable(verdict));
    }
    std::fflush(stdout);
}
