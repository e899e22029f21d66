// Canvases: palettes, transfers with their clipping and keys, bitmaps,
// shapes, lines and window canvases over a host surface.
#include "omcanvs.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/system/screen.h"
#include "omappscope.h"
#include "omsurfacecanvas.h"
#include "tests/host/drawing_pictures.h"

using drawtest::blank;
using drawtest::Picture;

namespace {

// An 8-bit memory canvas cleared to index 0 and painted with the picture's
// values (palette indices).
OMMemCanvas* canvas8(const Picture& p)
{
    // The first row sets the width, so the picture needs at least one row and all rows should be
    // equally long. The caller owns the canvas and must delete it.
    auto* canvas = new OMMemCanvas(int32_t(p[0].size()), int32_t(p.size()), 8);
    canvas->clear(OMColor(0));
    drawtest::paint(canvas->getPixels(), p);
    return canvas;
}

Picture picture(OMMemCanvas& canvas)
{
    return drawtest::picture(canvas.getPixels());
}

// A bitmap made of a pixel buffer; its mask marks the pixels of the key.
class TestBitmap : public OMCanvasBitmap {
public:
    TestBitmap(host::PixelBuffer pixels, uint32_t key) : pixels_(std::move(pixels)), key_(key) {}

    const host::PixelBuffer* getPixels() const override { return &pixels_; }
    // Null until makeMask has run, which is how a canvas can tell that it has to ask for the mask
    // first.
    const host::PixelBuffer* getMaskPixels() const override { return mask_ ? &*mask_ : nullptr; }
    // Bit 1 marks a pixel to leave out and bit 0 one to draw: a row of 1, 252, 2 with the key 252
    // gives 0, 1, 0. The counter lets a test check that the mask is made when needed and then
    // kept.
    void makeMask() override
    {
        ++masksMade;
        mask_.emplace(pixels_.width(), pixels_.height(), 1);
        const host::RgbQuad table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        mask_->setColorTable(0, 2, table);
        for (int32_t y = 0; y < pixels_.height(); ++y)
            for (int32_t x = 0; x < pixels_.width(); ++x)
                mask_->setPixel(x, y, pixels_.pixel(x, y) == key_ ? 1 : 0);
    }

    int masksMade = 0;

private:
    host::PixelBuffer pixels_;
    std::optional<host::PixelBuffer> mask_;
    uint32_t key_;
};

// Runs with the screen answering the given depth.
class ScreenDepth {
public:
    // The screen format is global, so it is saved here and put back by the destructor, even when
    // an assertion leaves the test early. Declare this object before a canvas that takes its depth
    // from the screen.
    explicit ScreenDepth(int depth) : saved_(host::screenFormat())
    {
        host::ScreenFormat format = saved_;
        format.bitsPerPixel = depth;
        host::setScreenFormat(format);
    }
    ~ScreenDepth() { host::setScreenFormat(saved_); }

private:
    host::ScreenFormat saved_;
};

// White is index 255 on 8 bits, three channels of 5 bits on 16 (31 each, 0x7FFF), and three full
// bytes with the top byte clear on 24 and 32.
uint32_t whiteOf(int depth)
{
    return depth == 8 ? 255u : depth == 16 ? 0x7FFFu : 0xFFFFFFu;
}

// Canvases are made while an application object exists.
class OMCanvasTest : public testing::Test {
protected:
    // A fixture member is built before the test body and destroyed after it, so the application
    // object outlives every canvas a test makes on its stack.
    omtest::AppScope app_;
};

} // namespace

// Uses TEST in a suite of its own because the fixture would create the very object that has to be
// absent.
TEST(OMCanvasDeathTest, ACanvasNeedsTheApplicationObject)
{
    ASSERT_EQ(OMApp::getApp(), nullptr);
    // The statement runs in a child process, so the abort doesn't end the test run. The text is
    // matched as a pattern against what the child writes to its error output.
    EXPECT_DEATH(OMMemCanvas canvas(4, 4, 8),
                 "OMCanvas::OMCanvas - must have an OMApp instance before creating an OMCanvas!");
}

