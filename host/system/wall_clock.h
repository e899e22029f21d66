#pragma once
// The wall clock the programs read, in place of the C runtime's time() and
// localtime(), so that a run can be given a date.
//
// Host setting "date" ("YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", years 1970 to
// 2037, which the files' 32-bit time stamps hold) starts the time there; it
// then moves with the host clock (host/system/clock.h: the virtual
// milliseconds under clock=virtual). Without it the time is the system's
// under the real clock and 2000-01-01 00:00:00 under the virtual one. With
// "date" set or the virtual clock, local time is UTC whatever the machine's
// zone, so runs read the same everywhere.
#include <ctime>
#include <optional>
#include <string_view>

namespace host {

// 2000-01-01 00:00:00 UTC: the virtual clock's date.
inline constexpr std::time_t kVirtualEpoch = 946684800;

// As time().
std::time_t wallTime();
// As localtime(), by value.
std::tm localTime(std::time_t t);

// A "date" setting's value as seconds since 1970 (UTC); nullopt when it is
// malformed or out of range.
std::optional<std::time_t> parseDate(std::string_view text);

// A malformed "date" setting goes to the error output and the event log
// ("settings-error date VALUE"); the default is used. Start-up calls it.
void checkDateSetting();

} // namespace host
