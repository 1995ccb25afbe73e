#pragma once
// Date-time values count days in a double: the integral part is the day number (0 is
// 1899-12-30), the fraction the time of day. Durations in seconds are differences * 86 400.
#include <QDateTime>
#include <QString>

using TDateTime = double;

constexpr double SecondsPerDay = 86400.0;

namespace DateTime {
// The current date and time.
TDateTime Now();
// The current time of day only (0 <= t < 1).
TDateTime Time();
TDateTime FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(TDateTime value);
// A day fraction as "hh:mm:ss" (the long time format), for durations shown as times of day.
QString FormatTimeOfDay(TDateTime value);
} // namespace DateTime