TEST_F(OMCanvasTest, MemoryCanvasesStartWithTheDefaults)
{
    for (int depth : {8, 16, 24, 32}) {
        OMMemCanvas canvas(5, 3, depth);
        EXPECT_STREQ(canvas.className(), "OMMemCanvas");
        EXPECT_EQ(canvas.getWidth(), 5);
        EXPECT_EQ(canvas.getHeight(), 3);
        EXPECT_EQ(canvas.getDepth(), depth);
        EXPECT_TRUE(canvas.getFilled());
        EXPECT_TRUE(canvas.getFramed());
        EXPECT_EQ(canvas.getFrameWidth(), 1);
        EXPECT_FALSE(canvas.getTransparent());
        // Index -1 goes with a colour held as channel values and not as a palette number. The
        // frame and text colours are black and the background is white, so those are checked by
        // channel.
        EXPECT_EQ(canvas.getFillColor().getIndex(), -1);
        EXPECT_EQ(canvas.getFrameColor().getRed(), 0);
        EXPECT_EQ(canvas.getTextColor().getGreen(), 0);
        EXPECT_EQ(canvas.getBackgroundColor().getBlue(), 0xFFFF);
        EXPECT_FALSE(canvas.getClipRegion().isSet());
        // Here -1 means that no transparent colour is set; 0 could not say so, because it is a
        // valid pixel value.
        EXPECT_EQ(canvas.getTransparentPixel(), -1);
        // Cleared with the white background.
        EXPECT_EQ(canvas.getPixels().pixel(0, 0), whiteOf(depth)) << depth;
        EXPECT_EQ(canvas.getPixels().pixel(4, 2), whiteOf(depth)) << depth;
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(canvas.lockBits(&bits, &pitch));
        EXPECT_EQ(bits, canvas.getPixels().bits());
        // Rows are padded to a multiple of 4 bytes. Five pixels take 5, 10, 15 and 20 bytes at the
        // four depths, which become 8, 12, 16 and 20.
        EXPECT_EQ(pitch, ((5 * depth) / 8 + 3) / 4 * 4);
        canvas.unlockBits();
    }
    EXPECT_TRUE(OMMemCanvas::isTopDown());
}

TEST_F(OMCanvasTest, CanvasesOfOtherDepthsAreRefused)
{
    // Depth 15 is refused even though 16-bit canvases hold 5 bits per channel: the number asked
    // for must be one of the four storage sizes.
    for (int depth : {0, 1, 4, 12, 15, 64}) {
        EXPECT_DEATH(OMMemCanvas canvas(4, 4, depth), "canvases can only be 8, 16, 24 or 32 bit!") << depth;
    }
}

TEST_F(OMCanvasTest, FrameWidthIsAtLeastOne)
{
    OMMemCanvas canvas(2, 2, 8);
    // Widths below 1 are raised to 1, not ignored: after the 4 set at the end, a 0 would give 1
    // again.
    canvas.setFrameWidth(0);
    EXPECT_EQ(canvas.getFrameWidth(), 1);
    canvas.setFrameWidth(-3);
    EXPECT_EQ(canvas.getFrameWidth(), 1);
    canvas.setFrameWidth(4);
    EXPECT_EQ(canvas.getFrameWidth(), 4);
}

TEST_F(OMCanvasTest, PalettesKeepTheSystemColoursAndMoveBlackAndWhite)
{
    OMMemCanvas canvas(2, 2, 8);
    // At first: the system colours, black in between.
    EXPECT_EQ(canvas.getPaletteEntry(1).getRed(), 0x8000);
    EXPECT_EQ(canvas.getPaletteEntry(9).getBlue(), 0xF000);
    EXPECT_EQ(canvas.getPaletteEntry(100).getRed(), 0);
    EXPECT_EQ(canvas.getPaletteEntry(255).getGreen(), 0xFF00);
    // Indices 256 and -1 lie outside the table and must be answered without reading past its ends.
    EXPECT_EQ(canvas.getPaletteEntry(256).getRed(), 0);
    EXPECT_EQ(canvas.getPaletteEntry(-1).getIndex(), -1);

    OMColor colors[256];
    // Red rises with the index, so each entry can be told from its neighbours: index 100 gets
    // 0x6400 and index 245 gets 0xF500.
    for (int i = 0; i < 256; ++i)
        colors[i] = OMColor(uint16_t(i << 8), 0x4000, 0x8000);
    // Entries 0 and 255 are given other colours on purpose, to show that the system's black and
    // white win over the caller's.
    colors[0] = OMColor(0x1100, 0x2200, 0x3300);
    colors[10] = OMColor(0, 0, 0);
    colors[11] = OMColor(0xFF00, 0xFF00, 0xFF00);
    colors[12] = OMColor(0xFFFF, 0xFFFF, 0xFFFF);
    colors[13] = OMColor(0x00FF, 0x00FF, 0x00FF);  // black in the high bytes
    colors[255] = OMColor(0x1200, 0x3400, 0x5600);
    canvas.setPalette(colors);

    struct Case {
        int index;
        uint16_t red, green, blue;
    };
    // Indices 245 and 246 lie on either side of the upper border between the caller's colours and
    // the system's. Black and white are recognised by their high bytes alone, so 0x00FF counts as
    // black and becomes 0x0100, while 0xFF00 and 0xFFFF both count as white and become 0xFE00.
    const Case cases[] = {
        {0, 0, 0, 0},                // system black stays
        {10, 0x0100, 0x0100, 0x0100},  // pure black moved off
        {11, 0xFE00, 0xFE00, 0xFE00},  // pure white moved off
        {12, 0xFE00, 0xFE00, 0xFE00},
        {13, 0x0100, 0x0100, 0x0100},
        {100, 0x6400, 0x4000, 0x8000},
        {245, 0xF500, 0x4000, 0x8000},
        {246, 0xFF00, 0xFB00, 0xF000},
        {255, 0xFF00, 0xFF00, 0xFF00},  // system white stays
    };
    OMColor all[256];
    canvas.getPalette(all);
    for (const Case& c : cases) {
        // The single lookup and the whole table from getPalette must agree, so both are checked
        // for each index.
        const OMColor e = canvas.getPaletteEntry(c.index);
        EXPECT_EQ(e.getRed(), c.red) << c.index;
        EXPECT_EQ(e.getGreen(), c.green) << c.index;
        EXPECT_EQ(e.getBlue(), c.blue) << c.index;
        EXPECT_EQ(e.getIndex(), -1) << c.index;
        EXPECT_EQ(all[c.index].getRed(), c.red) << c.index;
        // The memory canvas's pixels take the palette as colour table.
        EXPECT_EQ(canvas.getPixels().colorTable()[c.index].red, c.red >> 8) << c.index;
        // The colour table holds one byte per channel, the high one: 0x8000 becomes 0x80 and
        // 0xFE00 becomes 0xFE.
        EXPECT_EQ(canvas.getPixels().colorTable()[c.index].blue, c.blue >> 8) << c.index;
    }
}

