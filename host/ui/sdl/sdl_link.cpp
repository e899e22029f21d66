/*
 * Copies changed rows into the frame both threads share and widens the single range of rows still
 * to be taken.
 */
#include "host/ui/sdl/sdl_link.h"

#include <algorithm>
#include <cstring>

namespace host {

void SdlLink::handRows(int32_t width, int32_t height, int32_t first, int32_t end, const uint32_t* image)
{
    const size_t size = size_t(width) * size_t(height);
    if (frameWidth != width || frameHeight != height || frame.size() != size) {
        frame.assign(size, 0);
        frameWidth = width;
        frameHeight = height;
        // Rows of the screen before are no rows of this one.
        first = 0;
        end = height;
        // The old range may reach past the new height, so it must not be merged below.
        dirtyFirst = dirtyEnd = 0;
    }
    first = std::clamp(first, 0, height);
    end = std::clamp(end, first, height);
    if (first == end)
        return;
    std::memcpy(frame.data() + size_t(first) * size_t(width), image + size_t(first) * size_t(width),
                size_t(end - first) * size_t(width) * 4);
    if (dirtyFirst >= dirtyEnd) {
        dirtyFirst = first;
        dirtyEnd = end;
    } else {
        // Rows 10 to 20 waiting and 50 to 60 handed over become 10 to 60; the rows between are
        // already right in the frame.
        dirtyFirst = std::min(dirtyFirst, first);
        dirtyEnd = std::max(dirtyEnd, end);
    }
}

} // namespace host
