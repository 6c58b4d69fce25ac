/*
 * Builds the night frame by shifting the time of day by twelve hours. A night worker's moment
 * before noon moves to the previous date and gains twelve hours, and a later one loses twelve.
 */
#include "booking/NightFrame.h"

namespace NightFrame {

namespace {
constexpr double kVersatz = 12;
}

bool startsNight(TDateTime workStart, TDateTime boundary)
{
    return DateTime::msecsOfDay(DateTime::timePart(workStart)) >= DateTime::msecsOfDay(boundary);
}

int date(TDateTime moment, bool nacht)
{
    const int tag = DateTime::datePart(moment);
    return nacht && DateTime::hoursOfDay(moment) < kVersatz ? tag - 1 : tag;
}

double hours(TDateTime moment, bool nacht)
{
    const double h = DateTime::hoursOfDay(moment);
    if (!nacht)
        return h;
    // For example, 03:00 gives 15.0 and 22:00 gives 10.0.
    return h < kVersatz ? h + kVersatz : h - kVersatz;
}

} // namespace NightFrame
