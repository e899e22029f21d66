#pragma once
// Colours as the system's drawing functions take them: a colour reference
// (0x00BBGGRR with its kind in the top byte), colour-table entries of
// device-independent bitmaps, logical palette entries, the nearest-colour
// search and the 8-bit screen's system palette.
#include <cstdint>

namespace host {

using ColorRef = uint32_t;

// An explicit colour.
constexpr ColorRef RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
// A palette-relative colour: on a palette target the nearest entry.
constexpr ColorRef PALETTERGB(uint8_t r, uint8_t g, uint8_t b)
{
    return 0x02000000u | RGB(r, g, b);
}
// An entry of the target's palette by number.
constexpr ColorRef PALETTEINDEX(uint16_t index)
{
    return 0x01000000u | index;
}
// Draws nothing.
inline constexpr ColorRef CLR_INVALID = 0xFFFFFFFFu;

constexpr uint8_t colorRed(ColorRef c) { return uint8_t(c); }
constexpr uint8_t colorGreen(ColorRef c) { return uint8_t(c >> 8); }
constexpr uint8_t colorBlue(ColorRef c) { return uint8_t(c >> 16); }
constexpr bool isPaletteIndex(ColorRef c) { return (c >> 24) == 0x01; }

// A colour-table entry, in the byte order of a device-independent bitmap.
struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;

    friend constexpr bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// A logical palette entry.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;

    friend constexpr bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// Palette entry flag: the entry may be animated and never stands for a
// system colour.
inline constexpr uint8_t PC_RESERVED = 0x01;

// The entry nearest to the colour by squared distance: an exact match
// first, and among equally near entries the lowest index. -1 for an empty
// table.
int nearestIndex(const RgbQuad* table, int count, uint8_t red, uint8_t green, uint8_t blue);

// The 8-bit screen's system palette: its 20 static colours are entries 0 to
// 9 and 246 to 255; entries 10 to 245 are black until a palette is realised.
void getSystemPaletteEntries(int first, int count, PaletteEntry* out);

} // namespace host