TEST_F(OMCanvasTest, SystemColoursComeFromTheScreenOrTheFixedTable)
{
    struct Case {
        int screenDepth;
        uint16_t white;
    };
    // An 8-bit screen answers white as 0xFF00, the deeper ones as 0xFFFF. The other entries
    // checked below are the same at all three depths.
    const Case cases[] = {{8, 0xFF00}, {16, 0xFFFF}, {32, 0xFFFF}};
    for (const Case& c : cases) {
        // Declared inside the loop so that the saved format is restored before the next depth is
        // set.
        ScreenDepth screen(c.screenDepth);
        OMColor colors[256];
        OMCanvas::getSystemColors(colors);
        EXPECT_EQ(colors[255].getRed(), c.white) << c.screenDepth;
        EXPECT_EQ(colors[254].getRed(), 0) << c.screenDepth;
        EXPECT_EQ(colors[254].getBlue(), 0xFF00) << c.screenDepth;
        EXPECT_EQ(colors[8].getGreen(), 0xDC00) << c.screenDepth;
        // An index from the middle range must be written as black; colors is a local array that
        // the call has to fill completely.
        EXPECT_EQ(colors[128].getRed(), 0) << c.screenDepth;
    }
}

TEST_F(OMCanvasTest, ClearFillsUnlessTheColourIsTheMarker)
{
    OMMemCanvas canvas(3, 2, 8);
    canvas.clear(OMColor(7));
    EXPECT_EQ(picture(canvas), (Picture{"777", "777"}));
    // Index -2 is the marker for no painting. The clear still stores it as the background colour,
    // but leaves the pixels as they were.
    OMColor marker(-2);
    canvas.clear(marker);
    EXPECT_EQ(canvas.getBackgroundColor().getIndex(), -2);
    EXPECT_EQ(picture(canvas), (Picture{"777", "777"}));
    // A clip region limits it.
    canvas.setClipRegion(OMRegion(OMRect(0, 0, 1, 2)));
    // The rectangle's right edge is exclusive, so the clip from 0 to 1 covers column 0 alone and
    // the other two columns keep their 7.
    canvas.clear(OMColor(3));
    EXPECT_EQ(picture(canvas), (Picture{"377", "377"}));
}

TEST_F(OMCanvasTest, BltClipsToBothCanvases)
{
    struct Case {
        const char* name;
        int sx, sy, w, h, dx, dy;
        Picture expect;
    };
    // What is cut off on one side moves the other side along. A 3 by 3 block from (-1, -1) to (0,
    // 0) loses its first row and column, so the remaining 2 by 2 pixels land at (1, 1). A
    // destination of (-2, -1) skips two source columns and one row instead, which puts 7 in the
    // corner.
    const Case cases[] = {
        {"inside", 1, 0, 2, 2, 1, 1, {"......", ".23...", ".67...", "......"}},
        {"source partly left and above", -1, -1, 3, 3, 0, 0, {"......", ".12...", ".56...", "......"}},
        {"source partly right and below", 2, 1, 4, 4, 3, 2, {"......", "......", "...78.", "...bc."}},
        {"destination partly outside", 0, 0, 4, 4, 4, 2, {"......", "......", "....12", "....56"}},
        {"destination left and above", 0, 0, 4, 3, -2, -1, {"78....", "bc....", "......", "......"}},
        {"source fully outside", 4, 0, 4, 3, 0, 0, blank(6, 4)},
        {"destination fully outside", 0, 0, 4, 3, 0, 4, blank(6, 4)},
        {"no width", 0, 0, 0, 3, 0, 0, blank(6, 4)},
    };
    OMMemCanvas* source = canvas8({"1234", "5678", "9abc"});
    // Larger than the canvas on every side, so it cuts nothing and serves just to choose the other
    // way of copying.
    const OMRegion everything(OMRect(-10, -10, 20, 20));
    for (const Case& c : cases) {
        // Without a region the rows are copied directly; with one the
        // system transfer runs: both give the same picture.
        for (const OMRegion* clip : {static_cast<const OMRegion*>(nullptr), &everything}) {
            OMMemCanvas* dest = canvas8(blank(6, 4));
            dest->blt(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy, host::SRCCOPY, clip);
            EXPECT_EQ(picture(*dest), c.expect) << c.name << (clip ? " with a region" : "");
            delete dest;
        }
    }
    delete source;
}

