#pragma once
// The demo install's two palettes ("demo-palette" and "demo-palette-2"):
// 0 black, 255 white, dark colours that read well on white at the indices
// the programs draw text and marks with, light colours everywhere else (the
// fills of the generated pictures), and index 16 a near-black ink.
#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct PaletteColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const PaletteColour& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

using DemoPalette = std::array<PaletteColour, 256>;

// The indices the programs draw with: distinct colours, each but 255
// readable on 255 (the sign-in list's selection bar).
inline constexpr std::array<int, 15> kDrawnIndices = {0, 6, 22, 62, 72, 95, 182, 223, 224, 232, 248, 250, 251, 252, 255};
// The ink of the generated pictures' texts.
inline constexpr int kInkIndex = 16;

// which: 1 ("demo-palette") or 2 ("demo-palette-2"); anything else gives 1.
const DemoPalette& demoPalette(int which);

// The palette as a QVGB resource: per entry red, green and blue, each a
// 16-bit little-endian value 0 to 255 (both code bases read that).
std::vector<uint8_t> qvgbOf(const DemoPalette& palette);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const PaletteColour& a, const PaletteColour& b);

} // namespace tools
