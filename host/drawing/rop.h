#pragma once
// Raster operations of the system's bit-block transfers. A code's bits 16-23
// are the operation's truth table over the pattern (brush), the source and
// the destination: bit (P * 4 + S * 2 + D) is the result for those input
// bits. The operation works on pixel values, bit by bit.
#include <cstdint>

namespace host {

inline constexpr uint32_t SRCCOPY = 0x00CC0020;      // S
inline constexpr uint32_t SRCPAINT = 0x00EE0086;     // S | D
inline constexpr uint32_t SRCAND = 0x008800C6;       // S & D
inline constexpr uint32_t SRCINVERT = 0x00660046;    // S ^ D
inline constexpr uint32_t SRCERASE = 0x00440328;     // S & ~D
inline constexpr uint32_t NOTSRCCOPY = 0x00330008;   // ~S
inline constexpr uint32_t NOTSRCERASE = 0x001100A6;  // ~(S | D)
inline constexpr uint32_t MERGECOPY = 0x00C000CA;    // P & S
inline constexpr uint32_t MERGEPAINT = 0x00BB0226;   // ~S | D
inline constexpr uint32_t PATCOPY = 0x00F00021;      // P
inline constexpr uint32_t PATPAINT = 0x00FB0A09;     // P | ~S | D
inline constexpr uint32_t PATINVERT = 0x005A0049;    // P ^ D
inline constexpr uint32_t DSTINVERT = 0x00550009;    // ~D
inline constexpr uint32_t BLACKNESS = 0x00000042;    // 0
inline constexpr uint32_t WHITENESS = 0x00FF0062;    // 1

constexpr uint8_t ropIndex(uint32_t rop) { return uint8_t(rop >> 16); }
constexpr bool ropUsesSource(uint32_t rop)
{
    return ((ropIndex(rop) >> 2) & 0x33) != (ropIndex(rop) & 0x33);
}
constexpr bool ropUsesDestination(uint32_t rop)
{
    return ((ropIndex(rop) >> 1) & 0x55) != (ropIndex(rop) & 0x55);
}
constexpr bool ropUsesPattern(uint32_t rop)
{
    return ((ropIndex(rop) >> 4) & 0x0F) != (ropIndex(rop) & 0x0F);
}

// The operation applied bit by bit to whole pixel values.
constexpr uint32_t applyRop(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination)
{
    switch (index) {
    case 0xCC: return source;
    case 0xEE: return source | destination;
    case 0x88: return source & destination;
    case 0x66: return source ^ destination;
    case 0xF0: return pattern;
    default: break;
    }
    uint32_t result = 0;
    for (int term = 0; term < 8; ++term) {
        if (!(index & (1u << term)))
            continue;
        result |= ((term & 4) ? pattern : ~pattern) & ((term & 2) ? source : ~source) &
                  ((term & 1) ? destination : ~destination);
    }
    return result;
}

} // namespace host
