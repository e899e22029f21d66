#pragma once
// The pixels of an 8-bit memory canvas with the top row first, whichever way
// its rows run in memory, for the code that walks them row by row.
#include <cstdint>

#include "omcanvs.h"

// False for a canvas that is missing, not 8 bits, empty or without pixels.
// The caller unlocks the canvas after a true answer.
inline bool lockRowsTopFirst(OMMemCanvas* canvas, uint8_t*& top, int32_t& pitch)
{
    if (!canvas || canvas->getDepth() != 8 || canvas->getWidth() < 1 || canvas->getHeight() < 1)
        return false;
    uint8_t* bits = nullptr;
    if (!canvas->lockBits(&bits, &pitch) || !bits)
        return false;
    if (!OMMemCanvas::isTopDown()) {
        bits += intptr_t(canvas->getHeight() - 1) * pitch;
        pitch = -pitch;
    }
    top = bits;
    return true;
}
