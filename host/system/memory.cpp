/*
 * Adds three sysinfo counts and scales them to bytes.
 */
#include "host/system/memory.h"

#include <sys/sysinfo.h>

namespace host {

uint64_t availableMemory()
{
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    // A unit of 0 would zero the sum, which means failure.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return (uint64_t(info.freeram) + uint64_t(info.bufferram) + uint64_t(info.freeswap)) * unit;
}

} // namespace host
