#pragma once
// Colours for the tests that look at what the library's screen shows:
// palettes written as QVGB resources and the colour the screen shows at a
// point.
#include "host/drawing/pixels.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace shelltest {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

// A QVGB resource: colour i of the function in the first byte of each
// 2-byte component; the second bytes hold junk the library must not read.
inline std::vector<uint8_t> qvgb(const std::function<Rgb(int)>& colour)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 256; ++i) {
        const Rgb c = colour(i);
        for (uint8_t v : {c.red, c.green, c.blue}) {
            out.push_back(v);
            out.push_back(0xA5);
        }
    }
    return out;
}

// A colour no static colour has, different for every index.
inline Rgb plainColour(int i)
{
    return Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A)};
}

// The colour the screen shows at a screen point.
inline Rgb screenColour(const host::PixelBuffer& screen, int x, int y)
{
    const host::RgbQuad q = screen.colorOf(screen.pixel(x, y));
    return Rgb{q.red, q.green, q.blue};
}

} // namespace shelltest
