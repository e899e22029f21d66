/*
 * Turns a background screen record into a CombRecord: header first, then each entry, then the
 * sound table its offset points to. Entries or sounds that pass the record's end set a flag
 * instead of failing the parse. parseComb does not detect the byte order; a caller can get it from
 * combByteOrder.
 */
#include "formats/comb.h"

namespace formats {

namespace {

int16_t field(ByteView bytes, uint64_t offset, ByteOrder order)
{
    return int16_t(readU16(bytes, offset, order).value_or(0));
}

// The entry's sound table, when it lies wholly inside the record.
void readSounds(ByteView bytes, ByteOrder order, CombEntry& entry)
{
    if (entry.sndOffset == 0)
        return;
    const auto count = readU16(bytes, entry.sndOffset, order);
    if (!count) {
        entry.soundsCut = true;
        return;
    }
    // Read as signed, so 0xFFFF is -1: no sounds, and no cut reported.
    const int16_t n = int16_t(*count);
    if (n <= 0)
        return;
    const uint64_t pairs = uint64_t(entry.sndOffset) + 2;
    if (!bytes.sub(pairs, uint64_t(n) * 4)) {
        entry.soundsCut = true;
        return;
    }
    entry.sounds.reserve(size_t(n));
    for (int16_t i = 0; i < n; ++i)
        entry.sounds.push_back({field(bytes, pairs + 4 * uint64_t(i), order),
                                field(bytes, pairs + 4 * uint64_t(i) + 2, order)});
}

} // namespace

std::optional<CombRecord> parseComb(ByteView bytes, ByteOrder order)
{
    if (bytes.size < kCombHeaderSize)
        return std::nullopt;
    CombRecord record;
    record.version = field(bytes, 0, order);
    record.sceneID = field(bytes, 2, order);
    record.aoCount = field(bytes, 4, order);
    const size_t wanted = record.aoCount > 0 ? size_t(record.aoCount) : 0;
    // A 40-byte record holds (40 - 6) / 12 = 2 whole entries; with aoCount 3, two are kept and
    // countCut is set.
    const size_t held = (bytes.size - kCombHeaderSize) / kCombEntrySize;
    const size_t count = wanted < held ? wanted : held;
    record.countCut = count < wanted;
    record.entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t at = kCombHeaderSize + kCombEntrySize * i;
        CombEntry& e = record.entries[i];
        e.id = field(bytes, at, order);
        e.xL = field(bytes, at + 2, order);
        e.yT = field(bytes, at + 4, order);
        e.xR = field(bytes, at + 6, order);
        e.yB = field(bytes, at + 8, order);
        // Back to unsigned, so offsets from 0x8000 up do not turn negative.
        e.sndOffset = uint16_t(field(bytes, at + 10, order));
        readSounds(bytes, order, e);
    }
    return record;
}

ByteOrder combByteOrder(ByteView bytes)
{
    const auto version = readU16(bytes, 0);
    // A version of 1 stored big-endian is the bytes 00 01, which read little-endian as 256.
    return version && *version > 255 ? ByteOrder::Big : ByteOrder::Little;
}

} // namespace formats
