// The ASEQ picture decoder: every direction is one walk over the runs with
// a step per image column and a step per image row in canvas bytes, so the
// eight directions and the four depths share one loop.
#include "aseqdraw.h"

#include <algorithm>
#include <cstring>

#include "formats/rle.h"

namespace {

// u = uc * c + ur * r + uk and v = vc * c + vr * r + vk, where the constants
// are 0, W - 1 or H - 1.
enum Extent { kZero, kWidth, kHeight };

// One row of the table. In each entry exactly one of uc and ur is nonzero, and vc and vr are the
// other way round; u and v are the drawn position, c and r the image column and row.
struct Direction {
    int uc, ur;
    Extent uk;
    int vc, vr;
    Extent vk;
};

// Entries 4 to 7 swap the axes, so the drawn width is the image height. For a picture 3 wide and 2
// high, entry 4 puts image pixel (0, 0) at u = 2 - 1 - 0 = 1, v = 0.
constexpr Direction kDirections[kAseqDirections] = {
    {1, 0, kZero, 0, 1, kZero},      {-1, 0, kWidth, 0, 1, kZero},  {1, 0, kZero, 0, -1, kHeight},
    {-1, 0, kWidth, 0, -1, kHeight}, {0, -1, kHeight, 1, 0, kZero}, {0, 1, kZero, 1, 0, kZero},
    {0, -1, kHeight, -1, 0, kWidth}, {0, 1, kZero, -1, 0, kWidth},
};

// The extents are the last valid index, not the size, so that mirroring maps column 0 to W - 1 and
// column W - 1 to 0.
int32_t extent(Extent e, const AseqPicture& p)
{
    return e == kWidth ? p.width - 1 : e == kHeight ? p.height - 1 : 0;
}

// Gives 15 for 0xF800 and -1 for an empty mask.
int topBit(uint32_t mask)
{
    int bit = -1;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            bit = i;
    return bit;
}

// The pixel writers: a run of one value, or of converted indexes, every
// step bytes apart.
template <int Bpp>
inline void storePixel(uint8_t* p, uint32_t value, uint32_t keep)
{
    if constexpr (Bpp == 1) {
        *p = uint8_t(value);
    } else if constexpr (Bpp == 2) {
        // Bytes are stored one at a time, lowest first, so the address needs no alignment.
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
    } else if constexpr (Bpp == 3) {
        // Only three-byte pixels keep the canvas bits outside the colour masks; the other depths
        // overwrite the whole pixel.
        p[0] = uint8_t((p[0] & keep) | value);
        p[1] = uint8_t((p[1] & (keep >> 8)) | (value >> 8));
        p[2] = uint8_t((p[2] & (keep >> 16)) | (value >> 16));
    } else {
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        p[3] = uint8_t(value >> 24);
    }
}

template <int Bpp>
struct Writer {
    // Maps a picture index to a canvas pixel. One-byte canvases take the index as it is, so this
    // may be null for them.
    const uint32_t* values;
    uint32_t keep;

    void fill(uint8_t* p, std::ptrdiff_t step, int32_t n, uint8_t index) const
    {
        if constexpr (Bpp == 1) {
            // memset needs neighbouring bytes. Mirrored directions step by -1 and turned ones by
            // the pitch, so they take the loop.
            if (step == 1) {
                std::memset(p, index, size_t(n));
                return;
            }
            for (int32_t i = 0; i < n; ++i, p += step)
                *p = index;
        } else {
            const uint32_t value = values[index];
            for (int32_t i = 0; i < n; ++i, p += step)
                storePixel<Bpp>(p, value, keep);
        }
    }

