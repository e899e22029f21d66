// Dates: leap years, weekdays of 1 January against the C++ calendar, month
// starts, day numbers and the birthday countdown.
#include "Creative/dates.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(Dates, LeapYearsAndLengths)
{
    struct Case {
        int32_t year;
        int32_t leap;
    };
    for (const Case& c : {Case{1900, 0}, Case{2000, 1}, Case{2004, 1}, Case{2100, 0}, Case{2023, 0}}) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(isLeapYear(c.year), c.leap);
        EXPECT_EQ(daysInMonth(c.year, 1), 28 + c.leap);
    }
    EXPECT_EQ(daysInYear(0), 365);
    EXPECT_EQ(daysInYear(1), 366);
    EXPECT_EQ(daysInMonth(2006, 11), 31);
    // A month index from a damaged record reads nothing past the table.
    EXPECT_EQ(daysInMonth(2006, 12), 0);
    EXPECT_EQ(daysInMonth(2006, -1), 0);
}

TEST(Dates, FirstWeekdayOfEveryYearMatchesTheCalendar)
{
    using namespace std::chrono;
    EXPECT_EQ(firstWeekdayOfYear(1999), 5);
    EXPECT_EQ(firstWeekdayOfYear(2000), 6);
    EXPECT_EQ(firstWeekdayOfYear(2001), 1);
    EXPECT_EQ(firstWeekdayOfYear(2006), 0);
    for (int y = 1990; y <= 2100; ++y) {
        const weekday w{sys_days{year{y} / January / 1}};
        EXPECT_EQ(firstWeekdayOfYear(y), int32_t(w.c_encoding())) << y;
    }
    // Far from 2000 too.
    for (int y : {1601, 1752, 2400, 2401, 9999}) {
        const weekday w{sys_days{year{y} / January / 1}};
        EXPECT_EQ(firstWeekdayOfYear(y), int32_t(w.c_encoding())) << y;
    }
}

TEST(Dates, MonthStartsAndDayNumbers)
{
    EXPECT_EQ(dayOfYear(1, 0, 2006), 1);
    EXPECT_EQ(dayOfYear(1, 2, 2004), 61);
    EXPECT_EQ(dayOfYear(15, 11, 2001), 334 + 15);
    const int32_t jan1 = firstWeekdayOfYear(2006);
    EXPECT_EQ(firstWeekdayOfMonth(3, 2006, jan1), 6);
    EXPECT_EQ(firstWeekdayOfMonth(6, 2006, jan1), 6);
    using namespace std::chrono;
    for (int y : {1999, 2000, 2024}) {
        for (unsigned m = 1; m <= 12; ++m) {
            const weekday w{sys_days{year{y} / month{m} / 1}};
            EXPECT_EQ(firstWeekdayOfMonth(int32_t(m - 1), y, firstWeekdayOfYear(y)), int32_t(w.c_encoding()))
                << y << "-" << m;
        }
    }
}

TEST(Dates, DaysUntilADate)
{
    struct Case {
        int32_t dateMonth, dateDay, month, day, year;
        int32_t expected;
    };
    const Case cases[] = {
        {5, 20, 4, 20, 2006, 0},   // the day itself
        {5, 21, 4, 20, 2006, 1},   // tomorrow
        {5, 19, 4, 20, 2006, -1},  // passed
        {7, 3, 5, 25, 2006, 8},    // next month, from the 25th
        {7, 8, 5, 25, 2006, -1},   // too late in the next month
        {7, 3, 5, 22, 2006, -1},   // too early in this one
        {3, 1, 1, 23, 2004, 7},    // February of a leap year
        {3, 1, 1, 23, 2005, 6},
        {1, 2, 11, 30, 2006, -1},  // nothing wraps into January
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dateMonth) + "/" + std::to_string(c.dateDay) + " from " +
                     std::to_string(c.month) + "/" + std::to_string(c.day));
        EXPECT_EQ(daysUntilDate(c.dateMonth, c.dateDay, c.month, c.day, c.year), c.expected);
    }
}

TEST(Dates, TodayIsAPlausibleDate)
{
    int32_t month = -1, day = -1, year = -1;
    getToday(month, day, year);
    EXPECT_GE(month, 0);
    EXPECT_LE(month, 11);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, daysInMonth(year, month));
    EXPECT_GE(year, 2000);
}

} // namespace
