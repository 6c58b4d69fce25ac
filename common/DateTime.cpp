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

double hoursOfDay(TDateTime value)
{
    return timePart(value) * 24.0;
}

double roundHundredths(double value)
{
    return std::nearbyint(value * 100.0) / 100.0;
}

} // namespace DateTime
