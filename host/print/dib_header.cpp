/*
 * Converts the packed 40-byte bitmap header to and from a DibHeader at fixed byte offsets,
 * assembling numbers byte by byte so that neither the host's byte order nor the block's alignment
 * matters.
 */
#include "host/print/dib_header.h"

namespace host {

namespace {

uint32_t read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t read16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void write32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void write16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

} // namespace

std::optional<DibHeader> DibHeader::read(const uint8_t* data, size_t size)
{
    if (!data || size < kSize)
        return std::nullopt;
    DibHeader h;
    h.size = read32(data);
    // A longer declared header passes: its size is kept as given, though only the first 40 bytes
    // are decoded.
    if (h.size < kSize)
        return std::nullopt;
    h.width = int32_t(read32(data + 4));
    h.height = int32_t(read32(data + 8));
    h.planes = read16(data + 12);
    h.bitCount = read16(data + 14);
    h.compression = read32(data + 16);
    h.sizeImage = read32(data + 20);
    h.xPelsPerMeter = int32_t(read32(data + 24));
    h.yPelsPerMeter = int32_t(read32(data + 28));
    h.clrUsed = read32(data + 32);
    h.clrImportant = read32(data + 36);
    return h;
}

// The caller provides 40 writable bytes. size goes out as held, not reset to kSize, so a header
// read with a longer size keeps it.
void DibHeader::write(uint8_t* out) const
{
    write32(out, size);
    write32(out + 4, uint32_t(width));
    write32(out + 8, uint32_t(height));
    write16(out + 12, planes);
    write16(out + 14, bitCount);
    write32(out + 16, compression);
    write32(out + 20, sizeImage);
    write32(out + 24, uint32_t(xPelsPerMeter));
    write32(out + 28, uint32_t(yPelsPerMeter));
    write32(out + 32, clrUsed);
    write32(out + 36, clrImportant);
}

} // namespace host