TEST_F(OMCanvasTest, BltWithinOneCanvasMovesTheOldPixels)
{
    OMMemCanvas* canvas = canvas8({"1234.", "5678.", "9abc.", "....."});
    // Source and destination overlap with the target further down. Copying the rows from the top
    // would read row 1 after it had been overwritten and turn row 2 into 9512. instead of 9567.
    canvas->blt(canvas, 0, 0, 3, 3, 1, 1, host::SRCCOPY, nullptr);
    EXPECT_EQ(picture(*canvas), (Picture{"1234.", "5123.", "9567.", ".9ab."}));
    // The same overlap in the other direction, where copying from the bottom up would read rows
    // that have already changed. Both orders are needed, depending on the move.
    canvas->blt(canvas, 1, 1, 3, 3, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(picture(*canvas), (Picture{"1234.", "5673.", "9ab7.", ".9ab."}));
    delete canvas;
}

TEST_F(OMCanvasTest, BltClipsToTheRegionAndTheCanvasClip)
{
    OMMemCanvas* source = canvas8({"1111", "2222", "3333"});
    struct Case {
        const char* name;
        std::optional<OMRect> given;
        std::optional<OMRect> canvasClip;
        Picture expect;
    };
    // With both limits set, the columns 1 to 2 of rows 0 to 1 meet the rows 1 to 2, which leaves
    // two pixels in row 1. When the two have nothing in common nothing may be drawn; an empty
    // result must not be taken for having no clip.
    const Case cases[] = {
        {"given region", OMRect(1, 0, 3, 2), std::nullopt, {".11.", ".22.", "...."}},
        {"canvas clip", std::nullopt, OMRect(0, 1, 4, 3), {"....", "2222", "3333"}},
        {"both: their intersection", OMRect(1, 0, 3, 2), OMRect(0, 1, 4, 3), {"....", ".22.", "...."}},
        {"both, nothing in common", OMRect(0, 0, 2, 1), OMRect(2, 2, 4, 3), blank(4, 3)},
    };
    for (const Case& c : cases) {
        OMMemCanvas* dest = canvas8(blank(4, 3));
        if (c.canvasClip)
            dest->setClipRegion(OMRegion(*c.canvasClip));
        const OMRegion given = c.given ? OMRegion(*c.given) : OMRegion();
        dest->blt(source, 0, 0, 4, 3, 0, 0, host::SRCCOPY, c.given ? &given : nullptr);
        EXPECT_EQ(picture(*dest), c.expect) << c.name;
        // The canvas's own clip must be as it was before the call: a region given for one transfer
        // may neither replace it nor stay behind.
        EXPECT_EQ(dest->getClipRegion().isSet(), c.canvasClip.has_value()) << c.name;
        delete dest;
    }
    delete source;
}

TEST_F(OMCanvasTest, BltAppliesTheRasterOperationBetweenMemoryCanvases)
{
    struct Case {
        uint32_t mode;
        Picture expect;
    };
    // The operations work on the palette indices, not on colours. With source 3 and 5 over 6, AND
    // gives 2 and 4, OR gives 7 and 7, and exclusive OR gives 5 and 3.
    const Case cases[] = {
        {host::SRCCOPY, {"35"}},
        {host::SRCAND, {"24"}},
        {host::SRCPAINT, {"77"}},
        {host::SRCINVERT, {"53"}},
    };
    OMMemCanvas* source = canvas8({"35"});
    for (const Case& c : cases) {
        OMMemCanvas* dest = canvas8({"66"});
        dest->blt(source, 0, 0, 2, 1, 0, 0, c.mode, nullptr);
        EXPECT_EQ(picture(*dest), c.expect) << std::hex << c.mode;
        delete dest;
    }
    delete source;
}

TEST_F(OMCanvasTest, BltRefusesDeepSourcesOnEightBitCanvases)
{
    OMMemCanvas deep(2, 2, 16);
    // Black would show up against the 4s if anything were transferred. The call doesn't convert
    // colours back to indices; it leaves the destination untouched.
    deep.clear(OMColor(0, 0, 0));
    OMMemCanvas* dest = canvas8({"44", "44"});
    dest->blt(&deep, 0, 0, 2, 2, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(picture(*dest), (Picture{"44", "44"}));
    delete dest;
}

TEST_F(OMCanvasTest, BltToDeeperCanvasesConvertsThroughThePalette)
{
    OMMemCanvas* source = canvas8({"9."});
    // Index 249, the palette's red, is set directly, next to index 9 from the picture.
    source->getPixels().setPixel(1, 0, 249);
    struct Case {
        int depth;
        uint32_t light, red;
    };
    // Entry 9 is 0xA4, 0xC8, 0xF0. On 16 bits each channel keeps its top five bits: 164, 200 and
    // 240 divided by 8 give 20, 25 and 30.
    const Case cases[] = {
        {16, (20u << 10) | (25u << 5) | 30u, 0x7C00},
        {24, 0xA4C8F0, 0xFF0000},
        {32, 0xA4C8F0, 0xFF0000},
    };
    for (const Case& c : cases) {
        OMMemCanvas dest(2, 1, c.depth);
        dest.blt(source, 0, 0, 2, 1, 0, 0, host::SRCCOPY, nullptr);
        EXPECT_EQ(dest.getPixels().pixel(0, 0), c.light) << c.depth;
        EXPECT_EQ(dest.getPixels().pixel(1, 0), c.red) << c.depth;
    }
    delete source;
}

TEST_F(OMCanvasTest, TransparentColoursHaveAPixelValueOnEveryDepth)
{
    struct Case {
        int depth;
        OMColor color;
        int32_t pixel;
    };
    // On 8 bits a colour given by channels becomes the nearest palette index, so a blue of 0xF000
    // finds the blue entry 252. Black gives 0 although the default palette holds black at other
    // indices as well. Deeper canvases go the other way and turn index 249 into its colour. The
    // marker -2 gives -1, which is no key at all.
    const Case cases[] = {
        {8, OMColor(252), 252},
        {8, OMColor(0, 0, 0), 0},
        {8, OMColor(0xFF00, 0xFF00, 0xFF00), 255},
        {8, OMColor(0, 0, 0xF000), 252},
        {16, OMColor(0, 0, 0xFF00), 0x001F},
        {16, OMColor(249), 0x7C00},
        {24, OMColor(0x1200, 0x3400, 0x5600), 0x123456},
        {32, OMColor(0, 0, 0), 0},
        {32, OMColor(0xFFFF, 0, 0xFFFF), 0xFF00FF},
        {8, OMColor(-2), -1},
        {32, OMColor(-2), -1},
    };
    for (const Case& c : cases) {
        OMMemCanvas canvas(1, 1, c.depth);
        canvas.setTransparentColor(c.color);
        EXPECT_EQ(canvas.getTransparentPixel(), c.pixel) << c.depth << " " << c.color.getIndex();
        EXPECT_EQ(canvas.getTransparentColor().getIndex(), c.color.getIndex());
    }
}

TEST_F(OMCanvasTest, KeyedBltLeavesOutTheSourcesTransparentColour)
{
    for (int depth : {8, 16, 24, 32}) {
        // Source: transparent black with one red pixel; destination green.
        OMMemCanvas source(3, 1, depth);
        source.clear(OMColor(0, 0, 0));
        source.setTransparentColor(OMColor(0, 0, 0));
        // With the frame off, the rectangle is one pixel of the fill colour, index 249, at column
        // 1. Its neighbours keep the black that was made the key.
        source.setFillColor(OMColor(249));
        source.setFramed(0);
        source.drawRect(OMRect(1, 0, 2, 1));
        OMMemCanvas keyed(3, 1, depth);
        keyed.clear(OMColor(250));
        OMMemCanvas plain(3, 1, depth);
        plain.clear(OMColor(250));
        // This mode copies like SRCCOPY but leaves out pixels equal to the source's transparent
        // colour. The plain copy beside it proves that the key takes effect through the mode, not
        // merely by being set on the source.
        keyed.blt(&source, 0, 0, 3, 1, 0, 0, 0x80CC0020u, nullptr);
        plain.blt(&source, 0, 0, 3, 1, 0, 0, host::SRCCOPY, nullptr);

        // Asking the buffer for the value of pure green and red lets the same checks serve palette
        // indices and all the packed formats.
        const uint32_t green = keyed.getPixels().pixelValue(0, 255, 0);
        const uint32_t red = keyed.getPixels().pixelValue(255, 0, 0);
        EXPECT_EQ(keyed.getPixels().pixel(0, 0), green) << depth;
        EXPECT_EQ(keyed.getPixels().pixel(1, 0), red) << depth;
        EXPECT_EQ(keyed.getPixels().pixel(2, 0), green) << depth;
        EXPECT_EQ(plain.getPixels().pixel(0, 0), 0u) << depth;
        EXPECT_EQ(plain.getPixels().pixel(1, 0), red) << depth;
    }
    // A source without a transparent colour is copied whole.
    OMMemCanvas* source = canvas8({".1"});
    // No key is set on this source, so its index 0 is copied over the 2 like any other pixel.
    OMMemCanvas* dest = canvas8({"22"});
    dest->blt(source, 0, 0, 2, 1, 0, 0, 0x80CC0020u, nullptr);
    EXPECT_EQ(picture(*dest), (Picture{".1"}));
    delete dest;
    delete source;
}

TEST_F(OMCanvasTest, MemoryCanvasesAnswerTheirChannelMasks)
{
    struct Case {
        int depth;
        uint32_t red, green, blue;
    };
    // An 8-bit pixel is an index and has no channel bits, hence three zeros. On 16 bits each
    // channel has five bits and the top bit is unused.
    const Case cases[] = {
        {8, 0, 0, 0},
        {16, 0x7C00, 0x03E0, 0x001F},
        {24, 0xFF0000, 0xFF00, 0xFF},
        {32, 0xFF0000, 0xFF00, 0xFF},
    };
    for (const Case& c : cases) {
        OMMemCanvas canvas(1, 1, c.depth);
        // Starting from 1 shows that the zeros of the 8-bit case are really written by the call.
        uint32_t r = 1, g = 1, b = 1;
        canvas.getPixelMasks(r, g, b);
        EXPECT_EQ(r, c.red) << c.depth;
        EXPECT_EQ(g, c.green) << c.depth;
        EXPECT_EQ(b, c.blue) << c.depth;
    }
}

TEST_F(OMCanvasTest, LinesIncludeTheirEndPoint)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        Picture expect;
    };
    // Both ends belong to the line, whichever way it runs, so a line from a point to itself is one
    // pixel and not nothing.
    const Case cases[] = {
        {"one pixel", 0, 0, 0, 0, {"1....", ".....", "....."}},
        {"horizontal", 1, 1, 3, 1, {".....", ".111.", "....."}},
        {"vertical", 4, 0, 4, 2, {"....1", "....1", "....1"}},
        {"diagonal", 0, 0, 2, 2, {"1....", ".1...", "..1.."}},
        {"backwards", 3, 2, 1, 2, {".....", ".....", ".111."}},
    };
    for (const Case& c : cases) {
        OMMemCanvas* canvas = canvas8(blank(5, 3));
        canvas->setFrameColor(OMColor(1));
        // A different fill colour shows that lines take the frame colour.
        canvas->setFillColor(OMColor(2));
        canvas->drawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(picture(*canvas), c.expect) << c.name;
        delete canvas;
    }
}

