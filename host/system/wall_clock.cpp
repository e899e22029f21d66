/*
 * Works out the time the programs see and its calendar fields. A well-formed date setting gives
 * the start, to which the host clock's seconds are added; without one, a virtual clock counts from
 * a fixed epoch and any other kind gives the system's time. The conversion to fields looks at the
 * same settings, so both must see them unchanged to agree. A malformed date counts as unset, and
 * only the separate check reports it.
 */
#include "host/system/wall_clock.h"

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

// Exactly `count` digits at text[at].
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The start the "date" setting gives, when it is set and well formed.
std::optional<std::time_t> settingStart()
{
    std::optional<std::string> date = settings().get("date");
    if (!date || date->empty())
        return std::nullopt;
    return parseDate(*date);
}

} // namespace

std::optional<std::time_t> parseDate(std::string_view text)
{
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (text.size() == 19) {
        const auto h = digits(text, 11, 2);
        const auto m = digits(text, 14, 2);
        const auto s = digits(text, 17, 2);
        if (text[10] != 'T' || text[13] != ':' || text[16] != ':' || !h || !m || !s || *h > 23 || *m > 59 || *s > 59)
            return std::nullopt;
        hour = *h, minute = *m, second = *s;
    }
    // The day has no upper limit here, since that depends on the month and the leap year; the
    // comparison after timegm settles it.
    if (*year < 1970 || *year > 2037 || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Reads the fields as UTC and rewrites them: 2023-02-30 comes back with tm_mon 2 and tm_mday 2
    // instead of 1 and 30.
    const std::time_t t = ::timegm(&fields);
    // timegm moves a day past the month's end into the next month.
    if (fields.tm_mon != *month - 1 || fields.tm_mday != *day)
        return std::nullopt;
    return t;
}

std::time_t wallTime()
{
    const std::time_t seconds = std::time_t(clock().milliseconds() / 1000);
    if (std::optional<std::time_t> start = settingStart())
        return *start + seconds;
    if (settings().clock() == ClockKind::Virtual)
        return kVirtualEpoch + seconds;
    return std::time(nullptr);
}

std::tm localTime(std::time_t t)
{
    std::tm out{};
    // parseDate took the start as UTC, so UTC fields show the date as it was written; the
    // machine's time zone could shift it.
    if (settingStart() || settings().clock() == ClockKind::Virtual)
        ::gmtime_r(&t, &out);
    else
        ::localtime_r(&t, &out);
    return out;
}

void checkDateSetting()
{
    // An empty setting counts as unset, as in settingStart, and is not reported.
    std::optional<std::string> date = settings().get("date");
    if (!date || date->empty() || parseDate(*date))
        return;
    std::fprintf(stderr, "host setting date: \"%s\" is not YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS; the default is used\n",
                 date->c_str());
    logEvent("settings-error", "date " + *date);
}

} // namespace host
