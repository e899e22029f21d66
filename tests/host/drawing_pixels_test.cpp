// Pixel buffers: formats, row order, packed bitmaps, colours and the
// nearest-colour search.
#include "host/drawing/pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawing_pictures.h"
#include "host/drawing/color.h"
#include "le_bytes.h"

using host::PixelBuffer;
using host::RgbQuad;
using lebytes::put32;

namespace {

// A packed bitmap: 40-byte header, `stored` table entries, then the bits
// (pitch x rows bytes, each row's first byte set to its row number + 1).
std::vector<uint8_t> packedDib(int32_t width, int32_t height, int bpp, uint32_t used, uint32_t stored,
                               uint32_t compression = 0)
{
    // A negative height marks a top-down bitmap, and its size is the row count. The most negative
    // height must not be passed in, since negating it overflows; the test of malformed bitmaps
    // writes that one into a finished header.
    const int32_t rows = height < 0 ? -height : height;
    const int32_t pitch = PixelBuffer::rowPitch(width, bpp);
    // A 5 by 3 bitmap at 8 bits with 256 entries takes 40 + 1024 + 3 * 8 = 1088 bytes.
    std::vector<uint8_t> out(40 + stored * 4 + size_t(pitch) * size_t(rows), 0);
    put32(out, 0, 40);
    put32(out, 4, uint32_t(width));
    put32(out, 8, uint32_t(height));
    out[12] = 1;
    out[14] = uint8_t(bpp);
    put32(out, 16, compression);
    // The count in the header is separate from the entries really stored, because a count of 0
    // stands for the full table of that depth.
    put32(out, 32, used);
    // Entries are stored little-endian with blue first. Entry 1 is 0x00020406, so its blue is 6,
    // its green 4 and its red 2.
    for (uint32_t i = 0; i < stored; ++i)
        put32(out, 40 + i * 4, 0x00010203u * (i + 1));
    for (int32_t r = 0; r < rows; ++r)
        out[40 + stored * 4 + size_t(r) * size_t(pitch)] = uint8_t(r + 1);
    return out;
}

} // namespace

TEST(DrawingPixels, RowsArePaddedToFourBytes)
{
    struct Case {
        int32_t width;
        int bpp;
        int32_t pitch;
    };
    // The bits of a row are rounded up to a multiple of 32. At 1 bit, 32 pixels fit in 4 bytes and
    // 33 need 8; five 24-bit pixels take 15 bytes and are padded to 16.
    const Case cases[] = {
        {1, 1, 4},  {32, 1, 4},  {33, 1, 8},  {1, 8, 4},   {5, 8, 8},   {640, 8, 640},
        {3, 16, 8}, {2, 16, 4},  {1, 24, 4},  {3, 24, 12}, {5, 24, 16}, {3, 32, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelBuffer::rowPitch(c.width, c.bpp), c.pitch) << c.width << "x" << c.bpp;
        PixelBuffer b(c.width, 2, c.bpp);
        EXPECT_EQ(b.pitch(), c.pitch);
        EXPECT_EQ(b.byteSize(), size_t(c.pitch) * 2);
    }
}

TEST(DrawingPixels, UnsupportedFormatsGiveEmptyBuffers)
{
    // A constructor cannot return a failure, so a zero size or a depth such as 4 or 15 gives a
    // buffer that callers must test with isEmpty().
    EXPECT_TRUE(PixelBuffer(0, 5, 8).isEmpty());
    EXPECT_TRUE(PixelBuffer(5, 0, 8).isEmpty());
    EXPECT_TRUE(PixelBuffer(5, 5, 4).isEmpty());
    EXPECT_TRUE(PixelBuffer(5, 5, 15).isEmpty());
    EXPECT_FALSE(PixelBuffer(5, 5, 8).isEmpty());
}

