#pragma once

#include "common/DateTime.h"

// Decimal hours of the booking table: times of day as hours since midnight, amounts in hours.
namespace Hours {

// Two booked times closer than this are the same time. Booked times are hundredths of an hour,
// so this only absorbs the binary representation error of sums and differences.
inline constexpr double kSame = 1e-9;

// The time-of-day part of a moment in hours since midnight, taken from its whole milliseconds.
double ofDay(TDateTime moment);

// Rounds to hundredths, halves to the even hundredth. A time such as 07:00:18 is exactly 7.005 h,
// a decimal half, but its binary value lies a hair above or below; rounding that value as it
// stands would decide the half by representation noise, one way for one second and the other
// way for the next. A value within a ten-millionth of a hundredth of a half is therefore treated
// as the half it stands for; every other value rounds as DateTime::roundHundredths does.
double roundHundredths(double hours);

inline bool same(double a, double b)
{
    return a - b < kSame && b - a < kSame;
}

} // namespace Hours
