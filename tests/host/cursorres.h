#pragma once
// CURSOR resources built at test time: the hot spot, a device-independent
// bitmap header with twice the height, the colour table, the colour rows and
// the AND mask rows, both bottom-up; and cursor directories.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/le_bytes.h"

namespace cursortest {

using lebytes::append16;
using lebytes::append32;

// rows: one text per row, top first, one character per pixel: '.' clear
// (transparent), 'i' inverting, or a hexadecimal digit, the colour index of
// an opaque pixel (1-bit: 0 or 1; 8-bit: the table entry).
inline std::vector<uint8_t> cursorResource(int bits, const std::vector<std::string>& rows,
                                           const std::vector<uint32_t>& table, int hotX, int hotY)
{
    const int width = int(rows.front().size());
    const int height = int(rows.size());
    std::vector<uint8_t> out;
    append16(out, uint32_t(hotX));
    append16(out, uint32_t(hotY));
    append32(out, 40);
    append32(out, uint32_t(width));
    append32(out, uint32_t(height * 2));
    append16(out, 1);
    append16(out, uint32_t(bits));
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, uint32_t(table.size()));
    append32(out, 0);
    for (uint32_t rgb : table)
        append32(out, rgb);  // blue, green, red, 0 as 0x00RRGGBB little-endian
    const size_t colorPitch = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    const size_t maskPitch = ((size_t(width) + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colorPitch, 0);
        for (int x = 0; x < width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            uint32_t value = 0;
            if (c == 'i')
                value = bits == 32 ? 0xFFFFFF : (bits == 1 ? 1 : 0xF);
            else if (c != '.')
                value = uint32_t(std::stoul(std::string(1, c), nullptr, 16));
            if (bits == 1)
                row[size_t(x) / 8] |= uint8_t((value & 1) << (7 - x % 8));
            else if (bits == 8)
                row[size_t(x)] = uint8_t(value);
            else if (bits == 32)
                for (int k = 0; k < 4; ++k)
                    row[size_t(x) * 4 + size_t(k)] = uint8_t(value >> (8 * k));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskPitch, 0);
        for (int x = 0; x < width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            if (c == '.' || c == 'i')
                row[size_t(x) / 8] |= uint8_t(1 << (7 - x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

struct DirectoryEntry {
    int width;
    int height;
    uint16_t id;
};

inline std::vector<uint8_t> cursorDirectory(const std::vector<DirectoryEntry>& entries)
{
    std::vector<uint8_t> out;
    append16(out, 0);
    append16(out, 2);
    append16(out, uint32_t(entries.size()));
    for (const DirectoryEntry& e : entries) {
        append16(out, uint32_t(e.width));
        append16(out, uint32_t(e.height * 2));
        append16(out, 1);
        append16(out, 1);
        append32(out, 0);
        append16(out, e.id);
    }
    return out;
}

} // namespace cursortest
