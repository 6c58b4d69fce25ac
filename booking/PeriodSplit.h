#pragma once

#include <QList>

// Dividing one reported period over the orders of the report, in decimal hours.
namespace PeriodSplit {

// The ends of the parts of [von, bis], one part per weight, each as long as its weight's share
// of the sum (equal parts when every weight is 0). The ends are hundredths of an hour and the
// last one is bis itself, so that the parts close up and end where the period ends. Without
// weights or with one there is one part.
QList<double> partEnds(double von, double bis, const QList<double> &weights);

// The share of a break of `pause` hours taken within [von, bis] that falls on its part
// [teilVon, teilBis]: in proportion to the part's length. The shares of parts that close up
// add up to the whole break, and none is longer than its part as long as the break is not
// longer than the period.
double breakOfPart(double pause, double von, double bis, double teilVon, double teilBis);

} // namespace PeriodSplit
