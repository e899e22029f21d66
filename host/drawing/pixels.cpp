/*
 * Stores pictures in memory at five depths and turns their pixels into numbers and colours and
 * back. A buffer owns its storage or points into a block supplied by the caller; bits_ serves
 * both, and an empty storage_ beside a non-null bits_ marks the second, which is why copying and
 * moving need their own code. Single-pixel calls go through readPixels and writePixels, which find
 * their row through row() and so work for either row order. colorOf and pixelValue map the raw
 * values to and from colours. Coordinates index memory directly, so they must lie within the
 * picture.
 */
#include "host/drawing/pixels.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace host {

namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t readLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// A 5-bit channel widened so that 31 becomes 255.
uint8_t widen5(uint32_t v)
{
    // The top three bits are repeated at the bottom: 16 becomes 128 + 4 = 132. Shifting right by 3
    // gives the 5-bit value back, so the trip through colorOf and pixelValue keeps it.
    return uint8_t((v << 3) | (v >> 2));
}

} // namespace

PixelBuffer::PixelBuffer(int32_t width, int32_t height, int bitsPerPixel, bool topDown)
{
    // Returning early leaves the member defaults, with bits_ null, which is what isEmpty tests.
    if (width < 1 || height < 1 || !isSupportedDepth(bitsPerPixel))
        return;
    // Rounds the row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, 32 bytes.
    const int64_t pitch = ((int64_t(width) * bitsPerPixel + 31) / 32) * 4;
    // Checking the pitch first keeps the product within 64 bits. Exactly 2^31 bytes is still
    // accepted: 32768 x 16384 pixels of 32 bits pass, one more row gives an empty buffer.
    if (pitch > INT32_MAX || pitch * height > int64_t(1) << 31)
        return;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    pitch_ = int32_t(pitch);
    topDown_ = topDown;
    storage_.assign(size_t(pitch) * size_t(height), 0);
    bits_ = storage_.data();
    if (bitsPerPixel <= 8)
        table_.assign(size_t(1) << bitsPerPixel, RgbQuad{});
}

