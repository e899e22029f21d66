#pragma once
// SHA-256 digests, for the demo install's manifest and caches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(const uint8_t* data, size_t size);

inline std::string sha256Hex(const std::vector<uint8_t>& bytes)
{
    return sha256Hex(bytes.data(), bytes.size());
}

inline std::string sha256Hex(const std::string& text)
{
    return sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace tools
