#pragma once
// RLE cels: the run-length pictures of the library's animations and
// backgrounds. A cel is three little-endian 16-bit words (not used, width,
// height) and then its rows, top first, each a sequence of runs that covers
// the width (no row terminator):
//   0 n          skip n pixels: the target keeps what it has
//   255 c n      n pixels of colour c
//   b (1..254)   b literal pixels, the b colour bytes that follow
// A cel travels with its length: no run is read beyond it, and drawing
// stops where the data ends. A run that overruns its row is cut at the
// row's end; the next row starts after it.
#include "formats/rle.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kRLEHeaderSize = formats::kRleHeaderSize;
enum : uint8_t {
    kRLESkip = formats::kRleSkip,
    kRLEFill = formats::kRleFill,
};

// Where a cel is drawn: rows of a buffer (row r at row0 + r * pitch) and the
// clip rectangle in them, left and top inclusive; the clip must lie within
// the rows.
struct RLETARGET {
    uint8_t* row0 = nullptr;
    std::ptrdiff_t pitch = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The cel's width and height; false when it is shorter than its header.
bool RLECelSize(const uint8_t* cel, uint32_t size, int& width, int& height);
// Draws the cel with its top-left corner at (x, y), clipped. A cel wholly
// inside the clip takes the fast path: its runs are not clipped one by one.
void RLEDrawCel(const RLETARGET& target, int x, int y, const uint8_t* cel, uint32_t size);
// Remaps the colours of the cel in place: every literal byte and every fill
// colour c becomes table[c]; skips stay.
void RLERecolorCel(uint8_t* cel, uint32_t size, const uint8_t* table);
