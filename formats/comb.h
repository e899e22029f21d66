#pragma once
// COMB, the background screen record: a screen's objects (an animation id
// or a bare hot spot, its rectangle) and the sounds each object starts at
// positions of its animation. All values are 16-bit, in one byte order:
//   0  version    not interpreted, except as the byte-order mark below
//   2  sceneID    the screen's background picture and palette
//   4  aoCount    object entries
//   6  entries    aoCount x 12 bytes: id, xL, yT, xR, yB, sndOffset
// sndOffset 0 means no sounds, else the byte offset from the record's start
// of a table: a count n, then n pairs (WAVE id, sequence position).
//
// The parse takes what lies wholly inside the record and says what it had
// to cut; the screens keep their own limits on the number of entries.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

inline constexpr size_t kCombHeaderSize = 6;
inline constexpr size_t kCombEntrySize = 12;

struct CombSound {
    int16_t waveId = 0;
    int16_t position = 0;
};

struct CombEntry {
    int16_t id = 0;  // ASEQ id; 0 or below: a hot spot without picture
    int16_t xL = 0;
    int16_t yT = 0;
    int16_t xR = 0;
    int16_t yB = 0;
    uint16_t sndOffset = 0;
    std::vector<CombSound> sounds;
    // The sound table passes the record's end: sounds is empty.
    bool soundsCut = false;
};

struct CombRecord {
    int16_t version = 0;
    int16_t sceneID = 0;
    int16_t aoCount = 0;
    std::vector<CombEntry> entries;
    // Fewer entries lie inside the record than aoCount says.
    bool countCut = false;
};

// The record's fields in the given order. Nothing for a record shorter than
// its header. A negative aoCount or sound count means none.
std::optional<CombRecord> parseComb(ByteView bytes, ByteOrder order);

// The creative program's rule: a version above 255, read little-endian,
// means the record is big-endian (a short record counts as little-endian).
ByteOrder combByteOrder(ByteView bytes);

} // namespace formats
