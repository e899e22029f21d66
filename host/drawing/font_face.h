#pragma once
// What the font faces share: the colour and area text is drawn with, the
// writing of 1-bit glyph images and the code page of the texts.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/drawing/pixels.h"
#include "host/drawing/region.h"

namespace host {

// What a text is drawn with: the pixel value of its colour and the
// rectangles it may be drawn in (the buffer's bounds, cut to the clip region
// when one is given).
struct TextInk {
    uint32_t value = 0;
    std::vector<RegionRect> area;
};
// Nothing when the colour has no pixel value on the buffer or no rectangle
// is left to draw in.
std::optional<TextInk> textInk(const PixelBuffer& dst, ColorRef color, const Region* clip);

// Writes the set bits of a 1-bit image (most significant bit leftmost, rows
// pitch bytes apart) with its top-left corner at (x, y) as the pixel value,
// inside the drawable rectangles.
void drawMonoImage(PixelBuffer& dst, int32_t x, int32_t y, const uint8_t* bits, int32_t pitch, int32_t width,
                   int32_t rows, uint32_t value, const std::vector<RegionRect>& area);

// The Unicode character of a byte of the Windows Latin-1 code page (0 for
// the five bytes it leaves undefined).
uint32_t unicodeOfAnsi(uint8_t character);

} // namespace host
