// Rectangles, regions and lines with brushes and pens, and window surfaces.
#include "host/drawing/shapes.h"

#include <gtest/gtest.h>

#include "drawing_pictures.h"
#include "host/drawing/surface.h"

using drawtest::blank;
using drawtest::buffer8;
using drawtest::picture;
using drawtest::Picture;
using host::PixelBuffer;
using host::RegionRect;

namespace {

// These tests draw small shapes into blank buffers and compare the result with text pictures, in
// which a dot is a pixel left at the blank value and a digit is the palette index painted there.
// The shape tests give each drawing call its own fresh buffer, except the clipping test, which
// lays three calls over one buffer to show what each adds. The surface tests draw nothing: they
// read the colour table and the region of changes that a surface keeps between calls.
constexpr host::ColorRef kOne = host::PALETTEINDEX(1);
constexpr host::ColorRef kTwo = host::PALETTEINDEX(2);

} // namespace

TEST(DrawingShapes, FilledRectanglesLeaveOutTheRightAndBottomEdges)
{
    struct Case {
        const char* name;
        RegionRect rect;
        Picture expect;
    };
    // Right and bottom are exclusive, so {1, 1, 4, 3} paints columns 1 to 3 of rows 1 and 2. An
    // inverted rectangle paints nothing here, whereas drawRectangle puts swapped corners in order.
    const Case cases[] = {
        {"inside", {1, 1, 4, 3}, {"......", ".111..", ".111..", "......"}},
        {"past the edges", {-2, 2, 9, 9}, {"......", "......", "111111", "111111"}},
        {"no width", {2, 1, 2, 3}, blank(6, 4)},
        {"inverted", {4, 3, 1, 1}, blank(6, 4)},
    };
    for (const Case& c : cases) {
        PixelBuffer b = buffer8(blank(6, 4));
        host::fillRect(b, c.rect, kOne);
        EXPECT_EQ(picture(b), c.expect) << c.name;
    }
}

TEST(DrawingShapes, RectanglesCombinePenAndBrush)
{
    struct Case {
        const char* name;
        RegionRect rect;
        // An empty pen means no outline and an empty brush a hollow inside.
        std::optional<host::Pen> pen;
        std::optional<host::ColorRef> brush;
        Picture expect;
    };
    // With a pen, {1, 1, 6, 5} has its outline on columns 1 and 5 and rows 1 and 4; without one
    // the brush stops at column 4 and row 3. The 3 wide pen on {2, 2, 6, 5} spreads one pixel to
    // either side of columns 2 and 5 and rows 2 and 4, which leaves the brush no room.
    const Case cases[] = {
        {"pen and brush", {1, 1, 6, 5}, host::Pen{kOne, 1}, kTwo,
         {".......", ".11111.", ".12221.", ".12221.", ".11111.", "......."}},
        {"hollow", {1, 1, 6, 5}, host::Pen{kOne, 1}, std::nullopt,
         {".......", ".11111.", ".1...1.", ".1...1.", ".11111.", "......."}},
        {"no pen loses a column and a row", {1, 1, 6, 5}, std::nullopt, kTwo,
         {".......", ".2222..", ".2222..", ".2222..", ".......", "......."}},
        {"swapped corners", {6, 5, 1, 1}, host::Pen{kOne, 1}, std::nullopt,
         {".......", ".11111.", ".1...1.", ".1...1.", ".11111.", "......."}},
        {"wide pen centred on the edges", {2, 2, 6, 5}, host::Pen{kOne, 3}, kTwo,
         {".......", ".111111", ".111111", ".111111", ".111111", ".111111"}},
        {"one pixel", {3, 3, 4, 4}, host::Pen{kOne, 1}, kTwo,
         {".......", ".......", ".......", "...1...", ".......", "......."}},
    };
    for (const Case& c : cases) {
        PixelBuffer b = buffer8(blank(7, 6));
        host::drawRectangle(b, c.rect, c.pen, c.brush);
        EXPECT_EQ(picture(b), c.expect) << c.name;
    }
}

TEST(DrawingShapes, RegionsAreFilledAndFramedInside)
{
    host::Region shape(1, 1, 5, 5);
    const host::Region arm(5, 2, 7, 4);
    // The result replaces its own first operand, so combine must cope with that overlap.
    shape.combine(shape, &arm, host::CombineMode::Or);

    PixelBuffer filled = buffer8(blank(8, 6));
    host::fillRegion(filled, shape, kOne);
    EXPECT_EQ(picture(filled),
              (Picture{"........", ".1111...", ".111111.", ".111111.", ".1111...", "........"}));

    PixelBuffer framed = buffer8(blank(8, 6));
    // Column 5 is framed in rows 2 and 3 because its neighbour above or below lies outside the
    // region; the frame follows the shape, not its bounding box.
    host::frameRegion(framed, shape, kOne, 1, 1);
    EXPECT_EQ(picture(framed),
              (Picture{"........", ".1111...", ".1...11.", ".1...11.", ".1111...", "........"}));

    PixelBuffer thick = buffer8(blank(8, 6));
    // The frame's width comes before its height: 2 columns at the sides, 1 row at top and bottom.
    host::frameRegion(thick, host::Region(0, 0, 7, 6), kOne, 2, 1);
    EXPECT_EQ(picture(thick),
              (Picture{"1111111.", "11...11.", "11...11.", "11...11.", "11...11.", "1111111."}));
}