// Checks the header in 64-bit arithmetic before pointing into the data. The view does not own its
// bits, so the data must outlive it and its copies, and writing pixels through it changes that
// data.
std::optional<PixelBuffer> PixelBuffer::fromPackedDib(const uint8_t* data, size_t size)
{
    if (!data || size < 40)
        return std::nullopt;
    const uint32_t headerSize = readLE32(data);
    const int32_t width = int32_t(readLE32(data + 4));
    const int32_t height = int32_t(readLE32(data + 8));
    const int bitsPerPixel = readLE16(data + 14);
    const uint32_t compression = readLE32(data + 16);
    const uint32_t used = readLE32(data + 32);
    if (headerSize < 40 || headerSize > size || compression != 0 || !isSupportedDepth(bitsPerPixel))
        return std::nullopt;
    // A negative height means top-down rows. INT32_MIN is refused because its row count, 2^31,
    // does not fit height_.
    if (width < 1 || height == 0 || height == INT32_MIN)
        return std::nullopt;

    // The bits start after all stored entries: 8 bits with a count of 16 start at 40 + 64 = 104,
    // with a count of 0 at 40 + 1024 = 1064. Deeper pictures may store a table too, which is
    // skipped.
    const uint64_t stored = used ? used : (bitsPerPixel <= 8 ? uint64_t(1) << bitsPerPixel : 0);
    const uint64_t bitsOffset = uint64_t(headerSize) + stored * 4;
    const uint64_t pitch = ((uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32) * 4;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    // The offset is compared first so that size - bitsOffset cannot wrap around.
    if (bitsOffset > size || pitch > INT32_MAX || pitch * rows > size - bitsOffset)
        return std::nullopt;

    PixelBuffer view;
    view.width_ = width;
    view.height_ = int32_t(rows);
    view.bitsPerPixel_ = bitsPerPixel;
    view.pitch_ = int32_t(pitch);
    view.topDown_ = height < 0;
    view.bits_ = const_cast<uint8_t*>(data + bitsOffset);
    if (bitsPerPixel <= 8) {
        // A header may count more entries than the depth can address: 1 bit with a count of 4
        // keeps 2, though the bits still follow all 4.
        const uint64_t entries = std::min<uint64_t>(stored, uint64_t(1) << bitsPerPixel);
        view.table_.resize(size_t(entries));
        // The table is a copy, unlike the bits, so setColorTable on a view leaves the caller's
        // data alone. The copy relies on RgbQuad being four bytes in the stored order.
        std::memcpy(view.table_.data(), data + headerSize, size_t(entries) * 4);
    }
    return view;
}

PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : width_(other.width_), height_(other.height_), bitsPerPixel_(other.bitsPerPixel_),
      pitch_(other.pitch_), topDown_(other.topDown_), bits_(other.bits_), storage_(other.storage_),
      table_(other.table_)
{
    // An owning copy has a new block and must point there, not into the other's. A view's copy
    // goes on sharing the outside bits.
    if (!storage_.empty())
        bits_ = storage_.data();
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other)
{
    if (this != &other) {
        // Copying first and then moving leaves this buffer unchanged if the allocation throws.
        PixelBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A moved vector keeps its block, so bits_ stays valid.
PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : width_(other.width_), height_(other.height_), bitsPerPixel_(other.bitsPerPixel_),
      pitch_(other.pitch_), topDown_(other.topDown_), bits_(other.bits_),
      storage_(std::move(other.storage_)), table_(std::move(other.table_))
{
    // Assigning an empty buffer runs the move assignment below, which takes nothing from other but
    // resets its size and bits_.
    other = PixelBuffer();
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        bitsPerPixel_ = other.bitsPerPixel_;
        pitch_ = other.pitch_;
        topDown_ = other.topDown_;
        bits_ = other.bits_;
        storage_ = std::move(other.storage_);
        table_ = std::move(other.table_);
        // The source must end up empty: its old bits_ would otherwise still point into storage
        // that this buffer now owns.
        other.width_ = other.height_ = other.pitch_ = 0;
        other.bitsPerPixel_ = 0;
        other.bits_ = nullptr;
        other.storage_.clear();
        other.table_.clear();
    }
    return *this;
}

uint32_t PixelBuffer::pixel(int32_t x, int32_t y) const
{
    // Stays 0 for an empty buffer, whose depth of 0 makes readPixels write nothing.
    uint32_t value = 0;
    readPixels(*this, x, y, 1, &value);
    return value;
}

void PixelBuffer::setPixel(int32_t x, int32_t y, uint32_t value)
{
    writePixels(*this, x, y, 1, &value);
}

// Entries outside the table are skipped, not shifted: with first = -1, entries[1] lands in slot 0.
// The table never grows here.
void PixelBuffer::setColorTable(int first, int count, const RgbQuad* entries)
{
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        if (index >= 0 && index < int(table_.size()))
            table_[size_t(index)] = entries[i];
    }
}

RgbQuad PixelBuffer::colorOf(uint32_t value) const
{
    switch (bitsPerPixel_) {
    case 1:
    case 8:
        return value < table_.size() ? table_[value] : RgbQuad{};
    case 16:
        // The lowest five bits are blue, so 0x7C00 comes out as pure red, 255.
        return RgbQuad{widen5(value & 0x1F), widen5((value >> 5) & 0x1F), widen5((value >> 10) & 0x1F), 0};
    default:
        return RgbQuad{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 0};
    }
}

uint32_t PixelBuffer::pixelValue(uint8_t red, uint8_t green, uint8_t blue) const
{
    switch (bitsPerPixel_) {
    case 1:
    case 8: {
        const int index = nearestIndex(table_.data(), int(table_.size()), red, green, blue);
        // A negative answer from the search becomes index 0, as the return type cannot express
        // "none".
        return index < 0 ? 0 : uint32_t(index);
    }
    case 16:
        // Drops the low three bits of each channel: red 255, green 128, blue 0 give 0x7C00 | 0x200
        // = 0x7E00.
        return (uint32_t(red >> 3) << 10) | (uint32_t(green >> 3) << 5) | uint32_t(blue >> 3);
    default:
        return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    }
}

std::optional<uint32_t> PixelBuffer::pixelValue(ColorRef color) const
{
    // The top byte says how to read the rest: 1 is a table index in the low 16 bits, 0 and 2 are
    // explicit channels, and other values give nothing.
    const uint32_t kind = color >> 24;
    if (kind == 0x01) {
        const uint32_t index = color & 0xFFFF;
        // The limit is what the depth can hold, not the table's length: index 3 is nothing on 1
        // bit but valid on 8 bits, even with a shorter table.
        if (bitsPerPixel_ <= 8)
            return index < (1u << bitsPerPixel_) ? std::optional<uint32_t>(index) : std::nullopt;
        if (index >= table_.size())
            return std::nullopt;
        const RgbQuad& e = table_[index];
        return pixelValue(e.red, e.green, e.blue);
    }
    if (kind != 0x00 && kind != 0x02)
        return std::nullopt;
    return pixelValue(colorRed(color), colorGreen(color), colorBlue(color));
}

// x and count are in pixels and must stay inside row y; out needs room for count values. A count
// of 0 touches no pixel.
void readPixels(const PixelBuffer& buffer, int32_t x, int32_t y, int32_t count, uint32_t* out)
{
    const uint8_t* row = buffer.row(y);
    switch (buffer.bitsPerPixel()) {
    case 1:
        for (int32_t i = 0; i < count; ++i) {
            const int32_t px = x + i;
            // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
            out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1u;
        }
        break;
    case 8: {
        const uint8_t* p = row + x;
        for (int32_t i = 0; i < count; ++i)
            out[i] = p[i];
        break;
    }
    case 16: {
        const uint8_t* p = row + size_t(x) * 2;
        for (int32_t i = 0; i < count; ++i, p += 2)
            out[i] = readLE16(p);
        break;
    }
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        for (int32_t i = 0; i < count; ++i, p += 3)
            out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        break;
    }
    case 32: {
        const uint8_t* p = row + size_t(x) * 4;
        for (int32_t i = 0; i < count; ++i, p += 4)
            out[i] = readLE32(p);
        break;
    }
    default:
        break;
    }
}

