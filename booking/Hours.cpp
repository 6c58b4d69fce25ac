/*
 * Turns a moment's time of day into decimal hours, and rounds hours to hundredths with exact ties
 * going to the even hundredth.
 */
#include "booking/Hours.h"

#include <cmath>

namespace Hours {

double ofDay(TDateTime moment)
{
    return DateTime::toQTime(moment).msecsSinceStartOfDay() / 3600000.0;
}

double roundHundredths(double hours)
{
    const double scaled = hours * 100.0;
    const double lower = std::floor(scaled);
    // A tie within 1e-7. For 0.125 h, scaled is 12.5 and lower is 12, which is even, so the result
    // is 0.12.
    if (std::abs(scaled - lower - 0.5) < 1e-7) {
        const double even = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
        return even / 100.0;
    }
    return DateTime::roundHundredths(hours);
}

} // namespace Hours
