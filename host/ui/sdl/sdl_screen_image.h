#pragma once
// The composed virtual screen as the window shows it: 32-bit ARGB pixels,
// top row first, made from the screen's pixels through its colour table.
// Each update compares the new composition with the last one, so that only
// rows that changed are converted and sent to the window.
#include <cstdint>
#include <vector>

#include "host/drawing/pixels.h"

namespace host {

class SdlScreenImage {
public:
    struct Rows {
        int32_t first = 0;
        // One past the last changed row; first == end: nothing changed.
        int32_t end = 0;
        bool empty() const { return first >= end; }
    };

    // Takes a new composition (any depth PixelBuffer holds). A change of
    // size or colour table changes every row.
    Rows update(const PixelBuffer& screen);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const uint32_t* row(int32_t y) const { return argb_.data() + size_t(y) * size_t(width_); }

private:
    void convertRow(const PixelBuffer& screen, int32_t y);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int depth_ = 0;
    std::vector<uint8_t> lastBits_;
    std::vector<RgbQuad> lastTable_;
    std::vector<uint32_t> argb_;
    // The colour table as ARGB, for 1 and 8 bits.
    uint32_t lookup_[256] = {};
};

} // namespace host
