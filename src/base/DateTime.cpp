#include "base/DateTime.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace DateTime {

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 DayZero()
{
    static const qint64 day = QDate(1899, 12, 30).toJulianDay();
    return day;
}

} // namespace

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Time()
{
    return QTime::currentTime().msecsSinceStartOfDay() / double(MsPerDay);
}

// Before day 0 the value keeps the classic convention: the integral part counts the days
// (negative), the fraction is the time of day whatever the sign (-1.25 is 1899-12-29 06:00).
TDateTime FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const qint64 day = dt.date().toJulianDay() - DayZero();
    const double fraction = dt.time().msecsSinceStartOfDay() / double(MsPerDay);
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QDateTime ToQDateTime(TDateTime value)
{
    // Beyond about ±2.7 million years QDate no longer holds the day.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return QDateTime();
    double dayPart = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - dayPart) * double(MsPerDay));
    if (ms >= MsPerDay) { // the time rounded up to the next midnight
        ms -= MsPerDay;
        dayPart += 1;
    }
    const QDate date = QDate::fromJulianDay(DayZero() + qint64(dayPart));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Whole seconds, truncated after rounding to the millisecond (so that 2000 ms stored as a
// day fraction shows 00:00:02). A duration of a day or more shows its total hours; a negative
// one gets a leading "-".
QString FormatTimeOfDay(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return QStringLiteral("--:--:--");
    const qint64 ms = std::llround(std::fabs(value) * double(MsPerDay));
    const qint64 seconds = ms / 1000;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return value < 0 && seconds > 0 ? QLatin1Char('-') + text : text;
}

} // namespace DateTime
