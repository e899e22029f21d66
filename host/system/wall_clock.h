#pragma once
// The wall-clock date the programs read (in place of the C runtime's time()
// and localtime()).
#include <ctime>

namespace host {

// Seconds since 1970, as time().
std::time_t wallTime();
// The local time of a time stamp, as localtime().
std::tm localTime(std::time_t t);

} // namespace host
