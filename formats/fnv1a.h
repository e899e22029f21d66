#pragma once
// The 64-bit FNV-1a hash: a short stable name for a run of bytes (a lock
// file's name, a player record's stamp kept in GLOBALS.DAT), the same on
// every machine and in every build.
#include <cstdint>
#include <string_view>

namespace formats {

inline uint64_t fnv1a64(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace formats
