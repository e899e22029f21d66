// Bit-block transfers: raster operations, clipping, colour conversion,
// 1-bit expansion, the source colour key and stretching.
#include "host/drawing/blit.h"

#include <gtest/gtest.h>

#include "drawing_pictures.h"

using drawtest::blank;
using drawtest::buffer8;
using drawtest::picture;
using drawtest::Picture;
using host::PixelBuffer;

namespace {

// Runs block transfers on tiny buffers and compares the whole result, so a pixel written outside
// the expected area fails as surely as a wrong one inside. Most tests turn a character picture
// into an 8-bit buffer, blit, and turn the target back into a picture. Tests of deeper formats
// compare raw pixel values instead. This 4 by 3 picture is the shared source; its twelve values
// all differ, so a shifted or swapped pixel shows up by its character.
const Picture kSource = {
    "1234",
    "5678",
    "9abc",
};

} // namespace

// With pattern 0xF0, source 0xCC and destination 0xAA every operation
// answers its own truth table.
TEST(DrawingBlit, RasterOperationsFollowTheirTruthTables)
{
    // Each bit position of the three constants holds one combination of pattern, source and
    // destination bits, so all eight are tried at once. Index 0x88 is source AND destination: 0xCC
    // & 0xAA = 0x88. The mask drops the higher bits, which an inverting operation may set.
    for (int index = 0; index < 256; ++index)
        EXPECT_EQ(host::applyRop(uint8_t(index), 0xF0, 0xCC, 0xAA) & 0xFF, uint32_t(index)) << index;

    struct Case {
        uint32_t rop;
        uint8_t index;
        bool source, destination, pattern;
    };
    // An operand counts as used when changing it alone can change the result. Index 0x5A is
    // pattern XOR destination: its two nibbles differ, so the pattern matters, while the bit pairs
    // inside each nibble are equal, so the source does not.
    const Case cases[] = {
        {host::SRCCOPY, 0xCC, true, false, false},    {host::SRCPAINT, 0xEE, true, true, false},
        {host::SRCAND, 0x88, true, true, false},      {host::SRCINVERT, 0x66, true, true, false},
        {host::SRCERASE, 0x44, true, true, false},    {host::NOTSRCCOPY, 0x33, true, false, false},
        {host::NOTSRCERASE, 0x11, true, true, false}, {host::MERGECOPY, 0xC0, true, false, true},
        {host::MERGEPAINT, 0xBB, true, true, false},  {host::PATCOPY, 0xF0, false, false, true},
        {host::PATPAINT, 0xFB, true, true, true},     {host::PATINVERT, 0x5A, false, true, true},
        {host::DSTINVERT, 0x55, false, true, false},  {host::BLACKNESS, 0x00, false, false, false},
        {host::WHITENESS, 0xFF, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::ropIndex(c.rop), c.index) << std::hex << c.rop;
        EXPECT_EQ(host::ropUsesSource(c.rop), c.source) << std::hex << c.rop;
        EXPECT_EQ(host::ropUsesDestination(c.rop), c.destination) << std::hex << c.rop;
        EXPECT_EQ(host::ropUsesPattern(c.rop), c.pattern) << std::hex << c.rop;
    }
}

TEST(DrawingBlit, CopiesAreClippedToBothBuffers)
{
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        Picture expect;
    };
    // Clipping one side must move the other by the same amount. With source origin (-1, -1) the
    // first row and column have no source, so source pixel (0, 0) lands on destination (1, 1).
    // With destination origin (-2, -1) the first visible pixel is source (2, 1), the '7'.
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 1, 0, {"......", ".23...", ".67...", "......"}},
        {"source partly left and above", 0, 0, 3, 3, -1, -1, {"......", ".12...", ".56...", "......"}},
        {"source partly right and below", 3, 2, 4, 4, 2, 1, {"......", "......", "...78.", "...bc."}},
        {"destination partly outside", 4, 2, 4, 4, 0, 0, {"......", "......", "....12", "....56"}},
        {"destination left and above", -2, -1, 4, 3, 0, 0, {"78....", "bc....", "......", "......"}},
        {"source fully outside", 0, 0, 4, 3, 4, 0, blank(6, 4)},
        {"source fully above", 0, 0, 4, 3, 0, -3, blank(6, 4)},
        {"destination fully outside", 6, 0, 4, 3, 0, 0, blank(6, 4)},
        {"empty size", 0, 0, 0, 3, 0, 0, blank(6, 4)},
    };
    const PixelBuffer src = buffer8(kSource);
    for (const Case& c : cases) {
        // A fresh target for each case keeps pixels of an earlier copy from hiding a missing one.
        PixelBuffer dst = buffer8(blank(6, 4));
        host::bitBlt(dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, host::SRCCOPY);
        EXPECT_EQ(picture(dst), c.expect) << c.name;
    }
}

