#pragma once
// Writes COMB background screen records (formats/comb.h) in either byte
// order, from a description in memory or from its readable text form, one
// statement per line, "#" starting a comment, numbers decimal:
//
//   scene ID [version N] [order little|big]     first, once
//   object ID XL YT XR YB [sound WAVE POSITION]...
//
// One object line per entry, in order. An object with sounds gets a sound
// table; the tables follow the entries in the objects' order.
#include "formats/bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CombObject {
    int16_t id = 0;
    int16_t xL = 0;
    int16_t yT = 0;
    int16_t xR = 0;
    int16_t yB = 0;
    std::vector<std::pair<int16_t, int16_t>> sounds;  // (WAVE id, position)
};

struct CombDescription {
    formats::ByteOrder order = formats::ByteOrder::Little;
    // 1 to 255 keeps the byte-order mark readable: a reader that sees more
    // than 255 little-endian takes the record as big-endian.
    uint16_t version = 1;
    int16_t sceneID = 0;
    std::vector<CombObject> objects;
};

// False, with the reason in error, when the record passes 65535 bytes (the
// sound offsets are 16-bit) or holds more than 32767 entries.
bool writeComb(const CombDescription& description, std::vector<uint8_t>& out, std::string& error);

// False, with the line (from 1; 0 for the text as a whole) and the reason,
// when the text is not a description.
bool parseCombDescription(std::string_view text, CombDescription& description, int& errorLine,
                          std::string& error);

} // namespace tools
