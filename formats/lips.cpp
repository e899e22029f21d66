/*
 * Reads a lip-sync track's header and then its entries in the byte order the caller passes, which
 * lipsByteOrder can work out from the same bytes.
 */
#include "formats/lips.h"

#include "formats/comb.h"

namespace formats {

std::optional<LipsTrack> parseLips(ByteView bytes, ByteOrder order)
{
    if (bytes.size < kLipsHeaderSize)
        return std::nullopt;
    LipsTrack track;
    track.version = int16_t(*readU16(bytes, 0, order));
    track.aoID = int16_t(*readU16(bytes, 2, order));
    track.count = int16_t(*readU16(bytes, 4, order));
    const size_t wanted = track.count > 0 ? size_t(track.count) : 0;
    // The division drops a partial last entry: a 20-byte track holds (20 - 6) / 6 = 2 entries, so
    // a count of 5 yields 2 and sets countCut.
    const size_t held = (bytes.size - kLipsHeaderSize) / kLipsEntrySize;
    const size_t count = wanted < held ? wanted : held;
    track.countCut = count < wanted;
    track.entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t at = kLipsHeaderSize + kLipsEntrySize * i;
        track.entries[i].cel = int16_t(*readU16(bytes, at, order));
        track.entries[i].pos = *readU32(bytes, at + 2, order);
    }
    return track;
}

ByteOrder lipsByteOrder(ByteView bytes)
{
    // The screen records' rule, on the same first field.
    return combByteOrder(bytes);
}

} // namespace formats