TEST_F(OMCanvasTest, RectanglesAreFilledAndFramedByTheSwitches)
{
    struct Case {
        const char* name;
        bool filled, framed;
        Picture expect;
    };
    // The rectangle (1, 1, 5, 4) covers columns 1 to 4 and rows 1 to 3, as its right and bottom
    // edges are exclusive. The frame lies inside that area. Without a frame the fill must reach
    // the outermost pixels too, or the shape would shrink by one on each side.
    const Case cases[] = {
        {"filled and framed", true, true, {"......", ".1111.", ".1221.", ".1111.", "......"}},
        {"filled only: the fill colour's pen", true, false, {"......", ".2222.", ".2222.", ".2222.", "......"}},
        {"framed only", false, true, {"......", ".1111.", ".1..1.", ".1111.", "......"}},
        {"neither", false, false, blank(6, 5)},
    };
    for (const Case& c : cases) {
        OMMemCanvas* canvas = canvas8(blank(6, 5));
        canvas->setFrameColor(OMColor(1));
        canvas->setFillColor(OMColor(2));
        canvas->setFilled(c.filled);
        canvas->setFramed(c.framed);
        canvas->drawRect(OMRect(1, 1, 5, 4));
        EXPECT_EQ(picture(*canvas), c.expect) << c.name;
        delete canvas;
    }
}

