#pragma once
// LIPS, the lip-sync track (also LIP2 and LIP3, one layout): the mouth
// pictures of a talking animation, one entry per step of the speech clip.
// All values in one byte order:
//   0  version  not interpreted, except as the byte-order mark below
//   2  aoID     the animation that holds the mouth pictures
//   4  count    entries
//   6  entries  count x 6 bytes: cel (16-bit, the mouth picture), pos (32-bit)
//
// The parse takes the entries that lie wholly inside the track and says
// what it had to cut.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

inline constexpr size_t kLipsHeaderSize = 6;
inline constexpr size_t kLipsEntrySize = 6;

struct LipsEntry {
    int16_t cel = 0;
    uint32_t pos = 0;
};

struct LipsTrack {
    int16_t version = 0;
    int16_t aoID = 0;
    int16_t count = 0;
    std::vector<LipsEntry> entries;
    // Fewer entries lie inside the track than count says.
    bool countCut = false;
};

// The track's fields in the given order. Nothing for a track shorter than
// its header. A negative count means none.
std::optional<LipsTrack> parseLips(ByteView bytes, ByteOrder order);

// The creative program's rule, as for COMB: a version above 255, read
// little-endian, means the track is big-endian.
ByteOrder lipsByteOrder(ByteView bytes);

} // namespace formats
