#pragma once
// Variables files (USERS.DAT, GLOBALS.DAT) written and read byte by byte for
// tests, independently of formats/: a 32-bit little-endian used count, then
// 68-byte records of a 32-byte name, a 32-byte value and a 32-bit time stamp.
#include "tests/host/le_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace varrecords {

constexpr size_t kRecord = 68;

struct Record {
    std::string name;   // at most 32 bytes
    std::string value;  // at most 32 bytes; may hold zero bytes
    int32_t time = 0;
};

// A free record as every program writes one.
inline Record freeRecord(int32_t time = 0)
{
    return Record{"empty", " ", time};
}

inline void appendRecord(std::vector<uint8_t>& out, const Record& r)
{
    uint8_t bytes[kRecord] = {};
    std::memcpy(bytes, r.name.data(), std::min<size_t>(r.name.size(), 32));
    std::memcpy(bytes + 32, r.value.data(), std::min<size_t>(r.value.size(), 32));
    out.insert(out.end(), bytes, bytes + 64);
    lebytes::append32(out, uint32_t(r.time));
}

// A file of `capacity` records: the given ones first, free ones after.
inline std::vector<uint8_t> fileBytes(int32_t usedCount, const std::vector<Record>& records, size_t capacity)
{
    std::vector<uint8_t> out;
    lebytes::append32(out, uint32_t(usedCount));
    for (size_t i = 0; i < capacity; ++i)
        appendRecord(out, i < records.size() ? records[i] : freeRecord());
    return out;
}

inline int32_t usedCount(const std::vector<uint8_t>& bytes)
{
    return int32_t(lebytes::get32(bytes, 0));
}

// Record i: the name and value texts up to their first zero byte.
inline Record recordAt(const std::vector<uint8_t>& bytes, size_t i)
{
    const size_t at = 4 + kRecord * i;
    auto text = [&](size_t from) {
        std::string s(reinterpret_cast<const char*>(bytes.data() + from), 32);
        return s.substr(0, s.find('\0'));
    };
    return Record{text(at), text(at + 32), int32_t(lebytes::get32(bytes, at + 64))};
}

} // namespace varrecords
