// Memory canvases: device-independent pixels, top-down, with the canvas
// palette as colour table on 8 bits.
#include "omcanvs.h"

// Keeps its drawing in a pixel buffer of its own, so it works without a window. beginDraw and
// beginBlit select that buffer as the device and their end calls deselect it; on an empty buffer
// they return false and select nothing. On 8 bits the palette is copied into the buffer's colour
// table, first of all before the constructor's clear.
OMMemCanvas::OMMemCanvas(int32_t width, int32_t height, int depth, int flags)
    : OMCanvas(depth), height_(height), width_(width), pixels_(width, height, depth, true), placement_(flags)
{
    sTopDown_ = true;
    if (depth == 8)
        applyPalette(getPaletteEntries());
    clear(getBackgroundColor());
}

bool OMMemCanvas::beginDraw()
{
    if (pixels_.isEmpty())
        return false;
    selectDevice(&pixels_, getClipRegion().handle());
    return true;
}

void OMMemCanvas::endDraw()
{
    selectDevice(nullptr, nullptr);
}

bool OMMemCanvas::beginBlit(const OMRegion* region, bool destination)
{
    if (pixels_.isEmpty())
        return false;
    const host::Region* clip = nullptr;
    if (destination && region && region->isSet()) {
        // Copied into a member so that the pointer given to selectDevice outlives the caller's
        // region. A source blit passes no clip.
        blitClip_ = *region->handle();
        clip = &blitClip_;
    }
    selectDevice(&pixels_, clip);
    return true;
}

void OMMemCanvas::endBlit()
{
    selectDevice(nullptr, nullptr);
}

void OMMemCanvas::applyPalette(const host::PaletteEntry* entries)
{
    if (getDepth() != 8)
        return;
    host::RgbQuad table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = host::RgbQuad{entries[i].blue, entries[i].green, entries[i].red, 0};
    pixels_.setColorTable(0, 256, table);
}

bool OMMemCanvas::lockBits(uint8_t** bits, int32_t* pitch)
{
    if (pixels_.isEmpty())
        return false;
    noteDrawing();
    if (bits)
        *bits = pixels_.bits();
    if (pitch)
        *pitch = pixels_.pitch();
    return true;
}