TEST_F(OMCanvasTest, RegionsAreFilledAndFramed)
{
    OMMemCanvas* canvas = canvas8(blank(6, 5));
    canvas->setFrameColor(OMColor(1));
    canvas->setFillColor(OMColor(2));
    canvas->drawRegion(OMRegion(OMRect(0, 0, 5, 4)));
    EXPECT_EQ(picture(*canvas), (Picture{"11111.", "12221.", "12221.", "11111.", "......"}));
    canvas->setFramed(0);
    canvas->setFillColor(OMColor(3));
    // Reaches beyond the canvas and is cut at its edges, leaving columns 3 to 5 of rows 2 to 4.
    // The unset region drawn next must change nothing.
    canvas->drawRegion(OMRegion(OMRect(3, 2, 9, 9)));
    canvas->drawRegion(OMRegion());
    EXPECT_EQ(picture(*canvas), (Picture{"11111.", "12221.", "122333", "111333", "...333"}));
    delete canvas;
}

TEST_F(OMCanvasTest, ColoursOfOtherIndicesDrawNothing)
{
    OMMemCanvas* canvas = canvas8(blank(3, 2));
    // The marker -2 switches off fill and frame even though both switches are still on, and it
    // does the same for lines.
    canvas->setFillColor(OMColor(-2));
    canvas->setFrameColor(OMColor(-2));
    canvas->drawRect(OMRect(0, 0, 3, 2));
    canvas->drawLine(0, 0, 2, 0);
    EXPECT_EQ(picture(*canvas), blank(3, 2));
    delete canvas;
}

TEST_F(OMCanvasTest, DeepCanvasesDrawPaletteIndicesInTheirColours)
{
    OMMemCanvas canvas(2, 1, 16);
    canvas.setFillColor(OMColor(252));
    canvas.setFramed(0);
    canvas.drawRect(OMRect(0, 0, 1, 1));
    EXPECT_EQ(canvas.getPixels().pixel(0, 0), 0x001Fu);
    // The neighbour keeps the white that a new canvas is cleared with.
    EXPECT_EQ(canvas.getPixels().pixel(1, 0), 0x7FFFu);
}

