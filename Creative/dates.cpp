/*
 * Works out leap years, month lengths, weekdays and short countdowns in whole-number arithmetic;
 * only getToday reads the clock. Weekdays build on each other: firstWeekdayOfYear counts the days
 * between a year and 2000, and firstWeekdayOfMonth shifts that result by the day number from
 * dayOfYear. No state is kept, so the calls need no order.
 */
#include "Creative/dates.h"

#include <ctime>

#include "host/system/wall_clock.h"

const int32_t daysPerMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

const int32_t daysPerYear[2] = {365, 366};

namespace {

// C++ division rounds toward zero; this rounds down, so floorDiv(-1, 4) is -1 and leap counts stay
// right for years below 1.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Leap years before `year` counted from a fixed origin: the difference of
// two of them is the number of leap years between.
int64_t leapYearsBefore(int64_t year)
{
    return floorDiv(year - 1, 4) - floorDiv(year - 1, 100) + floorDiv(year - 1, 400);
}

// The days of the years from..to-1, the sum of daysInYear over them.
int64_t daysOfYears(int64_t from, int64_t to)
{
    return 365 * (to - from) + leapYearsBefore(to) - leapYearsBefore(from);
}

int32_t weekday(int64_t value)
{
    return int32_t(((value % 7) + 7) % 7);
}

} // namespace

int32_t isLeapYear(int32_t year)
{
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

int32_t daysInYear(int32_t leap)
{
    return daysPerYear[leap ? 1 : 0];
}

int32_t daysInMonth(int32_t year, int32_t month)
{
    if (month < 0 || month > 11)
        return 0;
    return daysPerMonth[isLeapYear(year)][month];
}

int32_t dayOfYear(int32_t start, int32_t month, int32_t year)
{
    const int32_t leap = isLeapYear(year);
    int32_t day = start;
    for (int32_t m = 0; m < month && m < 12; ++m)
        day += daysPerMonth[leap][m];
    return day;
}

int32_t firstWeekdayOfYear(int32_t year)
{
    // Counted from 1 January 2000, a Saturday.
    if (year == 2000)
        return 6;
    // 1999 has 365 days, remainder 1, so 6 - 1 gives 5, a Friday.
    if (year < 2000)
        return weekday(6 - daysOfYears(year, 2000) % 7);
    return weekday(daysOfYears(2000, year) % 7 + 6);
}

int32_t firstWeekdayOfMonth(int32_t month, int32_t year, int32_t firstWeekday)
{
    const int32_t d = dayOfYear(1, month, year);
    return weekday(int64_t(firstWeekday) + d - 1);
}

int32_t daysUntilDate(int32_t dateMonth, int32_t dateDay, int32_t month, int32_t day, int32_t year)
{
    if (dateMonth == month + 1 && dateDay >= day)
        return dateDay - day;
    // From 30 January (month 0) to 2 February: 31 + 2 - 30 = 3. In December month + 2 is 13, which
    // no date matches.
    if (dateMonth == month + 2 && dateDay <= 7 && day >= 23)
        return daysInMonth(year, month) + dateDay - day;
    return -1;
}

void getToday(int32_t& month, int32_t& day, int32_t& year)
{
    const std::tm now = host::localTime(host::wallTime());
    month = now.tm_mon;
    day = now.tm_mday;
    year = now.tm_year + 1900;
}
