#pragma once
// Fixed-size number fields for the format writers: appended to a byte
// vector, little- or big-endian, or stored little-endian over bytes already
// there.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

inline void appendLE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void appendLE32(std::vector<uint8_t>& out, uint32_t v)
{
    appendLE16(out, v & 0xFFFF);
    appendLE16(out, v >> 16);
}

inline void appendBE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void appendBE32(std::vector<uint8_t>& out, uint32_t v)
{
    appendBE16(out, v >> 16);
    appendBE16(out, v & 0xFFFF);
}

// The caller has made room: out holds [at, at + 2) or [at, at + 4).
inline void storeLE16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

inline void storeLE32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    storeLE16(out, at, v & 0xFFFF);
    storeLE16(out, at + 2, v >> 16);
}

} // namespace tools