TEST_F(OMCanvasTest, BitmapsAreDrawnWholeOrThroughTheirMask)
{
    host::PixelBuffer pixels(3, 2, 8);
    // This one-pixel canvas just lends its default colour table, so that the bitmap's indices mean
    // the same colours as those of the canvases drawn on.
    OMMemCanvas palette(1, 1, 8);
    pixels.setColorTable(0, 256, palette.getPixels().colorTable());
    drawtest::paint(pixels, {"1.2", "3.."});
    // The dots were painted as index 0 and are changed to 252, the key given to the bitmap. That
    // makes them visible when the bitmap is drawn whole, as black they would look like the blank
    // canvas.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            if (pixels.pixel(x, y) == 0)
                pixels.setPixel(x, y, 252);
    TestBitmap bitmap(pixels, 252);

    OMMemCanvas* opaque = canvas8(blank(5, 3));
    // Transparent drawing is off by default, so the key pixels are copied like the others and no
    // mask is asked for. In the picture 252 appears as a question mark, which is why its value is
    // checked separately.
    opaque->draw(&bitmap, 1, 1);
    const Picture drawn = picture(*opaque);
    EXPECT_EQ(drawn[1], ".1?2.");
    EXPECT_EQ(opaque->getPixels().pixel(2, 1), 252u);
    EXPECT_EQ(bitmap.masksMade, 0);
    delete opaque;

    OMMemCanvas* masked = canvas8({"44444", "44444", "44444"});
    masked->setTransparent(1);
    masked->draw(&bitmap, 1, 1);
    // At row -1 the bitmap's upper row is cut off and its lower one lands on row 0, putting the 3
    // in column 2. Two draws and one mask made show that the mask is kept for later use.
    masked->draw(&bitmap, 2, -1);
    EXPECT_EQ(picture(*masked), (Picture{"44344", "41424", "43444"}));
    EXPECT_EQ(bitmap.masksMade, 1);

    // A clip region cuts it.
    masked->clear(OMColor(4));
    // Set after the clear, which it would otherwise limit. Only columns 0 and 1 may change, so the
    // 2 due in column 3 is missing from the result.
    masked->setClipRegion(OMRegion(OMRect(0, 0, 2, 3)));
    masked->draw(&bitmap, 1, 1);
    EXPECT_EQ(picture(*masked), (Picture{"44444", "41444", "43444"}));
    delete masked;

    // Deep bitmaps are refused on 8-bit canvases.
    TestBitmap deep(host::PixelBuffer(2, 2, 16), 0x1F);
    OMMemCanvas* canvas = canvas8({"44", "44"});
    // Neither a 16-bit bitmap nor a null one may alter an 8-bit canvas; both calls simply return.
    canvas->draw(&deep, 0, 0);
    canvas->draw(nullptr, 0, 0);
    EXPECT_EQ(picture(*canvas), (Picture{"44", "44"}));
    delete canvas;
}

TEST_F(OMCanvasTest, DeepCanvasesDrawBitmapsThroughTheirMasks)
{
    host::PixelBuffer pixels(2, 1, 24);
    pixels.setPixel(0, 0, 0x0000FF);  // pure blue: transparent
    pixels.setPixel(1, 0, 0x123456);
    TestBitmap bitmap(pixels, 0x0000FF);
    for (int depth : {16, 24, 32}) {
        OMMemCanvas canvas(2, 1, depth);
        // Green is neither the key nor the drawn colour, so a key pixel that got through would be
        // seen.
        canvas.clear(OMColor(0, 0xFF00, 0));
        canvas.setTransparent(1);
        canvas.draw(&bitmap, 0, 0);
        EXPECT_EQ(canvas.getPixels().pixel(0, 0), canvas.getPixels().pixelValue(0, 255, 0)) << depth;
        // On 16 bits the low three bits of each channel are lost, so the expected value is worked
        // out by the buffer itself for its own depth.
        EXPECT_EQ(canvas.getPixels().pixel(1, 0), canvas.getPixels().pixelValue(0x12, 0x34, 0x56)) << depth;
    }
}

