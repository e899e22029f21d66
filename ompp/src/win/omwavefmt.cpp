// RIFF WAVE and "snd " headers. Every field is read only when it lies within
// the header bytes held; sizes are taken as unsigned and walked in 64 bits.
#include "omwavefmt.h"

#include <algorithm>
#include <cstring>

namespace {

struct Bytes {
    const uint8_t* data;
    int64_t size;

    bool has(int64_t offset, int64_t count) const { return offset >= 0 && count >= 0 && offset + count <= size; }
    bool tagAt(int64_t offset, const char* tag) const { return has(offset, 4) && std::memcmp(data + offset, tag, 4) == 0; }
    uint32_t le32(int64_t at) const
    {
        const uint8_t* p = data + at;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint32_t be32(int64_t at) const
    {
        const uint8_t* p = data + at;
        return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
    uint16_t be16(int64_t at) const { return static_cast<uint16_t>((data[at] << 8) | data[at + 1]); }
};

int32_t toRate(uint32_t value)
{
    return value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// The offset of the first chunk with the id, walking from `from`; -1 when
// the walk leaves the header bytes first.
int64_t findChunk(const Bytes& bytes, int64_t from, const char* id)
{
    int64_t at = from;
    while (bytes.has(at, 8)) {
        if (bytes.tagAt(at, id))
            return at;
        at += 8 + static_cast<int64_t>(bytes.le32(at + 4));
    }
    return -1;
}

OMWaveFormat readRiff(const Bytes& bytes)
{
    OMWaveFormat format;
    const int64_t fmt = findChunk(bytes, 12, "fmt ");
    if (fmt < 0 || !bytes.has(fmt + 12, 4))
        return format;
    format.sampleRate = toRate(bytes.le32(fmt + 12));
    const int64_t data = findChunk(bytes, fmt + 8 + static_cast<int64_t>(bytes.le32(fmt + 4)), "data");
    if (data < 0)
        return format;
    format.dataOffset = static_cast<int32_t>(data + 8);
    format.dataLength = static_cast<int32_t>(std::min<uint32_t>(bytes.le32(data + 4), INT32_MAX));
    return format;
}

// Table of the two "snd " formats: where the extended-header switch byte is
// and, for each header kind, where the data, its length and the rate are.
struct SndLayout {
    int64_t switchAt;
    int64_t dataAt, lengthAt;
    int64_t extendedDataAt, extendedLengthAt;
    int64_t rateAt;
};

constexpr SndLayout kSndLayouts[] = {
    {40, 42, 24, 84, 42, 28},  // format 1
    {34, 36, 18, 78, 36, 22},  // format 2
};

OMWaveFormat readSnd(const Bytes& bytes)
{
    OMWaveFormat format;
    if (!bytes.has(0, 2))
        return format;
    const uint16_t kind = bytes.be16(0);
    if (kind != 1 && kind != 2)
        return format;
    const SndLayout& layout = kSndLayouts[kind - 1];
    if (!bytes.has(layout.switchAt, 1))
        return format;
    const bool extended = bytes.data[layout.switchAt] != 0;
    const int64_t dataAt = extended ? layout.extendedDataAt : layout.dataAt;
    const int64_t lengthAt = extended ? layout.extendedLengthAt : layout.lengthAt;
    if (!bytes.has(lengthAt, 4) || !bytes.has(layout.rateAt, 4))
        return format;
    format.dataOffset = static_cast<int32_t>(dataAt);
    format.dataLength = static_cast<int32_t>(std::min<uint32_t>(bytes.be32(lengthAt), INT32_MAX));
    // 16.16 fixed point: the integer part.
    format.sampleRate = static_cast<int32_t>(bytes.be32(layout.rateAt) >> 16);
    return format;
}

} // namespace

OMWaveFormat OMReadWaveFormat(const uint8_t* header, int32_t headerSize, int32_t streamLength)
{
    if (!header || headerSize <= 0 || streamLength <= 0)
        return OMWaveFormat();
    const Bytes bytes{header, std::min(headerSize, streamLength)};
    OMWaveFormat format;
    if (bytes.tagAt(0, "RIFF") && bytes.tagAt(8, "WAVE"))
        format = readRiff(bytes);
    else
        format = readSnd(bytes);
    // The samples must lie within the stream.
    if (format.dataOffset > streamLength) {
        format.dataOffset = 0;
        format.dataLength = 0;
    }
    format.dataLength = std::min(format.dataLength, streamLength - format.dataOffset);
    return format;
}
