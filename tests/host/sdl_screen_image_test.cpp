// The composed screen as window pixels: through the colour table, and only
// the rows that changed.
#include <gtest/gtest.h>

#include "host/drawing/pixels.h"
#include "host/ui/sdl/sdl_screen_image.h"

namespace {

// Each of the 48 pixels holds its own index, y * 8 + x, and each index has its own colour: index i
// gives blue i, green 255 - i and red i / 2. A pixel read from the wrong place or through the
// wrong table entry therefore shows.
host::PixelBuffer paletteScreen()
{
    host::PixelBuffer screen(8, 6, 8);
    host::RgbQuad table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = host::RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    screen.setColorTable(0, 256, table);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            screen.setPixel(x, y, uint32_t(y * 8 + x));
    }
    return screen;
}

uint32_t argb(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

TEST(SdlScreenImageTest, PixelsGoThroughTheColourTable)
{
    host::SdlScreenImage image;
    const host::SdlScreenImage::Rows rows = image.update(paletteScreen());
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.end, 6);
    EXPECT_EQ(image.row(0)[0], argb(0, 255, 0));
    // Pixel (3, 2) holds index 2 * 8 + 3 = 19, so red 9, green 236 and blue 19.
    EXPECT_EQ(image.row(2)[3], argb(19 / 2, 255 - 19, 19));
}

TEST(SdlScreenImageTest, OnlyChangedRowsAreConvertedAndATableChangeRedoesAll)
{
    host::SdlScreenImage image;
    host::PixelBuffer screen = paletteScreen();
    image.update(screen);
    // Neither pixels nor table differ from the update before, so no row is left to convert.
    EXPECT_TRUE(image.update(screen).empty());

    screen.setPixel(1, 2, 200);
    screen.setPixel(7, 4, 201);
    // Rows 2 and 4 changed, and the answer is a single span with an exclusive end, so the
    // untouched row 3 lies inside [2, 5).
    host::SdlScreenImage::Rows rows = image.update(screen);
    EXPECT_EQ(rows.first, 2);
    EXPECT_EQ(rows.end, 5);
    EXPECT_EQ(image.row(4)[7], argb(100, 54, 201));

    const host::RgbQuad red{0, 0, 255, 0};
    // Index 200 is used by pixel (1, 2) alone, yet the whole screen is reported.
    screen.setColorTable(200, 1, &red);
    rows = image.update(screen);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.end, 6);
    EXPECT_EQ(image.row(2)[1], argb(255, 0, 0));
}

TEST(SdlScreenImageTest, DeepScreensKeepTheirColours)
{
    struct Row {
        int depth;
        uint32_t value;
        uint32_t expected;
    };
    // At depth 16 each colour has five bits: 0x7C00 is red 31, which must widen to the full 255.
    const Row rows[] = {
        {32, 0x123456, argb(0x12, 0x34, 0x56)},
        {24, 0xABCDEF, argb(0xAB, 0xCD, 0xEF)},
        {16, 0x7C00, argb(255, 0, 0)},
        {16, 0x001F, argb(0, 0, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        host::PixelBuffer screen(3, 2, row.depth);
        screen.setPixel(2, 1, row.value);
        host::SdlScreenImage image;
        image.update(screen);
        EXPECT_EQ(image.row(1)[2], row.expected);
        EXPECT_EQ(image.row(0)[0], argb(0, 0, 0));
    }
}

} // namespace
