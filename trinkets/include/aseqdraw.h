#pragma once
// The drawing of ASEQ pictures (formats/rle.h) straight into a canvas's
// pixels: the run decoder for the eight draw directions at 8, 16, 24 and 32
// bits, the pixel hit test through the inverse of the direction, and the
// in-place colour changes of the run data. OMAnimation draws through these;
// they know nothing of trinkets.
//
// Draw direction: bit 1 mirrors left-right, bit 2 top-bottom, bit 4
// exchanges width and height. Image column c, row r of a W x H picture
// lands at column u, row v of the drawn area:
//   0 (c, r)          1 (W-1-c, r)        2 (c, H-1-r)      3 (W-1-c, H-1-r)
//   4 (H-1-r, c)      5 (r, c)            6 (H-1-r, W-1-c)  7 (r, W-1-c)
// Directions above 7 draw nothing.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "omcolor.h"
#include "omrect.h"

inline constexpr int kAseqDirections = 8;

// One picture of a block: its size from the header and its run data, which
// ends at end (the block's end, or the picture's own).
struct AseqPicture {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* rows = nullptr;
    const uint8_t* end = nullptr;
};

// The picture whose 6-byte header starts at header (little-endian words:
// not read, width, height); nothing when the header passes end or a size is
// negative. The runs are checked as they are decoded.
std::optional<AseqPicture> aseqPictureAt(const uint8_t* header, const uint8_t* end);

// The drawn area's size: W x H, or H x W with bit 4.
inline int32_t aseqDrawnWidth(const AseqPicture& p, int direction) { return direction & 4 ? p.height : p.width; }
inline int32_t aseqDrawnHeight(const AseqPicture& p, int direction) { return direction & 4 ? p.width : p.height; }

// The image column and row drawn at (u, v) of the drawn area; false outside
// the picture or for a direction above 7.
bool aseqImagePoint(const AseqPicture& p, int direction, int32_t u, int32_t v, int32_t& column, int32_t& row);

// The pixels of a canvas as the decoder writes them: the top row's address,
// the distance from a row to the one below it (negative for bottom-up
// pixels), the size and the depth (8, 16, 24 or 32).
struct AseqCanvasBits {
    uint8_t* top = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int depth = 8;
};

// The set-up for canvases deeper than 8 bits: the pixel value of each
// palette index, from the canvas's channel masks. For each channel the top
// bit of a 16-bit colour component is moved onto the top bit of its mask
// and the rest masked off. The 3-byte writer keeps the bits outside the
// three masks.
class AseqDeepPixels {
public:
    // Bytes per pixel = depth / 8.
    void setUp(int depth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
    // The values of the 256 colours' components; black for none.
    void setPalette(const OMColor* colors);

    uint32_t value(uint8_t index) const { return values_[index]; }
    const uint32_t* values() const { return values_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    uint32_t keepMask() const { return keep_; }
    // The value a colour's components give here.
    uint32_t convert(const OMColor& color) const;

private:
    int bytesPerPixel_ = 4;
    uint32_t masks_[3] = {0, 0, 0};
    int shifts_[3] = {0, 0, 0};   // positive: left
    uint32_t keep_ = 0;
    uint32_t values_[256] = {};
};

// Decodes the picture with the drawn area's top-left corner at (x, y),
// limited to the clip (null: none) and always to the canvas. Rows that lie
// wholly outside are passed over; runs across an edge are drawn in part. A
// deep canvas needs its set-up; an 8-bit one takes the indexes as they are.
// A run that passes its row's end ends the row; running out of data ends
// the drawing.
void aseqDrawPicture(const AseqCanvasBits& canvas, int32_t x, int32_t y, const AseqPicture& picture, int direction,
                     const OMRect* clip, const AseqDeepPixels* deep);

// Whether a literal or repeat run covers image pixel (column, row); false
// over a transparent run, past a row's end or outside the picture.
bool aseqPicturePixel(const AseqPicture& picture, int32_t column, int32_t row);

// Passes every pixel of the literal and repeat runs through the table, in
// place; transparent runs stay. rows is the picture's own run data.
void aseqRecolorPicture(uint8_t* rows, const uint8_t* end, int32_t width, int32_t height, const uint8_t table[256]);
