#pragma once

#include "common/DateTime.h"

#include <functional>

// The one source of "now" for the whole program. Tests replace it to set the time of a scan
// to the second.
namespace Clock {

TDateTime Now();
// Today: the whole part of Now().
TDateTime Date();
// The time of day: the fraction of Now().
TDateTime Time();

// Replaces the source of Now(); an empty function restores the system clock.
void setSource(std::function<TDateTime()> source);
// Pins Now() to a fixed moment.
void setFixed(TDateTime moment);

} // namespace Clock
