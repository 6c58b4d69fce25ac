/*
 * Serves the program's current moment as a TDateTime: Now() calls the installed source when one is
 * set and reads the system clock otherwise, and Date() and Time() split that single reading.
 */
#include "common/Clock.h"

#include <QDateTime>

#include <cmath>

namespace Clock {

namespace {
std::function<TDateTime()> &source()
{
    static std::function<TDateTime()> current;
    return current;
}
} // namespace

TDateTime Now()
{
    if (source())
        return source()();
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    return DateTime::timePart(Now());
}

void setSource(std::function<TDateTime()> newSource)
{
    source() = std::move(newSource);
}

void setFixed(TDateTime moment)
{
    source() = [moment] { return moment; };
}

} // namespace Clock
