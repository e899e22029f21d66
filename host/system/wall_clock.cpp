#include "host/system/wall_clock.h"

namespace host {

std::time_t wallTime()
{
    return std::time(nullptr);
}

std::tm localTime(std::time_t t)
{
    std::tm out{};
    ::localtime_r(&t, &out);
    return out;
}

} // namespace host
