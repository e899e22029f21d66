#pragma once
// Packs bytes into the NC1 form that formats::unpackNC1 reads. The input
// must be smaller than 4 GiB (the unpacked size is a 32-bit field).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// Greedy LZ packing: copies of 4 to 255 bytes from up to 32767 bytes back,
// literal runs of up to 127 bytes otherwise. Empty input gives a bare header
// with an unpacked size of 0 (which the unpacker refuses: nothing to unpack).
std::vector<uint8_t> packNC1(const uint8_t* data, size_t size);

inline std::vector<uint8_t> packNC1(const std::vector<uint8_t>& data)
{
    return packNC1(data.data(), data.size());
}

} // namespace tools
