#pragma once
// The time of an event-log line, for the creative program's tests that read
// a log back.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "tests/host/temp_folder.h"

namespace creativetest {

// The time of the nth (from 0) line whose text after its time is `line`;
// -1 when there is none.
inline long long timeOf(const std::string& log, const std::string& line, size_t nth = 0)
{
    for (const std::string& raw : hosttest::splitLines(log)) {
        const size_t space = raw.find(' ');
        if (space != std::string::npos && raw.compare(space + 1, std::string::npos, line) == 0 && nth-- == 0)
            return std::atoll(raw.c_str());
    }
    return -1;
}

} // namespace creativetest