TEST(DrawingPixels, PixelValuesRoundTripInTheirStoredBytes)
{
    struct Case {
        int bpp;
        uint32_t value;
        std::vector<uint8_t> bytes;  // at x = 1 of row 0
        size_t offset;
    };
    // The offset is the pixel's x of 1 times its bytes, and values are stored lowest byte first:
    // 0x7C1F becomes 1F 7C.
    const Case cases[] = {
        {8, 0xAB, {0xAB}, 1},
        {16, 0x7C1F, {0x1F, 0x7C}, 2},
        {24, 0x123456, {0x56, 0x34, 0x12}, 3},
        {32, 0x00123456, {0x56, 0x34, 0x12, 0x00}, 4},
    };
    for (const Case& c : cases) {
        PixelBuffer b(3, 2, c.bpp);
        b.setPixel(1, 0, c.value);
        EXPECT_EQ(b.pixel(1, 0), c.value) << c.bpp;
        EXPECT_EQ(std::memcmp(b.bits() + c.offset, c.bytes.data(), c.bytes.size()), 0) << c.bpp;
        // The neighbours must still hold the 0 they were created with, which catches a write wider
        // than one pixel.
        EXPECT_EQ(b.pixel(0, 0), 0u);
        EXPECT_EQ(b.pixel(2, 0), 0u);
    }
    // One bit per pixel, the leftmost in the high bit.
    PixelBuffer mono(10, 1, 1);
    // Pixel 9 is the second bit of the second byte, hence 0x40. Clearing pixel 0 must change its
    // own bit only and leave pixel 9 set.
    mono.setPixel(0, 0, 1);
    mono.setPixel(9, 0, 1);
    EXPECT_EQ(mono.bits()[0], 0x80);
    EXPECT_EQ(mono.bits()[1], 0x40);
    mono.setPixel(0, 0, 0);
    EXPECT_EQ(mono.bits()[0], 0x00);
    EXPECT_EQ(mono.pixel(9, 0), 1u);
}

TEST(DrawingPixels, BottomUpBuffersStoreTheTopRowLast)
{
    PixelBuffer up(4, 3, 8, false);
    PixelBuffer down(4, 3, 8, true);
    up.setPixel(0, 0, 7);
    down.setPixel(0, 0, 7);
    // With a pitch of 4 and three rows, picture row 0 begins at byte 8 of a bottom-up buffer.
    // Coordinates passed to pixel() and setPixel() count from the top in both layouts.
    EXPECT_EQ(up.bits()[2 * 4], 7);
    EXPECT_EQ(down.bits()[0], 7);
    EXPECT_EQ(up.pixel(0, 0), 7u);
}

TEST(DrawingPixels, PackedBitmapsAreViewedInPlace)
{
    struct Case {
        const char* name;
        int32_t height;
        int bpp;
        uint32_t used;
        uint32_t stored;
        int colors;
        bool topDown;
    };
    // A used count of 0 means 256 colours at 8 bits and 2 at 1 bit. A 24-bit bitmap may carry a
    // table as well; it is not reported as colours, but its 16 bytes must be skipped to reach the
    // bits.
    const Case cases[] = {
        {"8-bit bottom-up, used 0", 3, 8, 0, 256, 256, false},
        {"8-bit top-down, used 16", -3, 8, 16, 16, 16, true},
        {"1-bit, used 0", 3, 1, 0, 2, 2, false},
        {"24-bit without table", 3, 24, 0, 0, 0, false},
        {"24-bit with a table to skip", 3, 24, 4, 4, 0, false},
    };
    for (const Case& c : cases) {
        // The view points into this vector, which therefore has to outlive it.
        std::vector<uint8_t> data = packedDib(5, c.height, c.bpp, c.used, c.stored);
        std::optional<PixelBuffer> view = PixelBuffer::fromPackedDib(data.data(), data.size());
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(view->width(), 5) << c.name;
        EXPECT_EQ(view->height(), 3) << c.name;
        EXPECT_EQ(view->isTopDown(), c.topDown) << c.name;
        EXPECT_EQ(view->colorCount(), c.colors) << c.name;
        // Comparing addresses proves that the bits were not copied.
        EXPECT_EQ(view->bits(), data.data() + 40 + c.stored * 4) << c.name;
        // Stored row 0 is the picture's bottom row unless top-down.
        EXPECT_EQ(view->row(c.topDown ? 0 : 2)[0], 1) << c.name;
        if (c.colors > 1) {
            EXPECT_EQ(view->colorTable()[1].blue, 0x06) << c.name;
            EXPECT_EQ(view->colorTable()[1].red, 0x02) << c.name;
        }
    }
}