TEST(DrawingShapes, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        const char* name;
        std::vector<host::Point> points;
        Picture expect;
    };
    // The pixel left out is the last one in drawing order: from 4 to 1 the line paints columns 4,
    // 3 and 2. A zero length segment paints nothing, so a single pixel needs a further step to {3,
    // 2}.
    const Case cases[] = {
        {"horizontal", {{1, 1}, {4, 1}}, {"......", ".111..", "......", "......"}},
        {"leftwards", {{4, 2}, {1, 2}}, {"......", "......", "..111.", "......"}},
        {"vertical", {{0, 0}, {0, 3}}, {"1.....", "1.....", "1.....", "......"}},
        {"diagonal", {{0, 0}, {3, 3}}, {"1.....", ".1....", "..1...", "......"}},
        {"zero length", {{2, 2}, {2, 2}}, blank(6, 4)},
        {"one pixel as a line and its step", {{2, 2}, {2, 2}, {3, 2}}, {"......", "......", "..1...", "......"}},
        {"clipped by the buffer", {{-2, 3}, {9, 3}}, {"......", "......", "......", "111111"}},
    };
    for (const Case& c : cases) {
        PixelBuffer b = buffer8(blank(6, 4));
        host::polyline(b, c.points.data(), int(c.points.size()), host::Pen{kOne, 1});
        EXPECT_EQ(picture(b), c.expect) << c.name;
    }
}

TEST(DrawingShapes, ClipRegionsAndInvalidColoursLimitDrawing)
{
    const host::Region clip(2, 0, 4, 4);
    PixelBuffer b = buffer8(blank(6, 4));
    host::fillRect(b, {0, 0, 6, 2}, kOne, &clip);
    const host::Point line[] = {{0, 2}, {6, 2}};
    host::polyline(b, line, 2, host::Pen{kTwo, 1}, &clip);
    // No clip is passed, so the empty row 3 is due to the invalid pen colour. The rectangle is one
    // row high and leaves the brush no inside to fill.
    host::drawRectangle(b, {0, 3, 6, 4}, host::Pen{host::CLR_INVALID, 1}, kTwo);
    EXPECT_EQ(picture(b), (Picture{"..11..", "..11..", "..22..", "......"}));
}

TEST(DrawingShapes, DeepBuffersTakeTheColourItself)
{
    PixelBuffer b(3, 1, 16);
    host::fillRect(b, {0, 0, 3, 1}, host::PALETTERGB(255, 0, 0));
    // Five bits for each colour: 255 becomes 31, and 31 shifted left by 10 is 0x7C00.
    EXPECT_EQ(b.pixel(2, 0), 0x7C00u);
}

TEST(DrawingSurface, EightBitSurfacesShowTheSystemPalette)
{
    host::Surface surface(4, 3, 8);
    ASSERT_EQ(surface.pixels().colorCount(), 256);
    // RgbQuad starts with blue, so this is pure red.
    EXPECT_EQ(surface.pixels().colorTable()[249], (host::RgbQuad{0, 0, 255, 0}));
    EXPECT_EQ(surface.pixels().colorTable()[100], (host::RgbQuad{0, 0, 0, 0}));

    host::PaletteEntry realized[256];
    for (int i = 0; i < 256; ++i)
        realized[i] = host::PaletteEntry{uint8_t(i), 1, 2, host::PC_RESERVED};
    surface.realizePalette(realized);
    // Entry 100 was given as red 100, green 1, blue 2; the table holds it blue first and without
    // the flag.
    EXPECT_EQ(surface.pixels().colorTable()[100], (host::RgbQuad{2, 1, 100, 0}));
    // A system colour keeps its place although the realized palette offered another.
    EXPECT_EQ(surface.pixels().colorTable()[5], (host::RgbQuad{128, 0, 128, 0}));
    surface.unrealizePalette();
    EXPECT_EQ(surface.pixels().colorTable()[100], (host::RgbQuad{0, 0, 0, 0}));

    host::Surface deep(4, 3, 32);
    deep.realizePalette(realized);
    // A 32 bit surface has no colour table, and realizing a palette must not give it one.
    EXPECT_EQ(deep.pixels().colorCount(), 0);
}

TEST(DrawingSurface, ChangesAreCollectedUntilTaken)
{
    host::Surface surface(10, 10, 8);
    // Drops whatever a new surface already counts as changed, so that only the two rectangles
    // below are collected.
    surface.takeChanges();
    surface.invalidate({2, 2, 4, 4});
    surface.invalidate({8, 8, 20, 20});
    const host::Region changes = surface.takeChanges();
    EXPECT_TRUE(changes.containsRect({2, 2, 4, 4}));
    EXPECT_TRUE(changes.containsRect({8, 8, 10, 10}));
    // The second rectangle was cut to the 10 by 10 surface.
    EXPECT_FALSE(changes.containsPoint(10, 10));
    // The point lies between the two rectangles, so they are kept apart and not merged into one
    // bounding box.
    EXPECT_FALSE(changes.containsPoint(5, 5));
    EXPECT_TRUE(surface.takeChanges().isEmpty());

    // Resizing keeps the system palette and marks the whole new area as changed.
    surface.resize(6, 5);
    EXPECT_EQ(surface.width(), 6);
    EXPECT_EQ(surface.pixels().colorTable()[255], (host::RgbQuad{255, 255, 255, 0}));
    EXPECT_TRUE(surface.takeChanges().containsRect({0, 0, 6, 5}));
}
