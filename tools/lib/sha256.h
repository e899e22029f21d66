#pragma once
// SHA-256 of bytes, for the demo install's manifest.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(const uint8_t* data, size_t size);

inline std::string sha256Hex(const std::string& bytes)
{
    return sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace tools