// On 8-bit buffers the operation works on the stored index values, not on the colours they stand
// for.
TEST(DrawingBlit, OperationsCombineSourceAndDestinationPixelValues)
{
    struct Case {
        uint32_t rop;
        Picture expect;
    };
    // Source 3 = 0b0011 and 5 = 0b0101 over destination 6 = 0b0110.
    const Case cases[] = {
        {host::SRCCOPY, {"35"}},
        {host::SRCAND, {"24"}},
        {host::SRCPAINT, {"77"}},
        {host::SRCINVERT, {"53"}},
        {host::PATCOPY, {"zz"}},
        {host::DSTINVERT, {"??"}},
    };
    const PixelBuffer src = buffer8({"35"});
    for (const Case& c : cases) {
        PixelBuffer dst = buffer8({"66"});
        host::BlitOptions options;
        // The brush is set for all cases, but among these operations just PATCOPY reads it. Value
        // 35 is the largest that a picture can show, as 'z'.
        options.brush = host::PALETTEINDEX(35);
        host::bitBlt(dst, 0, 0, 2, 1, &src, 0, 0, c.rop, options);
        EXPECT_EQ(picture(dst), c.expect) << std::hex << c.rop;
    }
    // An operation that does not use the source accepts a null one. The raw value is compared here
    // because inverting 6 gives 0xF9, which a picture can only show as '?'.
    PixelBuffer dst = buffer8({"66"});
    host::bitBlt(dst, 0, 0, 2, 1, nullptr, 0, 0, host::DSTINVERT);
    EXPECT_EQ(dst.pixel(0, 0), 0xF9u);
}

TEST(DrawingBlit, RegionClipsTheDestination)
{
    const PixelBuffer src = buffer8({"111111", "222222", "333333", "444444"});
    PixelBuffer dst = buffer8(blank(6, 4));
    // Region bounds exclude the right and bottom edges: the first rectangle covers columns 0 and 1
    // of rows 0 and 1, the second columns 3 and 4 of rows 1 to 3. Row 1 crosses both and must be
    // drawn as two spans with column 2 left out.
    host::Region clip(0, 0, 2, 2);
    const host::Region more(3, 1, 5, 4);
    clip.combine(clip, &more, host::CombineMode::Or);
    host::BlitOptions options;
    options.clip = &clip;
    host::bitBlt(dst, 0, 0, 6, 4, &src, 0, 0, host::SRCCOPY, options);
    EXPECT_EQ(picture(dst), (Picture{"11....", "22.22.", "...33.", "...44."}));

    // A region without any area clips everything away. That differs from leaving options.clip
    // unset, where the copy is bounded by the buffers alone.
    const host::Region nothing;
    options.clip = &nothing;
    PixelBuffer untouched = buffer8(blank(6, 4));
    host::bitBlt(untouched, 0, 0, 6, 4, &src, 0, 0, host::SRCCOPY, options);
    EXPECT_EQ(picture(untouched), blank(6, 4));
}

TEST(DrawingBlit, TransfersWithinOneBufferReadTheOldPixels)
{
    struct Case {
        int x, y, sx, sy;
        Picture expect;
    };
    // The two cases overlap in opposite directions, so no single fixed copying order passes both.
    // Moving down from (0, 0) to (1, 1), a plain top-to-bottom copy would overwrite row 1 before
    // reading it, and row 2 would get "123" again instead of "567".
    const Case cases[] = {
        {1, 1, 0, 0, {"1234.", "5123.", "9567.", ".9ab."}},
        {0, 0, 1, 1, {"6784.", "abc8.", "...c.", "....."}},
    };
    for (const Case& c : cases) {
        PixelBuffer b = buffer8({"1234.", "5678.", "9abc.", "....."});
        host::bitBlt(b, c.x, c.y, 3, 3, &b, c.sx, c.sy, host::SRCCOPY);
        EXPECT_EQ(picture(b), c.expect) << c.x;
    }
}

