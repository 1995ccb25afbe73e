#include "base/DateTime.h"

#include "Printers.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DateTime, DaysCountFromTheLastDaysOf1899)
{
    const struct {
        QDate Date;
        QTime Time;
        double Value;
    } cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1900, 1, 1), QTime(6, 0), 2.25},
        {QDate(2000, 1, 1), QTime(12, 0), 36526.5},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25}, // before day 0 the fraction is still the time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const QDateTime dt(c.Date, c.Time);
        EXPECT_DOUBLE_EQ(DateTime::FromQDateTime(dt), c.Value);
        EXPECT_EQ(DateTime::ToQDateTime(c.Value), dt);
    }
    // Milliseconds survive the trip; a time that rounds up to midnight moves to the next day.
    const QDateTime precise(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateTime::ToQDateTime(DateTime::FromQDateTime(precise)), precise);
    EXPECT_EQ(DateTime::ToQDateTime(3.0 - 1e-10), QDateTime(QDate(1900, 1, 2), QTime(0, 0)));
    EXPECT_FALSE(DateTime::ToQDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(DateTime, NowAndTimeFollowTheClock)
{
    const TDateTime before = DateTime::FromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = DateTime::Now();
    const TDateTime time = DateTime::Time();
    const TDateTime after = DateTime::FromQDateTime(QDateTime::currentDateTime());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
    // Same time of day, unless midnight passed in between.
    const double diff = std::fabs(time - (now - std::floor(now)));
    EXPECT_TRUE(diff < 1.0 / 86400 || diff > 1 - 1.0 / 86400) << diff;
}

TEST(DateTime, FormatTimeOfDay)
{
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "00:00:00"},
        {0.5, "12:00:00"},
        {2000.0 / 86400000, "00:00:02"}, // 2000 ms stored as a day fraction
        {3661.0 / 86400, "01:01:01"},
        {86399.9 / 86400, "23:59:59"}, // seconds are cut, not rounded
        {1.5, "36:00:00"},             // a duration of more than a day
        {-2.0 / 86400, "-00:00:02"},
        {std::numeric_limits<double>::quiet_NaN(), "--:--:--"},
        {std::numeric_limits<double>::infinity(), "--:--:--"},
        {1e300, "--:--:--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DateTime::FormatTimeOfDay(c.Value), QString::fromLatin1(c.Text));
    }
}

} // namespace
