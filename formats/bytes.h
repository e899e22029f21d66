#pragma once
// Bounded views of bytes and the 16-bit and 32-bit fields read out of them,
// little-endian unless a byte order is given. A read that would pass the end
// of its view gives nothing.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace formats {

// A bounded view of bytes that another object owns.
struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // The bytes [offset, offset + length), or nothing when they are not all held.
    std::optional<ByteView> sub(uint64_t offset, uint64_t length) const
    {
        if (offset > size || length > size - offset)
            return std::nullopt;
        return ByteView{data + offset, size_t(length)};
    }
};

inline std::optional<uint16_t> readU16(ByteView bytes, uint64_t offset)
{
    if (bytes.size < 2 || offset > bytes.size - 2)
        return std::nullopt;
    return uint16_t(bytes.data[offset] | bytes.data[offset + 1] << 8);
}

inline std::optional<uint32_t> readU32(ByteView bytes, uint64_t offset)
{
    if (bytes.size < 4 || offset > bytes.size - 4)
        return std::nullopt;
    const uint8_t* p = bytes.data + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum class ByteOrder { Little, Big };

inline std::optional<uint16_t> readU16(ByteView bytes, uint64_t offset, ByteOrder order)
{
    const auto v = readU16(bytes, offset);
    if (!v || order == ByteOrder::Little)
        return v;
    return uint16_t(*v >> 8 | *v << 8);
}

inline std::optional<uint32_t> readU32(ByteView bytes, uint64_t offset, ByteOrder order)
{
    const auto v = readU32(bytes, offset);
    if (!v || order == ByteOrder::Little)
        return v;
    return uint32_t(*v >> 24 | (*v >> 8 & 0xFF00) | (*v << 8 & 0xFF0000) | *v << 24);
}

} // namespace formats
