#pragma once
// Writes "NFNT" bitmap fonts as both code bases read them: the header, the
// strike (all glyph images side by side, one bit per pixel, rows padded to
// 16-bit words), the location table and the offset/width table. The tables
// are indexed by the character code itself, as both readers index them, so
// firstChar only sets their length (lastChar - firstChar + 3 entries).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

enum class NfntByteOrder {
    BigEndian,     // as made on the Macintosh (the engine swaps it)
    LittleEndian,  // as the older library reads it
};

// How a character the font lacks is marked in the offset/width table.
enum class NfntMissingMark {
    Engine,        // the byte pair FF FF
    OlderLibrary,  // the 16-bit value 255 read little-endian: offset 255, width 0
};

struct NfntGlyph {
    // Image rows from the top, '#' for ink and anything else for none; all
    // of one width. Fewer rows than ascent + descent leave the rest blank.
    std::vector<std::string> rows;
    int offset = 0;    // 0 to 255: added to kernMax, from the pen to the image
    int advance = -1;  // 0 to 255; -1: the image's width + 1
};

struct NfntFont {
    uint16_t fontType = 0x9000;  // bit 15 set
    int firstChar = 0;
    int lastChar = 127;
    int ascent = 0;
    int descent = 0;
    int leading = 0;
    int kernMax = 0;
    // By character code; every other code is marked missing.
    std::map<int, NfntGlyph> glyphs;
    NfntByteOrder byteOrder = NfntByteOrder::BigEndian;
    NfntMissingMark missingMark = NfntMissingMark::Engine;
};

// Builds the resource in memory. False, with a message in error, when the
// font cannot be stored (a code outside the tables, rows of unequal width or
// too many rows, an offset or advance out of range or equal to the missing
// mark, tables too large for their 16-bit fields).
bool writeNfnt(const NfntFont& font, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