TEST_F(OMCanvasTest, GlyphBitsTakeTheTextColour)
{
    host::PixelBuffer strike(8, 2, 1);
    const host::RgbQuad table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    strike.setColorTable(0, 2, table);
    drawtest::paint(strike, {"..1.1...", ".1.1...."});

    OMMemCanvas* canvas = canvas8({"5555", "5555", "5555"});
    canvas->setTextColor(OMColor(7));
    ASSERT_TRUE(canvas->beginDraw());
    // Takes 4 by 2 bits from column 1 of the strike and puts them at (0, 1). The upper bits read
    // 0101 and give 5757, the lower ones 1010 and give 7575. Clear bits leave the background
    // alone. The glyph calls stand between beginDraw and endDraw.
    canvas->drawGlyphBits(strike, 1, 0, 4, 2, 0, 1);
    canvas->drawGlyphBits(strike, 0, 0, 0, 2, 0, 0);  // zero width
    canvas->endDraw();
    EXPECT_EQ(picture(*canvas), (Picture{"5555", "5757", "7575"}));

    canvas->setClipRegion(OMRegion(OMRect(0, 0, 4, 1)));
    canvas->setTextColor(OMColor(-2));
    ASSERT_TRUE(canvas->beginDraw());
    // Row 0 lies inside the clip and would become 5757 with a real colour, so it is the marker -2
    // that keeps it unchanged.
    canvas->drawGlyphBits(strike, 1, 0, 4, 2, 0, 0);
    canvas->endDraw();
    EXPECT_EQ(picture(*canvas), (Picture{"5555", "5757", "7575"}));
    delete canvas;

    OMMemCanvas deep(3, 1, 32);
    deep.setTextColor(OMColor(0x1200, 0x3400, 0x5600));
    ASSERT_TRUE(deep.beginDraw());
    // From column 2 the bits read 101, so the middle pixel keeps the canvas's white.
    deep.drawGlyphBits(strike, 2, 0, 3, 1, 0, 0);
    deep.endDraw();
    EXPECT_EQ(deep.getPixels().pixel(0, 0), 0x123456u);
    EXPECT_EQ(deep.getPixels().pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(deep.getPixels().pixel(2, 0), 0x123456u);
}

TEST_F(OMCanvasTest, WindowCanvasesDrawIntoTheirSurface)
{
    // Must come before the canvas, whose depth follows the screen.
    ScreenDepth screen(8);
    omtest::SurfaceCanvas canvas;
    EXPECT_STREQ(canvas.className(), "OMWndCanvas");
    EXPECT_EQ(canvas.getDepth(), host::screenFormat().bitsPerPixel);
    EXPECT_EQ(canvas.getWidth(), 0);
    // Without a surface there is nothing to draw on: the size is 0 and beginDraw reports failure,
    // so no endDraw follows.
    EXPECT_FALSE(canvas.beginDraw());

    host::Surface surface(4, 2, 8);
    // Throws away the changes recorded so far, so that the check after the transfer sees that
    // transfer's area alone.
    surface.takeChanges();
    canvas.setSurface(&surface);
    EXPECT_EQ(canvas.getWidth(), 4);
    EXPECT_EQ(canvas.getHeight(), 2);

    OMMemCanvas* source = canvas8({"1234", "5678"});
    OMColor colors[256];
    source->getPalette(colors);
    // Both canvases get the same changed palette, so the indices copied below mean the same
    // colours on either side. Entry 100 is a grey that the default palette doesn't have.
    colors[100] = OMColor(0x6400, 0x6400, 0x6400);
    source->setPalette(colors);
    canvas.setPalette(colors);
    EXPECT_EQ(surface.pixels().colorTable()[100].red, 100);

    canvas.blt(source, 1, 0, 3, 2, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(drawtest::picture(surface.pixels()), (Picture{"234.", "678."}));
    // Taking the changes also empties the record, which the check further down relies on.
    EXPECT_TRUE(surface.takeChanges().containsRect({0, 0, 4, 2}));

    // The window canvas is a source too.
    OMMemCanvas* back = canvas8(blank(4, 2));
    back->blt(&canvas, 0, 0, 4, 2, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(picture(*back), (Picture{"234.", "678."}));
    // Reading from the window canvas must not mark the surface as changed, or it would be shown
    // again for nothing.
    EXPECT_TRUE(surface.takeChanges().isEmpty());

    uint32_t r = 1, g = 1, b = 1;
    canvas.getPixelMasks(r, g, b);
    // The combined value is 0 only if all three masks were set to 0, as they should be for a
    // palette surface.
    EXPECT_EQ(r | g | b, 0u);

    // While minimized the canvas still has its surface, but a clear and a transfer must both leave
    // it alone. The same clear takes effect once the flag is off.
    canvas.setMinimized(true);
    canvas.clear(OMColor(9));
    canvas.blt(source, 0, 0, 4, 2, 0, 0, host::SRCCOPY, nullptr);
    EXPECT_EQ(drawtest::picture(surface.pixels()), (Picture{"234.", "678."}));
    canvas.setMinimized(false);
    canvas.clear(OMColor(9));
    EXPECT_EQ(drawtest::picture(surface.pixels()), (Picture{"9999", "9999"}));

    canvas.releasePalette();
    // Releasing the palette puts the default black back into entry 100 of the surface's own colour
    // table.
    EXPECT_EQ(surface.pixels().colorTable()[100].red, 0);
    delete back;
    delete source;
}

TEST_F(OMCanvasTest, WindowCanvasesTakeTheScreensDepth)
{
    ScreenDepth screen(16);
    omtest::SurfaceCanvas canvas;
    EXPECT_EQ(canvas.getDepth(), 16);
    host::Surface surface(2, 1, 16);
    canvas.setSurface(&surface);
    OMMemCanvas* source = canvas8({"9."});
    canvas.blt(source, 0, 0, 2, 1, 0, 0, host::SRCCOPY, nullptr);
    // The same conversion as between memory canvases: entry 9 becomes 20, 25 and 30 in the three
    // channels of five bits, and index 0 becomes black.
    EXPECT_EQ(surface.pixels().pixel(0, 0), (20u << 10) | (25u << 5) | 30u);
    EXPECT_EQ(surface.pixels().pixel(1, 0), 0u);
    delete source;
}