    // The indexes are read forwards in every direction; only the step through the canvas changes.
    void copy(uint8_t* p, std::ptrdiff_t step, int32_t n, const uint8_t* indexes) const
    {
        if constexpr (Bpp == 1) {
            if (step == 1) {
                std::memcpy(p, indexes, size_t(n));
                return;
            }
            for (int32_t i = 0; i < n; ++i, p += step)
                *p = indexes[i];
        } else {
            for (int32_t i = 0; i < n; ++i, p += step)
                storePixel<Bpp>(p, values[indexes[i]], keep);
        }
    }
};

// The visible part in image terms: columns c0..c1 and rows r0..r1, both
// inclusive, and the canvas offset of image pixel (0, 0) with its steps.
struct Walk {
    // The origin may lie outside the canvas when the picture is partly clipped. Only pixels inside
    // the column and row limits may be addressed from it.
    int32_t c0, c1, r0, r1;
    std::ptrdiff_t origin, columnStep, rowStep;
};

template <int Bpp>
void decode(uint8_t* top, const AseqPicture& picture, const Walk& walk, const Writer<Bpp>& writer)
{
    const uint8_t* p = picture.rows;
    const int32_t width = picture.width;
    // Rows have no index, so those above r0 must be read too, just to find where r0 starts. Rows
    // below r1 are not read.
    for (int32_t r = 0; r <= walk.r1; ++r) {
        const bool drawn = r >= walk.r0;
        uint8_t* row = top + walk.origin + walk.rowStep * r;
        for (int32_t c = 0; c < width;) {
            formats::RleRun run;
            // Data that ends early or cannot be read stops the drawing; what was drawn before
            // stays on the canvas.
            if (!formats::readRleRun(p, picture.end, run))
                return;
            // A run may reach past the row's end. At column 8 of 10 a run of 5 draws 2 pixels, and
            // adding its full length then ends the row.
            const int32_t n = std::min<int32_t>(run.length, width - c);
            if (drawn && run.kind != formats::kRleSkip) {
                // Cuts the run to the visible columns. A run over columns 4 to 9 with c0 = 6 and a
                // large c1 gives 6 to 9, so four pixels are written and a copy starts at its third
                // byte.
                const int32_t from = std::max(c, walk.c0);
                const int32_t to = std::min(c + n - 1, walk.c1);
                if (from <= to) {
                    uint8_t* at = row + walk.columnStep * from;
                    if (run.kind == formats::kRleFill)
                        writer.fill(at, walk.columnStep, to - from + 1, run.colour);
                    else
                        writer.copy(at, walk.columnStep, to - from + 1, run.bytes + (from - c));
                }
            }
            c += run.length;
        }
    }
}

} // namespace

// Checks only that the header fits; the runs are checked against end as they are read. Zero sizes
// pass here and are turned away by aseqDrawPicture().
std::optional<AseqPicture> aseqPictureAt(const uint8_t* header, const uint8_t* end)
{
    if (!header || end < header || end - header < std::ptrdiff_t(formats::kRleHeaderSize))
        return std::nullopt;
    AseqPicture p;
    // Sizes are signed little-endian words: the bytes 0x40 0x01 give 320, and anything from 0x8000
    // up turns negative and is refused.
    p.width = int16_t(header[2] | header[3] << 8);
    p.height = int16_t(header[4] | header[5] << 8);
    if (p.width < 0 || p.height < 0)
        return std::nullopt;
    p.rows = header + formats::kRleHeaderSize;
    p.end = end;
    return p;
}

// The inverse of the table: takes a drawn position and gives the image pixel. For a valid
// direction column and row are set even if the result is false because they lie outside the
// picture.
bool aseqImagePoint(const AseqPicture& p, int direction, int32_t u, int32_t v, int32_t& column, int32_t& row)
{
    if (direction < 0 || direction >= kAseqDirections)
        return false;
    const Direction& d = kDirections[direction];
    // Each of u and v depends on exactly one of c and r, with a factor of 1
    // or -1, so the inverse reads straight off the table.
    const int32_t du = u - extent(d.uk, p);
    const int32_t dv = v - extent(d.vk, p);
    // Multiplying by the factor undoes it, since it is its own inverse. For a picture 3 by 2 in
    // direction 4, (0, 2) gives du = -1 and dv = 2, so row 1 and column 2.
    if (d.uc) {
        column = du * d.uc;
        row = dv * d.vr;
    } else {
        row = du * d.ur;
        column = dv * d.vc;
    }
    return column >= 0 && column < p.width && row >= 0 && row < p.height;
}

void AseqDeepPixels::setUp(int depth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    bytesPerPixel_ = depth / 8;
    masks_[0] = redMask;
    masks_[1] = greenMask;
    masks_[2] = blueMask;
    // The shift moves a component's bit 15 onto the top bit of its mask: 0 for 0xF800, -5 for
    // 0x07E0 and -11 for 0x001F.
    for (int i = 0; i < 3; ++i)
        shifts_[i] = topBit(masks_[i]) - 15;
    keep_ = ~(redMask | greenMask | blueMask);
}

uint32_t AseqDeepPixels::convert(const OMColor& color) const
{
    const uint32_t components[3] = {color.getRed(), color.getGreen(), color.getBlue()};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const int s = shifts_[i];
        // Moves the component, then cuts it to the mask. Green 0xFFFF with mask 0x07E0 becomes
        // 0x07FF and then 0x07E0.
        const uint32_t moved = s >= 0 ? components[i] << s : components[i] >> -s;
        value |= moved & masks_[i];
    }
    return value;
}

// Must run after setUp(), since the conversion uses its masks and shifts, and again after they
// change. A null palette sets all entries to 0.
void AseqDeepPixels::setPalette(const OMColor* colors)
{
    for (int i = 0; i < 256; ++i)
        values_[i] = colors ? convert(colors[i]) : 0;
}

