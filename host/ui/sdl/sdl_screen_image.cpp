/*
 * Keeps an ARGB copy of the screen up to date by comparing each row's bytes with those of the last
 * call and converting just the rows that differ. The range returned spans the first to the last
 * converted row.
 */
#include "host/ui/sdl/sdl_screen_image.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

uint32_t argbOf(const RgbQuad& c)
{
    return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

} // namespace

SdlScreenImage::Rows SdlScreenImage::update(const PixelBuffer& screen)
{
    if (screen.isEmpty()) {
        // With the size at zero, the next screen that has pixels is converted whole.
        width_ = height_ = 0;
        argb_.clear();
        lastBits_.clear();
        return Rows{};
    }
    const size_t rowBytes = size_t(PixelBuffer::rowPitch(screen.width(), screen.bitsPerPixel()));
    const std::vector<RgbQuad> table(screen.colorTable(), screen.colorTable() + screen.colorCount());
    // A new palette changes colours while the pixel bytes stay the same, so the row comparison
    // alone would miss it.
    const bool whole = screen.width() != width_ || screen.height() != height_ ||
                       screen.bitsPerPixel() != depth_ || table != lastTable_;
    if (whole) {
        width_ = screen.width();
        height_ = screen.height();
        depth_ = screen.bitsPerPixel();
        lastTable_ = table;
        lastBits_.assign(rowBytes * size_t(height_), 0);
        argb_.assign(size_t(width_) * size_t(height_), 0);
        // Indices beyond the colour table show as opaque black.
        std::fill(std::begin(lookup_), std::end(lookup_), 0xFF000000u);
        for (size_t i = 0; i < table.size() && i < 256; ++i)
            lookup_[i] = argbOf(table[i]);
    }
    // Starts inverted so that the first changed row sets both ends; changes in rows 3 and 7 alone
    // give first 3, end 8.
    Rows rows{height_, 0};
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* from = screen.row(y);
        uint8_t* last = lastBits_.data() + size_t(y) * rowBytes;
        // After a reset the saved bytes are zeros, which a blank row would match, so the
        // comparison is skipped then.
        if (!whole && std::memcmp(from, last, rowBytes) == 0)
            continue;
        std::memcpy(last, from, rowBytes);
        convertRow(screen, y);
        rows.first = std::min(rows.first, y);
        rows.end = y + 1;
    }
    if (rows.empty())
        rows = Rows{};
    return rows;
}

void SdlScreenImage::convertRow(const PixelBuffer& screen, int32_t y)
{
    uint32_t* out = argb_.data() + size_t(y) * size_t(width_);
    const uint8_t* from = screen.row(y);
    switch (depth_) {
    case 8:
        for (int32_t x = 0; x < width_; ++x)
            out[x] = lookup_[from[x]];
        return;
    case 32:
        for (int32_t x = 0; x < width_; ++x) {
            const uint8_t* p = from + size_t(x) * 4;
            // Bytes lie blue, green, red; 10 20 30 in hex becomes FF302010, the fourth byte
            // ignored.
            out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        return;
    default:
        break;
    }
    std::vector<uint32_t> values(static_cast<size_t>(width_));
    readPixels(screen, 0, y, width_, values.data());
    for (int32_t x = 0; x < width_; ++x)
        out[x] = argbOf(screen.colorOf(values[size_t(x)]));
}

} // namespace host
