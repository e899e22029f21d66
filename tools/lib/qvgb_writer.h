#pragma once
// Writes QVGB palettes: 256 entries of three 16-bit little-endian values
// (red, green, blue), each 0 to 255, the form both code bases read. The
// readable form is 256 lines "R G B" ("#" starts a comment).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct PaletteColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};
using Palette = std::array<PaletteColor, 256>;

inline bool operator==(const PaletteColor& a, const PaletteColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline constexpr size_t kQvgbSize = 256 * 6;

std::vector<uint8_t> writeQvgb(const Palette& palette);

// False, with the line (0 for the text as a whole) and the reason, unless
// the text holds exactly 256 colours of three values 0 to 255.
bool parsePaletteText(std::string_view text, Palette& palette, int& errorLine, std::string& error);

} // namespace tools
