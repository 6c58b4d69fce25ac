#include "booking/ReportInterval.h"

#include <cmath>

namespace ReportInterval {

namespace {

// A time of day in hundredths of an hour, rounded like the booked times.
int hundredths(TDateTime moment)
{
    return static_cast<int>(std::lround(DateTime::roundHundredths(DateTime::hoursOfDay(moment)) * 100.0));
}

} // namespace

bool tooShort(TDateTime start, TDateTime report, bool nacht)
{
    const int elapsed = hundredths(report) - hundredths(start);
    if (!nacht)
        return elapsed < 1;
    constexpr int day = 2400;
    return (elapsed % day + day) % day < 1;
}

} // namespace ReportInterval