TEST(DrawingBlit, PaletteSourcesTakeTheNearestDestinationEntries)
{
    PixelBuffer src = buffer8({"123"});
    // RgbQuad lists blue first, then green and red, so source values 1, 2 and 3 are a dark red,
    // green and blue.
    const host::RgbQuad srcColors[] = {{0, 0, 0, 0}, {0, 0, 200, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}};
    src.setColorTable(0, 4, srcColors);
    PixelBuffer dst = buffer8({"..."});
    host::RgbQuad dstColors[256] = {};
    dstColors[5] = {0, 0, 255, 0};    // red
    dstColors[6] = {250, 0, 0, 0};    // blue
    dstColors[7] = {0, 255, 0, 0};    // green
    dstColors[8] = {0, 255, 0, 0};    // green again
    dst.setColorTable(0, 256, dstColors);
    // Values are translated through both tables: red 200 is nearest to red 255 at entry 5, and
    // blue 200 to blue 250 at entry 6. Green 200 is equally near to entries 7 and 8, and the lower
    // index wins, giving "576".
    host::bitBlt(dst, 0, 0, 3, 1, &src, 0, 0, host::SRCCOPY);
    EXPECT_EQ(picture(dst), (Picture{"576"}));
}

TEST(DrawingBlit, PaletteSourcesBecomeDeepColours)
{
    PixelBuffer src = buffer8({"12"});
    const host::RgbQuad colors[] = {{0, 0, 0, 0}, {0x10, 0x20, 0xF8, 0}, {0xFF, 0xFF, 0xFF, 0}};
    src.setColorTable(0, 3, colors);
    struct Case {
        int bpp;
        uint32_t first, second;
    };
    // The 16-bit format keeps the top five bits of each channel: red 0xF8 becomes 31, green 0x20
    // becomes 4 and blue 0x10 becomes 2. The deeper formats hold red, green and blue from the high
    // byte down.
    const Case cases[] = {
        {16, (31u << 10) | (4u << 5) | 2u, 0x7FFF},
        {24, 0xF82010, 0xFFFFFF},
        {32, 0xF82010, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        PixelBuffer dst(2, 1, c.bpp);
        host::bitBlt(dst, 0, 0, 2, 1, &src, 0, 0, host::SRCCOPY);
        EXPECT_EQ(dst.pixel(0, 0), c.first) << c.bpp;
        EXPECT_EQ(dst.pixel(1, 0), c.second) << c.bpp;
    }
    // Deep to deep keeps the colour.
    PixelBuffer deep16(1, 1, 16);
    // Red and blue are at their five-bit maximum of 31, which must widen to 255 and not to 248.
    // Narrowing 255 again gives 31, so the way back restores the same value.
    deep16.setPixel(0, 0, 0x7C1F);
    PixelBuffer deep32(1, 1, 32);
    host::bitBlt(deep32, 0, 0, 1, 1, &deep16, 0, 0, host::SRCCOPY);
    EXPECT_EQ(deep32.pixel(0, 0), 0xFF00FFu);
    PixelBuffer back16(1, 1, 16);
    host::bitBlt(back16, 0, 0, 1, 1, &deep32, 0, 0, host::SRCCOPY);
    EXPECT_EQ(back16.pixel(0, 0), 0x7C1Fu);
}

TEST(DrawingBlit, OneBitSourcesExpandThroughTwoColours)
{
    PixelBuffer mono(4, 1, 1);
    drawtest::paint(mono, {"1.11"});
    const host::RgbQuad table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    mono.setColorTable(0, 2, table);
    struct Case {
        int bpp;
        std::optional<host::ColorRef> zero, one;
        uint32_t zeroValue, oneValue;
    };
    // Without given colours the bits go through the source's own table, black and white here.
    // Given colours replace that table: PALETTEINDEX is written as the index itself, RGB is
    // converted to the target's format.
    const Case cases[] = {
        {8, std::nullopt, std::nullopt, 0, 255},          // through its own table
        {8, host::PALETTEINDEX(9), host::PALETTEINDEX(3), 9, 3},
        {16, std::nullopt, std::nullopt, 0, 0x7FFF},
        {16, host::RGB(255, 0, 0), host::RGB(0, 0, 255), 0x7C00, 0x001F},
        {24, host::RGB(1, 2, 3), host::RGB(4, 5, 6), 0x010203, 0x040506},
        {32, host::RGB(0, 0, 0), host::RGB(255, 255, 255), 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        PixelBuffer dst(4, 1, c.bpp);
        if (c.bpp == 8) {
            // With a grey ramp in the target, black and white have exact matches at entries 0 and
            // 255, the values the first case expects.
            host::RgbQuad ramp[256];
            for (int i = 0; i < 256; ++i)
                ramp[i] = host::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            dst.setColorTable(0, 256, ramp);
        }
        host::BlitOptions options;
        options.monoColors[0] = c.zero;
        options.monoColors[1] = c.one;
        host::bitBlt(dst, 0, 0, 4, 1, &mono, 0, 0, host::SRCCOPY, options);
        // The source is "1.11", so x = 1 is the one pixel showing the colour for zero bits, and x
        // = 0 and 3 lie on either side of it.
        EXPECT_EQ(dst.pixel(0, 0), c.oneValue) << c.bpp;
        EXPECT_EQ(dst.pixel(1, 0), c.zeroValue) << c.bpp;
        EXPECT_EQ(dst.pixel(3, 0), c.oneValue) << c.bpp;
    }
    // An invalid colour draws nothing.
    PixelBuffer dst = buffer8({"5555"});
    // One invalid colour cancels the whole copy. The zero bit at x = 1 has a valid colour, yet its
    // pixel keeps the value 5 as well.
    host::BlitOptions options;
    options.monoColors[0] = host::PALETTEINDEX(1);
    options.monoColors[1] = host::CLR_INVALID;
    host::bitBlt(dst, 0, 0, 4, 1, &mono, 0, 0, host::SRCCOPY, options);
    EXPECT_EQ(picture(dst), (Picture{"5555"}));
}

TEST(DrawingBlit, SourceKeyLeavesItsPixelsOut)
{
    struct Case {
        int bpp;
        uint32_t key, other, under;
    };
    // The key is compared with raw pixel values in the source's own format. Key, other and under
    // differ in each row, so a left-out pixel cannot be mistaken for a copied one.
    const Case cases[] = {
        {8, 252, 7, 3},
        {16, 0x001F, 0x7C00, 0x03E0},
        {24, 0x0000FF, 0xFF0000, 0x00FF00},
        {32, 0x000000, 0x123456, 0xABCDEF},
    };
    for (const Case& c : cases) {
        PixelBuffer src(3, 1, c.bpp);
        // Key pixels stand on both sides of the one to copy, so the test covers skipping at the
        // start and at the end of a row.
        src.setPixel(0, 0, c.key);
        src.setPixel(1, 0, c.other);
        src.setPixel(2, 0, c.key);
        PixelBuffer dst(3, 1, c.bpp);
        for (int x = 0; x < 3; ++x)
            dst.setPixel(x, 0, c.under);
        host::BlitOptions options;
        options.sourceKey = c.key;
        host::bitBlt(dst, 0, 0, 3, 1, &src, 0, 0, host::SRCCOPY, options);
        EXPECT_EQ(dst.pixel(0, 0), c.under) << c.bpp;
        EXPECT_EQ(dst.pixel(1, 0), c.other) << c.bpp;
        EXPECT_EQ(dst.pixel(2, 0), c.under) << c.bpp;
    }
}

TEST(DrawingBlit, StretchingDropsOrRepeatsPixels)
{
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
        Picture expect;
    };
    // A target pixel reads the source at its offset times source size over target size, rounded
    // down. Halving 4 by 3 to 2 by 2 reads columns 0 and 2 of rows 0 and 1. In "clipped
    // destination" the scale still comes from the full width of 4: visible columns 0 and 1 both
    // read source column 0, giving "11". Scaling after clipping would give "12".
    const Case cases[] = {
        {"doubled", 0, 0, 8, 2, 0, 0, 4, 1, {"11223344", "11223344", "........"}},
        {"halved", 0, 0, 2, 2, 0, 0, 4, 3, {"13......", "57......", "........"}},
        {"source past the edge", 0, 0, 4, 1, 2, 2, 4, 1, {"bc......", "........", "........"}},
        {"clipped destination", 6, 1, 4, 2, 0, 0, 2, 1, {"........", "......11", "......11"}},
        {"unscaled", 1, 1, 2, 1, 2, 1, 2, 1, {"........", ".78.....", "........"}},
    };
    const PixelBuffer src = buffer8(kSource);
    for (const Case& c : cases) {
        PixelBuffer dst = buffer8(blank(8, 3));
        host::stretchBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, c.sw, c.sh, host::SRCCOPY);
        EXPECT_EQ(picture(dst), c.expect) << c.name;
    }
}

