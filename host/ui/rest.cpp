#include "host/ui/rest.h"

#include <algorithm>

#include "host/audio/wavedevice.h"
#include "host/system/clock.h"
#include "host/ui/display.h"
#include "host/ui/virtual_time.h"

namespace host {

uint32_t restMs(uint32_t limit)
{
    // At least a millisecond: a buffer whose time has come is marked done
    // only when the program next feeds the device.
    if (const std::optional<uint32_t> done = msUntilWaveDone())
        return std::min(limit, std::max<uint32_t>(*done, 1));
    return limit;
}

void Display::rest(uint32_t ms)
{
    if (!virtualClock())
        clock().wait(restMs(ms));
}

} // namespace host
