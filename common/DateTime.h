#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A moment as days since 1899-12-30: the whole part is the date, the fraction the time of day.
using TDateTime = double;

namespace DateTime {

TDateTime fromQDateTime(const QDateTime &value);
TDateTime fromQDate(const QDate &date);
// The time of day as a fraction of a day.
double fromQTime(const QTime &time);

// Whole milliseconds, so that 07:30 stored as a fraction comes back as 07:30:00.000.
QDateTime toQDateTime(TDateTime value);
QDate toQDate(TDateTime value);
QTime toQTime(TDateTime value);

// The date part (whole days) and the time-of-day part (fraction) of a moment.
int datePart(TDateTime value);
double timePart(TDateTime value);

// 1 = Monday .. 7 = Sunday.
int dayOfWeek(TDateTime value);

// A fraction of a day (a time of day, or 1.0 and more for "not set") in whole milliseconds,
// the clock's resolution. Times of day are compared this way: as doubles, the same minute read
// from the database and from a command-line switch differ in their last bits.
qint64 msecsOfDay(double fractionOfDay);

// Hours since midnight of the time-of-day part, from its whole milliseconds.
double hoursOfDay(TDateTime value);

// Rounds to hundredths, halves (decimal halves, such as 7.005) to the even hundredth.
double roundHundredths(double value);

} // namespace DateTime
