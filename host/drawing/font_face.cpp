/*
 * Holds the shared steps of drawing text in one colour. textInk turns the colour and clip region
 * into a pixel value and a list of visible rectangles, and drawMonoImage then sets a 1-bit image's
 * pixels inside those rectangles. unicodeOfAnsi maps a text byte to its Unicode code.
 */
#include "host/drawing/font_face.h"

#include <algorithm>

namespace host {

namespace {

// The rectangles returned are non-empty and inside the buffer. drawMonoImage relies on this, as it
// does no bounds check of its own before setPixel.
std::vector<RegionRect> drawableRects(const PixelBuffer& dst, const Region* clip)
{
    const RegionRect bounds{0, 0, dst.width(), dst.height()};
    if (dst.isEmpty())
        return {};
    if (!clip)
        return {bounds};
    std::vector<RegionRect> rects;
    for (RegionRect r : clip->rects()) {
        r.left = std::max(r.left, bounds.left);
        r.top = std::max(r.top, bounds.top);
        r.right = std::min(r.right, bounds.right);
        r.bottom = std::min(r.bottom, bounds.bottom);
        if (r.left < r.right && r.top < r.bottom)
            rects.push_back(r);
    }
    return rects;
}

} // namespace

// No value means there is nothing to draw, either because the colour has no pixel value here or
// because no part of the buffer is visible.
std::optional<TextInk> textInk(const PixelBuffer& dst, ColorRef color, const Region* clip)
{
    const std::optional<uint32_t> value = dst.pixelValue(color);
    if (!value)
        return std::nullopt;
    TextInk ink{*value, drawableRects(dst, clip)};
    if (ink.area.empty())
        return std::nullopt;
    return ink;
}

void drawMonoImage(PixelBuffer& dst, int32_t x, int32_t y, const uint8_t* bits, int32_t pitch, int32_t width,
                   int32_t rows, uint32_t value, const std::vector<RegionRect>& area)
{
    if (width <= 0 || rows <= 0)
        return;
    // 64-bit edges: a glyph far off the buffer must not wrap around.
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + rows;
    for (const RegionRect& r : area) {
        const int32_t left = int32_t(std::max<int64_t>(r.left, x));
        const int32_t top = int32_t(std::max<int64_t>(r.top, y));
        const int32_t stopX = int32_t(std::min<int64_t>(r.right, right));
        const int32_t stopY = int32_t(std::min<int64_t>(r.bottom, bottom));
        for (int32_t py = top; py < stopY; ++py) {
            // pitch is the number of bytes from one image row to the next; the offset is widened
            // to 64 bits before the product.
            const uint8_t* row = bits + int64_t(py - y) * pitch;
            for (int32_t px = left; px < stopX; ++px) {
                const int32_t col = px - x;
                // The highest bit is the leftmost pixel. Column 10 is in byte 1 under mask 0x20.
                if (row[col >> 3] & (0x80u >> (col & 7)))
                    dst.setPixel(px, py, value);
            }
        }
    }
}

uint32_t unicodeOfAnsi(uint8_t character)
{
    // Bytes 0x80 to 0x9F; the rest is Latin-1 itself.
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // Bytes whose entry is 0 come back as 0, the same result as for byte 0.
    if (character >= 0x80 && character < 0xA0)
        return kHigh[character - 0x80];
    return character;
}

} // namespace host