TEST(DrawingPixels, MalformedPackedBitmapsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    // This bitmap is accepted by the test above, so each case made from it is refused for its one
    // changed property.
    std::vector<uint8_t> good = packedDib(5, 3, 8, 0, 256);
    // The missing byte is padding, as a row has 5 pixels in 8 bytes. Even so the bitmap is
    // refused: all rows must be present at full pitch.
    std::vector<uint8_t> shortBits(good.begin(), good.end() - 1);
    std::vector<uint8_t> bigHeader = good;
    put32(bigHeader, 0, uint32_t(good.size() + 1));
    std::vector<uint8_t> smallHeader = good;
    put32(smallHeader, 0, 12);
    std::vector<uint8_t> hugeTable = good;
    // At four bytes an entry this count makes 2^32 bytes, which wraps to 0 in 32 bits and would
    // then seem to fit.
    put32(hugeTable, 32, 0x40000000u);
    std::vector<uint8_t> hugeWidth = good;
    // Rounding this width up to four bytes goes past the largest int32_t, so the pitch has to be
    // checked before it is used as one.
    put32(hugeWidth, 4, 0x7FFFFFFFu);
    std::vector<uint8_t> minHeight = good;
    // Read as signed, this is -2147483648, which has no positive counterpart in 32 bits.
    put32(minHeight, 8, 0x80000000u);
    const Case cases[] = {
        {"too short for a header", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
        {"bits past the end", shortBits},
        {"header past the end", bigHeader},
        {"header below 40 bytes", smallHeader},
        {"table past the end", hugeTable},
        {"width past the end", hugeWidth},
        {"most negative height", minHeight},
        {"compressed", packedDib(5, 3, 8, 0, 256, 1)},
        {"4 bits", packedDib(5, 3, 4, 0, 16)},
        {"zero height", packedDib(5, 0, 8, 0, 256)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(PixelBuffer::fromPackedDib(c.data.data(), c.data.size())) << c.name;
    EXPECT_FALSE(PixelBuffer::fromPackedDib(nullptr, 100));
}

TEST(DrawingPixels, NearestColourPrefersExactThenLowestIndex)
{
    const RgbQuad table[] = {
        {10, 10, 10, 0},  // 0: grey 10
        {30, 30, 30, 0},  // 1: grey 30
        {20, 20, 20, 0},  // 2: grey 20
        {20, 20, 20, 0},  // 3: grey 20 again
        {0, 0, 255, 0},   // 4: red
    };
    struct Case {
        uint8_t r, g, b;
        int index;
    };
    // Ties go to the lowest index, not to the darker or lighter colour: 25 lies 5 away from both
    // 30 and 20, and 30 wins because it is entry 1.
    const Case cases[] = {
        {20, 20, 20, 2},   // exact, first of two equal entries
        {25, 25, 25, 1},   // 30 and 20 equally near: the lowest index of them (1)
        {15, 15, 15, 0},   // 10 and 20 equally near: 0
        {250, 0, 0, 4},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::nearestIndex(table, 5, c.r, c.g, c.b), c.index) << int(c.r);
    // An empty table has no nearest entry, so callers must be ready for -1.
    EXPECT_EQ(host::nearestIndex(table, 0, 1, 2, 3), -1);
}

TEST(DrawingPixels, ColoursBecomePixelValuesOfTheBuffersFormat)
{
    struct Case {
        int bpp;
        host::ColorRef color;
        std::optional<uint32_t> value;
    };
    // No value comes back for an invalid colour or for an index past 255. RGB(8, 16, 24) at 16
    // bits loses the low three bits of each channel and becomes 1, 2 and 3.
    const Case cases[] = {
        {16, host::RGB(255, 0, 0), 0x7C00},
        {16, host::PALETTERGB(0, 255, 0), 0x03E0},
        {16, host::RGB(0, 0, 255), 0x001F},
        {16, host::RGB(8, 16, 24), (1u << 10) | (2u << 5) | 3u},
        {24, host::RGB(1, 2, 3), 0x010203},
        {32, host::PALETTERGB(0xAA, 0xBB, 0xCC), 0xAABBCC},
        {8, host::PALETTEINDEX(77), 77},
        {8, host::PALETTEINDEX(256), std::nullopt},
        {8, host::PALETTERGB(40, 40, 40), 40},
        {8, host::CLR_INVALID, std::nullopt},
        {32, host::CLR_INVALID, std::nullopt},
        {1, host::RGB(200, 200, 200), 1},
        {1, host::RGB(20, 20, 20), 0},
    };
    for (const Case& c : cases) {
        PixelBuffer b(2, 2, c.bpp);
        if (c.bpp <= 8) {
            RgbQuad ramp[256];
            for (int i = 0; i < 256; ++i)
                ramp[i] = RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            // Entry 1 becomes white so that a 1-bit buffer chooses between black and white: 200 is
            // nearer to 255 and gives 1, 20 gives 0. The later ramp entries are passed in too but
            // must not take part, or 200 would match entry 200.
            if (c.bpp == 1)
                ramp[1] = RgbQuad{255, 255, 255, 0};
            b.setColorTable(0, 256, ramp);
        }
        EXPECT_EQ(b.pixelValue(c.color), c.value) << c.bpp << " " << std::hex << c.color;
    }
}

TEST(DrawingPixels, PixelValuesGiveBackTheirColours)
{
    PixelBuffer b16(1, 1, 16);
    const RgbQuad white16 = b16.colorOf(0x7FFF);
    EXPECT_EQ(white16.red, 255);
    EXPECT_EQ(white16.green, 255);
    EXPECT_EQ(white16.blue, 255);
    // Five bits widen to eight by repeating their top bits below: 16 becomes 128 + 4 = 0x84, and
    // by the same rule 31 becomes 255.
    EXPECT_EQ(b16.colorOf(0x0010).blue, 0x84);
    PixelBuffer b32(1, 1, 32);
    EXPECT_EQ(b32.colorOf(0x123456).red, 0x12);
    PixelBuffer b8(1, 1, 8);
    // 300 is more than an 8-bit pixel can hold, and the lookup still has to answer, with red 0.
    EXPECT_EQ(b8.colorOf(300).red, 0);
}

TEST(DrawingPixels, CopiesOwnTheirBitsAndViewsShareThem)
{
    PixelBuffer owned = drawtest::buffer8({"12", "34"});
    PixelBuffer copy = owned;
    copy.setPixel(0, 0, 9);
    EXPECT_EQ(owned.pixel(0, 0), 1u);
    PixelBuffer moved = std::move(copy);
    EXPECT_EQ(moved.pixel(0, 0), 9u);
    // A moved-from buffer is empty by the class's own rule, so reading it here is intended.
    EXPECT_TRUE(copy.isEmpty());

    std::vector<uint8_t> data = packedDib(4, 1, 8, 0, 256);
    std::optional<PixelBuffer> view = PixelBuffer::fromPackedDib(data.data(), data.size());
    ASSERT_TRUE(view);
    // Copying a view copies the pointer, not the bits. A write through either one would change the
    // same data, and both depend on the vector staying alive.
    PixelBuffer viewCopy = *view;
    EXPECT_EQ(viewCopy.bits(), view->bits());
}

TEST(DrawingPixels, TheSystemPaletteHasTwentyStaticColours)
{
    // PaletteEntry lists red first, the reverse of RgbQuad, so entry 252 is blue. The static
    // colours fill the ten entries at each end, 0 to 9 and 246 to 255; entries 10 and 245 check
    // that the black middle begins and ends right beside them.
    host::PaletteEntry entries[256];
    host::getSystemPaletteEntries(0, 256, entries);
    EXPECT_EQ(entries[0], (host::PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(entries[9], (host::PaletteEntry{164, 200, 240, 0}));
    EXPECT_EQ(entries[10], (host::PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(entries[245], (host::PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(entries[246], (host::PaletteEntry{255, 251, 240, 0}));
    EXPECT_EQ(entries[252], (host::PaletteEntry{0, 0, 255, 0}));
    EXPECT_EQ(entries[255], (host::PaletteEntry{255, 255, 255, 0}));
}
