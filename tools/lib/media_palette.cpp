#include "tools/lib/media_palette.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Dark colours for the drawn indices, each at least 4.5 : 1 against white.
constexpr std::array<PaletteColor, 13> kDark = {{
    {170, 0, 0},    // red
    {0, 110, 0},    // green
    {0, 0, 190},    // blue
    {120, 0, 150},  // purple
    {125, 65, 0},   // brown
    {0, 105, 115},  // teal
    {175, 75, 0},   // orange
    {0, 40, 110},   // navy
    {160, 0, 110},  // magenta
    {80, 80, 80},   // grey
    {95, 95, 0},    // olive
    {75, 0, 200},   // indigo
    {120, 30, 50},  // maroon
}};
// Index 10 (the colouring book's title), the same in every palette.
constexpr PaletteColor kForest = {30, 90, 40};

PaletteColor fromHsv(double hue, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = value - c;
    auto byte = [m](double v) { return uint8_t(std::lround((v + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

Palette makePalette(int which)
{
    Palette p{};
    // Light colours spread round the colour wheel by the golden angle, so
    // neighbouring indices differ; the second palette turns the wheel half
    // round.
    const double turn = which == 2 ? 180.0 : 0.0;
    for (int i = 1; i < 255; ++i)
        p[size_t(i)] = fromHsv(i * 137.508 + turn, 0.30, 1.0 - 0.04 * (i % 3));
    // The third keeps the older library's order: its pictures' white at 0
    // and their black at 255.
    const PaletteColor black{0, 0, 0};
    const PaletteColor white{255, 255, 255};
    p[0] = which == 3 ? white : black;
    p[255] = which == 3 ? black : white;
    p[kInkIndex] = {24, 24, 24};
    const size_t shift = which == 2 ? 6 : 0;
    size_t n = 0;
    for (int index : kDrawnIndices) {
        if (index == 10)
            p[size_t(index)] = kForest;
        else if (index != 0 && index != 255)
            p[size_t(index)] = kDark[(n++ + shift) % kDark.size()];
    }
    return p;
}

double luminance(const PaletteColor& c)
{
    auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

} // namespace

const Palette& demoPalette(int which)
{
    static const Palette first = makePalette(1);
    static const Palette second = makePalette(2);
    static const Palette third = makePalette(3);
    return which == 2 ? second : which == 3 ? third : first;
}

double contrastRatio(const PaletteColor& a, const PaletteColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace tools
