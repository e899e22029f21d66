#pragma once
// Writes lip-sync tracks ("LIPS", "LIP2", "LIP3", one layout): version,
// the animation of the mouth cels, count (sync records + 1), then per frame
// a record of the mouth cel and a 32-bit position, little-endian.
#include <cstdint>
#include <optional>
#include <vector>

namespace tools {

struct LipsTrack {
    uint16_t version = 1;
    uint16_t aoID = 0;
    std::vector<int16_t> cels;
    // Replaces the count that the cels give (a track that claims more).
    std::optional<uint16_t> count;
    // Each record's position and then the closing record's (cels.size() + 1
    // values). Empty: each record's index.
    std::vector<uint32_t> positions;
};

// cels.size() x 6 + 6 bytes, and 6 more: the record past the last cel that
// the tracks carry (its cel 0).
std::vector<uint8_t> writeLips(const LipsTrack& track);

} // namespace tools