void aseqDrawPicture(const AseqCanvasBits& canvas, int32_t x, int32_t y, const AseqPicture& picture, int direction,
                     const OMRect* clip, const AseqDeepPixels* deep)
{
    if (direction < 0 || direction >= kAseqDirections || !canvas.top || picture.width <= 0 || picture.height <= 0)
        return;
    const int bpp = canvas.depth / 8;
    // Canvases above one byte per pixel need the converted palette; without it nothing is drawn.
    if (bpp < 1 || bpp > 4 || (bpp > 1 && !deep))
        return;
    const int32_t drawnWidth = aseqDrawnWidth(picture, direction);
    const int32_t drawnHeight = aseqDrawnHeight(picture, direction);
    OMRect visible = OMRect(x, y, x + drawnWidth, y + drawnHeight) & OMRect(0, 0, canvas.width, canvas.height);
    if (clip)
        visible &= *clip;
    if (!visible.isSet() || visible.width() <= 0 || visible.height() <= 0)
        return;

    Walk walk;
    int32_t ca, ra, cb, rb;
    // Two opposite corners of the visible part are turned into image pixels. Both lie inside the
    // picture, so the results need no test. Mirroring can put them in reverse order, hence the min
    // and max: with direction 1, width 10 and x = -3, drawn columns 3 to 9 become image columns 6
    // to 0.
    aseqImagePoint(picture, direction, visible.left() - x, visible.top() - y, ca, ra);
    aseqImagePoint(picture, direction, visible.right() - 1 - x, visible.bottom() - 1 - y, cb, rb);
    walk.c0 = std::min(ca, cb);
    walk.c1 = std::max(ca, cb);
    walk.r0 = std::min(ra, rb);
    walk.r1 = std::max(ra, rb);
    const Direction& d = kDirections[direction];
    const std::ptrdiff_t pitch = canvas.pitch;
    // The canvas offset where image pixel (0, 0) lands. The coordinates are widened before the
    // multiplication so it is done in pointer-sized arithmetic.
    walk.origin = (std::ptrdiff_t(y) + extent(d.vk, picture)) * pitch +
                  (std::ptrdiff_t(x) + extent(d.uk, picture)) * bpp;
    // One image column moves by a pixel or, with swapped axes, by a canvas row. In direction 1 at
    // two bytes per pixel the step is -2.
    walk.columnStep = std::ptrdiff_t(d.uc) * bpp + std::ptrdiff_t(d.vc) * pitch;
    walk.rowStep = std::ptrdiff_t(d.ur) * bpp + std::ptrdiff_t(d.vr) * pitch;

    const uint32_t* values = deep ? deep->values() : nullptr;
    const uint32_t keep = deep ? deep->keepMask() : 0;
    switch (bpp) {
    case 1:
        decode<1>(canvas.top, picture, walk, Writer<1>{values, keep});
        break;
    case 2:
        decode<2>(canvas.top, picture, walk, Writer<2>{values, keep});
        break;
    case 3:
        decode<3>(canvas.top, picture, walk, Writer<3>{values, keep});
        break;
    default:
        decode<4>(canvas.top, picture, walk, Writer<4>{values, keep});
        break;
    }
}

// Tells whether the picture has a colour at this image pixel. It walks all runs from the top, so
// the cost grows with the row. Points outside and unreadable data count as transparent.
bool aseqPicturePixel(const AseqPicture& picture, int32_t column, int32_t row)
{
    if (column < 0 || column >= picture.width || row < 0 || row >= picture.height)
        return false;
    const uint8_t* p = picture.rows;
    for (int32_t r = 0; r <= row; ++r) {
        for (int32_t c = 0; c < picture.width;) {
            formats::RleRun run;
            if (!formats::readRleRun(p, picture.end, run))
                return false;
            if (r == row && column < c + run.length)
                return run.kind != formats::kRleSkip;
            c += run.length;
        }
    }
    return false;
}

// Replaces colour indexes in place without changing any run's length or kind, so the rows keep
// their layout. Each call maps the present values, so a second call maps them again.
void aseqRecolorPicture(uint8_t* rows, const uint8_t* end, int32_t width, int32_t height, const uint8_t table[256])
{
    const uint8_t* p = rows;
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width;) {
            // Kept before readRleRun() moves p past the run, because the bytes to change start
            // here.
            const uint8_t* at = p;
            formats::RleRun run;
            if (!formats::readRleRun(p, end, run))
                return;
            // The run's bytes lie in rows: write through the same offsets.
            uint8_t* writable = rows + (at - rows);
            if (run.kind == formats::kRleFill) {
                writable[1] = table[writable[1]];
            } else if (run.kind != formats::kRleSkip) {
                // For a literal run the kind is also its byte count. With kind 3 the bytes at
                // offsets 1, 2 and 3 are mapped, and offset 0 stays.
                for (int i = 1; i <= run.kind; ++i)
                    writable[i] = table[writable[i]];
            }
            c += run.length;
        }
    }
}