TEST(DrawingBlit, BrushesOfInvalidColoursDrawNothing)
{
    PixelBuffer dst = buffer8({"111"});
    host::patBlt(dst, 0, 0, 3, 1, host::PATCOPY, host::CLR_INVALID);
    EXPECT_EQ(picture(dst), (Picture{"111"}));
    // The width of 5 runs past the three-pixel row and is cut to the two pixels that exist from x
    // = 1.
    host::patBlt(dst, 1, 0, 5, 1, host::PATCOPY, host::PALETTEINDEX(2));
    EXPECT_EQ(picture(dst), (Picture{"122"}));
}

TEST(DrawingBlit, BottomUpBuffersCopyByPictureRows)
{
    // Source and target store their rows in opposite orders. Copying memory row by row would turn
    // the picture upside down; rows have to be matched by their position in the picture.
    PixelBuffer src = buffer8(kSource, false);
    PixelBuffer dst = buffer8(blank(4, 3), true);
    host::bitBlt(dst, 0, 0, 4, 3, &src, 0, 0, host::SRCCOPY);
    EXPECT_EQ(picture(dst), kSource);
    PixelBuffer up = buffer8(blank(4, 3), false);
    // The reverse direction, with a vertical offset and fewer rows, so that the offset too must
    // count from the picture's top.
    host::bitBlt(up, 0, 1, 4, 2, &dst, 0, 0, host::SRCCOPY);
    EXPECT_EQ(picture(up), (Picture{"....", "1234", "5678"}));
}

