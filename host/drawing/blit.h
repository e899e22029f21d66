#pragma once
// Bit-block transfers between pixel buffers, as the system's BitBlt,
// StretchBlt and PatBlt do them: the source is converted to the
// destination's format (through colour tables, nearest colours on palette
// targets), then combined with the destination by a raster operation
// (rop.h). The destination is clipped to its bounds, to the source's bounds
// and to an optional region. A transfer within one buffer reads the source
// as it was before the transfer.
#include <cstdint>
#include <optional>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"
#include "host/drawing/rop.h"

namespace host {

struct BlitOptions {
    // Clip region in destination coordinates; null: no clipping.
    const Region* clip = nullptr;
    // Source colour key: source pixels of this value leave the destination
    // as it is.
    std::optional<uint32_t> sourceKey;
    // A 1-bit source's colours for its 0 and 1 bits instead of its table
    // (what the text and background colours do for a monochrome source).
    // Give both; a missing or invalid colour draws nothing.
    std::optional<ColorRef> monoColors[2];
    // The solid brush of raster operations that use a pattern.
    ColorRef brush = RGB(255, 255, 255);
};

// Combines the width x height block of src at (sx, sy) with dst at (x, y).
// src may be null for operations that do not use a source.
void bitBlt(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer* src,
            int32_t sx, int32_t sy, uint32_t rop, const BlitOptions& options = {});

// The same with the source block (sx, sy, sw, sh) scaled to (x, y, width,
// height) by dropping or repeating rows and columns (each destination pixel
// takes the source pixel whose position scales down to it). Sizes below 1
// draw nothing.
void stretchBlt(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer& src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, const BlitOptions& options = {});

// A transfer of the brush alone (PATCOPY fills).
inline void patBlt(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop,
                   ColorRef brush, const Region* clip = nullptr)
{
    BlitOptions options;
    options.clip = clip;
    options.brush = brush;
    bitBlt(dst, x, y, width, height, nullptr, 0, 0, rop, options);
}

} // namespace host
