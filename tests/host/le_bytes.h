/*
 * Handles 16- and 32-bit values a byte at a time, low byte first, so the result does not depend on
 * the machine's own byte order.
 */
#pragma once
// Little-endian fields in test bytes: appended while building, written over
// to damage, read back to check.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lebytes {

inline void append16(std::vector<uint8_t>& out, uint32_t value)
{
    // Only the low 16 bits are kept: 0x12345 is appended as 45 23.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void append32(std::vector<uint8_t>& out, uint32_t value)
{
    append16(out, value & 0xFFFF);
    append16(out, value >> 16);
}

inline void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Overwrites existing bytes and never grows the vector; at() throws when the field runs past
    // the end.
    bytes.at(at) = uint8_t(value);
    bytes.at(at + 1) = uint8_t(value >> 8);
}

inline void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

inline uint16_t get16(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes.at(at) | bytes.at(at + 1) << 8);
}

inline uint32_t get32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(get16(bytes, at)) | uint32_t(get16(bytes, at + 2)) << 16;
}

} // namespace lebytes
