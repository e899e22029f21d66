#pragma once
// NC1: the packed form of animation resources. A 16-byte header (the
// signature "NC1" 0x1A, the unpacked size as 32-bit little-endian, 8 unused
// bytes), the first output byte as it is, then tokens: a control byte below
// 0x80 is followed by that many literal bytes; a control byte of 0x80 or more
// is followed by d and n and copies n bytes, one at a time, from
// ((control & 0x7F) << 8 | d) bytes back in the output.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

inline constexpr uint8_t kNC1Signature[4] = {0x4E, 0x43, 0x31, 0x1A};
inline constexpr size_t kNC1HeaderSize = 16;

// The data starts with the NC1 signature.
inline bool isNC1(const uint8_t* data, size_t size)
{
    return size >= 4 && data[0] == kNC1Signature[0] && data[1] == kNC1Signature[1] &&
           data[2] == kNC1Signature[2] && data[3] == kNC1Signature[3];
}

// The unpacked size the header states (0 when the header is incomplete).
inline uint32_t nc1UnpackedSize(const uint8_t* data, size_t size)
{
    return readU32(ByteView{data, size}, 4).value_or(0);
}

// The most bytes that size bytes of NC1 data can unpack to: the first byte,
// then 255 bytes per 3-byte copy token; a remainder of two bytes can still
// carry a one-byte literal.
inline uint64_t nc1MaxUnpackedSize(size_t size)
{
    if (size <= kNC1HeaderSize)
        return 0;
    const uint64_t tokens = size - kNC1HeaderSize - 1;
    return 1 + tokens / 3 * 255 + (tokens % 3 == 2 ? 1 : 0);
}

// Unpacks NC1 data. Empty when the data is not NC1 or is malformed: an
// unpacked size of 0 or more than the input can yield, a copy from distance 0
// or from before the start of the output, or input that ends before the
// unpacked size is reached. A token that would pass the unpacked size is
// shortened; bytes after the last needed one are not read.
std::vector<uint8_t> unpackNC1(const uint8_t* data, size_t size);

} // namespace formats