// Palette sources copy by table at every depth: each pixel inside the clip
// region takes its colour's value, pixels outside keep theirs, bottom-up
// targets included; a palette changed between two copies is seen by the
// second, on the source and on a palette target.
TEST(DrawingBlit, PaletteCopiesFollowEachPaletteChange)
{
    // A width of 37 leaves padding at the end of rows at 8, 16 and 24 bits, so mixing up width and
    // pitch would show.
    PixelBuffer src(37, 9, 8);
    for (int32_t y = 0; y < src.height(); ++y)
        for (int32_t x = 0; x < src.width(); ++x)
            src.setPixel(x, y, uint32_t((x * 7 + y * 3) & 0xFF));
    // Replaces the table and leaves the pixels alone. Values wrap at 256, and the shift changes
    // the blue and red of each entry.
    auto paint = [&](int shift) {
        host::RgbQuad table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = host::RgbQuad{uint8_t(i + shift), uint8_t(255 - i), uint8_t(i * 3 + shift), 0};
        src.setColorTable(0, 256, table);
    };
    // The two rectangles leave a gap at columns 9 to 11 and never reach row 8, so many rows have
    // untouched pixels between drawn ones.
    host::Region clip(2, 1, 9, 4);
    const host::Region more(12, 0, 30, 8);
    clip.combine(clip, &more, host::CombineMode::Or);
    for (int depth : {8, 16, 24, 32}) {
        for (bool topDown : {true, false}) {
            for (int shift : {0, 40}) {
                SCOPED_TRACE(std::to_string(depth) + (topDown ? " top-down" : " bottom-up") + " shift " +
                             std::to_string(shift));
                // The source object lives through all the loops, so a translation table kept from
                // shift 0 would give wrong colours at shift 40.
                paint(shift);
                PixelBuffer dst(37, 9, depth, topDown);
                if (depth == 8) {
                    // A target palette of its own, different for each shift.
                    host::RgbQuad table[256];
                    for (int i = 0; i < 256; ++i)
                        table[i] = host::RgbQuad{uint8_t(255 - i), uint8_t(i + shift), uint8_t(i), 0};
                    dst.setColorTable(0, 256, table);
                }
                // The target starts at 1 rather than 0, so pixels outside the region can be told
                // from ones that were cleared.
                for (int32_t y = 0; y < dst.height(); ++y)
                    for (int32_t x = 0; x < dst.width(); ++x)
                        dst.setPixel(x, y, 1);
                host::BlitOptions options;
                options.clip = &clip;
                host::bitBlt(dst, 0, 0, 37, 9, &src, 0, 0, host::SRCCOPY, options);
                for (int32_t y = 0; y < dst.height(); ++y) {
                    for (int32_t x = 0; x < dst.width(); ++x) {
                        // The expected value is worked out pixel by pixel from the public colour
                        // functions, independently of the table the copy uses. On an 8-bit target
                        // pixelValue searches the target's own palette.
                        const host::RgbQuad c = src.colorOf(src.pixel(x, y));
                        const uint32_t expected =
                            clip.containsPoint(x, y) ? dst.pixelValue(c.red, c.green, c.blue) : 1u;
                        ASSERT_EQ(dst.pixel(x, y), expected) << x << ", " << y;
                    }
                }
            }
        }
    }
}
