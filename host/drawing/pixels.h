#pragma once
// Device-independent pixel buffers, as the system's device-independent
// bitmaps hold them: 1, 8, 16 (5-5-5), 24 or 32 bits per pixel, rows padded
// to 4 bytes, stored top-down or bottom-up, with a colour table of up to 256
// entries for 1 and 8 bits. A buffer owns its bits or views bits that belong
// to someone else (a packed bitmap block).
//
// Pixel values: 1 and 8 bits: the colour-table index; 16 bits: red in bits
// 10-14, green 5-9, blue 0-4; 24 and 32 bits: 0xRRGGBB (the top byte of a
// 32-bit pixel is kept as stored).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/drawing/color.h"

namespace host {

class PixelBuffer {
public:
    // An empty buffer (no pixels).
    PixelBuffer() = default;
    // Owned bits, all 0; for 1 and 8 bits a table of 2 or 256 black entries.
    // An unsupported depth or a size below 1 gives an empty buffer.
    PixelBuffer(int32_t width, int32_t height, int bitsPerPixel, bool topDown = true);
    // A view of a packed device-independent bitmap: an information header of
    // at least 40 bytes, the colour table, then the bits, as a BITMAP
    // resource holds them. Uncompressed only. The table holds the header's
    // used-colour count of entries (for 1 and 8 bits: 2 or 256 when it is 0).
    // Nothing when a field or the bits would pass the end of the data.
    static std::optional<PixelBuffer> fromPackedDib(const uint8_t* data, size_t size);

    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;

    // Rows padded to a multiple of 4 bytes.
    static int32_t rowPitch(int32_t width, int bitsPerPixel)
    {
        return int32_t(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
    }
    static bool isSupportedDepth(int bitsPerPixel)
    {
        return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
               bitsPerPixel == 32;
    }

    bool isEmpty() const { return bits_ == nullptr; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    int32_t pitch() const { return pitch_; }
    bool isTopDown() const { return topDown_; }
    // Bytes from a row to the one below it in the picture (negative when
    // the buffer is bottom-up).
    ptrdiff_t rowStep() const { return topDown_ ? ptrdiff_t(pitch_) : -ptrdiff_t(pitch_); }
    // The bits as stored: the first row in memory (the bottom row when the
    // buffer is bottom-up).
    uint8_t* bits() { return bits_; }
    const uint8_t* bits() const { return bits_; }
    size_t byteSize() const { return size_t(pitch_) * size_t(height_); }

    // Row y counted from the top of the picture.
    uint8_t* row(int32_t y) { return bits_ + size_t(topDown_ ? y : height_ - 1 - y) * size_t(pitch_); }
    const uint8_t* row(int32_t y) const
    {
        return bits_ + size_t(topDown_ ? y : height_ - 1 - y) * size_t(pitch_);
    }

    uint32_t pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t value);

    int colorCount() const { return int(table_.size()); }
    const RgbQuad* colorTable() const { return table_.data(); }
    // Sets entries first .. first + count - 1 (those within the table).
    void setColorTable(int first, int count, const RgbQuad* entries);
    // The colour of a pixel value (through the table for 1 and 8 bits;
    // black for an index past the table).
    RgbQuad colorOf(uint32_t value) const;

    // The pixel value that stands for a colour on this buffer, or nothing
    // for the invalid colour. A palette-index colour is the index on 1 and
    // 8 bits and the table's entry elsewhere; any other colour is the
    // nearest table entry on 1 and 8 bits and the packed colour elsewhere.
    std::optional<uint32_t> pixelValue(ColorRef color) const;
    // The pixel value of an explicit colour.
    uint32_t pixelValue(uint8_t red, uint8_t green, uint8_t blue) const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int bitsPerPixel_ = 0;
    int32_t pitch_ = 0;
    bool topDown_ = true;
    uint8_t* bits_ = nullptr;
    std::vector<uint8_t> storage_;  // empty for a view
    std::vector<RgbQuad> table_;
};

// Reads little-endian pixel values of one row segment and writes them back;
// the building blocks of the transfers.
void readPixels(const PixelBuffer& buffer, int32_t x, int32_t y, int32_t count, uint32_t* out);
void writePixels(PixelBuffer& buffer, int32_t x, int32_t y, int32_t count, const uint32_t* values);

} // namespace host
