#pragma once
// The 40-byte information header of a device-independent bitmap, as the
// printer's transfer takes it at the start of a packed block (header, colour
// table, rows). Fields are little-endian in the block.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace host {

struct DibHeader {
    static constexpr uint32_t kSize = 40;

    uint32_t size = kSize;
    int32_t width = 0;
    // Positive: rows run bottom-up; negative: top-down.
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;

    // Nothing when fewer than 40 bytes are there or the size field is below
    // 40.
    static std::optional<DibHeader> read(const uint8_t* data, size_t size);
    // Writes the 40 bytes.
    void write(uint8_t* out) const;
};

} // namespace host
