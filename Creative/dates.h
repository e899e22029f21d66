#pragma once
// Gregorian dates for the calendar and the clubhouse's birthday countdown:
// years as full numbers, months as indexes 0-11 (0 = January) unless said
// otherwise, days of the month from 1, weekdays 0-6 (0 = Sunday).
#include <cstdint>

// Days per month, row 0 for common years and row 1 for leap years.
extern const int32_t daysPerMonth[2][12];
// Days per year by the leap flag.
extern const int32_t daysPerYear[2];

// 1 for a leap year, else 0.
int32_t isLeapYear(int32_t year);
// 365 or 366 for the leap flag 0 or 1.
int32_t daysInYear(int32_t leap);
// 0 for a month index outside 0-11.
int32_t daysInMonth(int32_t year, int32_t month);
// start plus the days of the year's months before `month`; with start a
// day of that month, the day's number in the year (1 January = 1).
int32_t dayOfYear(int32_t start, int32_t month, int32_t year);
// The weekday of 1 January.
int32_t firstWeekdayOfYear(int32_t year);
// The weekday of the month's first day, given that of 1 January.
int32_t firstWeekdayOfMonth(int32_t month, int32_t year, int32_t firstWeekday);
// Days from today (month index, day, year) to the date (month 1-12, day):
// within today's month, or into the next month for a date in its first
// week seen from the 23rd on; -1 otherwise (nothing wraps into January).
int32_t daysUntilDate(int32_t dateMonth, int32_t dateDay, int32_t month, int32_t day, int32_t year);
// Today in local time: month index, day of the month, full year.
void getToday(int32_t& month, int32_t& day, int32_t& year);