// The reverse of readPixels, under the same limits. Bits of a value beyond the depth are dropped.
void writePixels(PixelBuffer& buffer, int32_t x, int32_t y, int32_t count, const uint32_t* values)
{
    uint8_t* row = buffer.row(y);
    switch (buffer.bitsPerPixel()) {
    case 1:
        for (int32_t i = 0; i < count; ++i) {
            const int32_t px = x + i;
            // Eight pixels share a byte, so only this pixel's bit is set or cleared: x = 10 uses
            // mask 0x20 in byte 1.
            const uint8_t bit = uint8_t(0x80u >> (px & 7));
            if (values[i] & 1u)
                row[px >> 3] |= bit;
            else
                row[px >> 3] &= uint8_t(~bit);
        }
        break;
    case 8: {
        uint8_t* p = row + x;
        for (int32_t i = 0; i < count; ++i)
            p[i] = uint8_t(values[i]);
        break;
    }
    case 16: {
        uint8_t* p = row + size_t(x) * 2;
        for (int32_t i = 0; i < count; ++i, p += 2) {
            p[0] = uint8_t(values[i]);
            p[1] = uint8_t(values[i] >> 8);
        }
        break;
    }
    case 24: {
        uint8_t* p = row + size_t(x) * 3;
        for (int32_t i = 0; i < count; ++i, p += 3) {
            p[0] = uint8_t(values[i]);
            p[1] = uint8_t(values[i] >> 8);
            p[2] = uint8_t(values[i] >> 16);
        }
        break;
    }
    case 32: {
        uint8_t* p = row + size_t(x) * 4;
        for (int32_t i = 0; i < count; ++i, p += 4) {
            p[0] = uint8_t(values[i]);
            p[1] = uint8_t(values[i] >> 8);
            p[2] = uint8_t(values[i] >> 16);
            // The top byte is written too, so a value read from a 32-bit buffer goes back
            // unchanged.
            p[3] = uint8_t(values[i] >> 24);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace host
