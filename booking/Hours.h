#pragma once

#include "common/DateTime.h"

// Decimal hours of the booking table: times of day as hours since midnight, amounts in hours.
namespace Hours {

// Two booked times closer than this are the same time. Booked times are hundredths of an hour,
// so this only absorbs the binary representation error of sums and differences.
inline constexpr double kSame = 1e-9;

inline bool same(double a, double b)
{
    return a - b < kSame && b - a < kSame;
}

} // namespace Hours
