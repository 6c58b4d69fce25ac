#include "booking/PeriodSplit.h"

#include "common/DateTime.h"

namespace PeriodSplit {

QList<double> partEnds(double von, double bis, const QList<double> &weights)
{
    if (weights.size() < 2)
        return {bis};
    double summe = 0;
    for (const double w : weights)
        summe += w;
    // Each end is placed from the period's start, not from the rounded end before it, so that
    // the rounding of one part is not carried into the next.
    QList<double> ends;
    double bisher = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        bisher += summe != 0 ? weights.at(i) : 1;
        const double anteil = bisher / (summe != 0 ? summe : weights.size());
        ends << DateTime::roundHundredths(von + (bis - von) * anteil);
    }
    ends << bis;
    return ends;
}

double breakOfPart(double pause, double von, double bis, double teilVon, double teilBis)
{
    // The difference of the break up to the part's end and up to its start: for parts that
    // close up the sum telescopes to the whole break.
    const auto bisZu = [&](double t) { return t >= bis ? pause : pause * (t - von) / (bis - von); };
    return bisZu(teilBis) - bisZu(teilVon);
}

} // namespace PeriodSplit
