#pragma once

#include "common/DateTime.h"

namespace ReportInterval {

// A report must lie at least one hundredth of an hour after the start of the activity; only
// the times of day count. A night-shift activity may run across midnight (the booking moves
// such a period by twelve hours) and across noon, so for a night worker the report only has
// to lie outside the first hundredth after the start on the clock face, which is the same
// whether both times are moved by twelve hours or not.
bool tooShort(TDateTime start, TDateTime report, bool nacht);

} // namespace ReportInterval
