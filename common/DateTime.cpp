#include "common/DateTime.h"

#include <cmath>

namespace DateTime {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 24LL * 60 * 60 * 1000;
} // namespace

TDateTime fromQDate(const QDate &date)
{
    return static_cast<double>(kEpoch.daysTo(date));
}

double fromQTime(const QTime &time)
{
    return static_cast<double>(time.msecsSinceStartOfDay()) / kMsecsPerDay;
}

TDateTime fromQDateTime(const QDateTime &value)
{
    return fromQDate(value.date()) + fromQTime(value.time());
}

QDateTime toQDateTime(TDateTime value)
{
    qint64 days = static_cast<qint64>(std::floor(value));
    qint64 msecs = std::llround((value - static_cast<double>(days)) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        ++days;
        msecs -= kMsecsPerDay;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

QDate toQDate(TDateTime value)
{
    return kEpoch.addDays(static_cast<qint64>(std::floor(value)));
}

QTime toQTime(TDateTime value)
{
    return toQDateTime(value).time();
}

int datePart(TDateTime value)
{
    return static_cast<int>(std::trunc(value));
}

double timePart(TDateTime value)
{
    return value - std::trunc(value);
}

int dayOfWeek(TDateTime value)
{
    return toQDate(value).dayOfWeek();
}

qint64 msecsOfDay(double fractionOfDay)
{
    return std::llround(fractionOfDay * kMsecsPerDay);
}

double hoursOfDay(TDateTime value)
{
    // From whole milliseconds, so that 07:30 gives exactly 7.5 and not 7.4999999.
    return toQTime(value).msecsSinceStartOfDay() / 3600000.0;
}

double roundHundredths(double value)
{
    // A clock time such as 07:00:18 is exactly 7.005 hours, a decimal half, but its binary
    // value lies a hair above or below it. Rounding that value as it stands would decide the
    // half by representation noise, one way for one second and the other way for the next;
    // a value within a ten-millionth of a hundredth of a half is therefore the half it stands for.
    const double scaled = value * 100.0;
    const double lower = std::floor(scaled);
    if (std::abs(scaled - lower - 0.5) < 1e-7) {
        const double even = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
        return even / 100.0;
    }
    return std::nearbyint(scaled) / 100.0;
}

} // namespace DateTime
