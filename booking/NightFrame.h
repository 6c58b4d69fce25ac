#pragma once

#include "common/DateTime.h"

// A night worker is reckoned in a frame twelve hours behind the clock: the night from 22:00 to
// 06:00 lies within one day of the frame, from 10:00 to 18:00, on the date on which it began.
// His bookings, his shift definitions and the figures shown to him are all in this frame, so
// every comparison of his times is made in it. A day worker's frame is the clock itself.
namespace NightFrame {

// Whether work that began at workStart is a night shift: it began at the night boundary (a time
// of day as a fraction of a day) or later. A start exactly on the boundary counts as night on
// every date.
bool startsNight(TDateTime workStart, TDateTime boundary);

// The date in the frame: for a night worker, a moment before noon belongs to the day before.
int date(TDateTime moment, bool nacht);

// The time of day in the frame, in decimal hours: for a night worker twelve hours shifted.
double hours(TDateTime moment, bool nacht);

} // namespace NightFrame
