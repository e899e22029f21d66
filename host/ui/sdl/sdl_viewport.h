#pragma once
// Where the virtual screen sits in the native window: scaled by the largest
// whole step that fits, centred, with black bars around it. Only a window
// smaller than the screen shrinks it, keeping its proportions.
#include <algorithm>
#include <cstdint>

#include "host/ui/message.h"

namespace host {

struct Viewport {
    // The screen's rectangle in window pixels.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The whole step, or 0 when the screen had to shrink.
    int32_t scale = 0;
};

inline Viewport fitScreen(int32_t outputWidth, int32_t outputHeight, int32_t screenWidth, int32_t screenHeight)
{
    Viewport v;
    if (outputWidth <= 0 || outputHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return v;
    v.scale = std::min(outputWidth / screenWidth, outputHeight / screenHeight);
    if (v.scale > 0) {
        v.width = screenWidth * v.scale;
        v.height = screenHeight * v.scale;
    } else if (int64_t(outputWidth) * screenHeight <= int64_t(outputHeight) * screenWidth) {
        v.width = outputWidth;
        v.height = std::max<int32_t>(1, int32_t(int64_t(outputWidth) * screenHeight / screenWidth));
    } else {
        v.height = outputHeight;
        v.width = std::max<int32_t>(1, int32_t(int64_t(outputHeight) * screenWidth / screenHeight));
    }
    v.x = (outputWidth - v.width) / 2;
    v.y = (outputHeight - v.height) / 2;
    return v;
}

// Rounds towards minus infinity, so that the bars left of and above the
// screen map to negative coordinates.
constexpr int64_t floorDivide(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The screen point under a window pixel; points in the bars fall outside
// the screen.
inline POINT screenPointOf(const Viewport& v, int32_t windowX, int32_t windowY, int32_t screenWidth,
                           int32_t screenHeight)
{
    if (v.width <= 0 || v.height <= 0)
        return POINT{windowX, windowY};
    return POINT{int32_t(floorDivide(int64_t(windowX - v.x) * screenWidth, v.width)),
                 int32_t(floorDivide(int64_t(windowY - v.y) * screenHeight, v.height))};
}

} // namespace host
