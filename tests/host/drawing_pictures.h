#pragma once
// Small pictures for the drawing tests: one character per pixel, '.' for
// the value 0 and '1'-'9', 'a'-'z' for 1 to 35.
#include <string>
#include <vector>

#include "host/drawing/pixels.h"

namespace drawtest {

using Picture = std::vector<std::string>;

inline uint32_t valueOf(char c)
{
    if (c >= '1' && c <= '9')
        return uint32_t(c - '0');
    if (c >= 'a' && c <= 'z')
        return uint32_t(c - 'a' + 10);
    return 0;
}

inline char charOf(uint32_t v)
{
    if (v == 0)
        return '.';
    if (v <= 9)
        return char('0' + v);
    if (v <= 35)
        return char('a' + v - 10);
    return '?';
}

// Writes the picture's values into the buffer from (0, 0).
inline void paint(host::PixelBuffer& buffer, const Picture& picture)
{
    for (size_t y = 0; y < picture.size(); ++y)
        for (size_t x = 0; x < picture[y].size(); ++x)
            buffer.setPixel(int32_t(x), int32_t(y), valueOf(picture[y][x]));
}

// A picture of the value 0 only.
inline Picture blank(int width, int height)
{
    return Picture(size_t(height), std::string(size_t(width), '.'));
}

inline Picture picture(const host::PixelBuffer& buffer)
{
    Picture out;
    for (int32_t y = 0; y < buffer.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < buffer.width(); ++x)
            row += charOf(buffer.pixel(x, y));
        out.push_back(row);
    }
    return out;
}

// An 8-bit buffer of the picture's size and values, with a grey ramp as
// colour table (entry i is (i, i, i)) unless another is set later.
inline host::PixelBuffer buffer8(const Picture& p, bool topDown = true)
{
    host::PixelBuffer b(int32_t(p.empty() ? 0 : p[0].size()), int32_t(p.size()), 8, topDown);
    host::RgbQuad ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = host::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    b.setColorTable(0, 256, ramp);
    paint(b, p);
    return b;
}

} // namespace drawtest
