// Where the screen sits in the native window, and back from window pixels
// to screen points.
#include <gtest/gtest.h>

#include "host/ui/sdl/sdl_viewport.h"

namespace {

TEST(SdlViewportTest, ScreenTakesTheLargestWholeStepCentredInBars)
{
    struct Row {
        int32_t outputWidth, outputHeight;
        host::Viewport expected;
    };
    // The scale is the smaller of the two whole quotients: 1920 / 640 = 3 and 1080 / 480 = 2 give
    // 2, a picture of 1280 by 960 and bars of (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
    // One pixel short of double, 1279 by 959, falls back to 1, and the odd bar rounds down to 319.
    // A shrunk picture has scale 0.
    const Row rows[] = {
        {640, 480, {0, 0, 640, 480, 1}},
        {1280, 960, {0, 0, 1280, 960, 2}},
        {1920, 1080, {320, 60, 1280, 960, 2}},
        {1279, 959, {319, 239, 640, 480, 1}},
        {2560, 1440, {320, 0, 1920, 1440, 3}},
        {1400, 1000, {60, 20, 1280, 960, 2}},
        // Smaller than the screen: it shrinks, keeping its proportions.
        {320, 480, {0, 120, 320, 240, 0}},
        {640, 240, {160, 0, 320, 240, 0}},
        {0, 480, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.outputWidth << "x" << row.outputHeight);
        const host::Viewport v = host::fitScreen(row.outputWidth, row.outputHeight, 640, 480);
        EXPECT_EQ(v.x, row.expected.x);
        EXPECT_EQ(v.y, row.expected.y);
        EXPECT_EQ(v.width, row.expected.width);
        EXPECT_EQ(v.height, row.expected.height);
        EXPECT_EQ(v.scale, row.expected.scale);
    }
}

TEST(SdlViewportTest, WindowPixelsMapBackToScreenPointsAndBarsFallOutside)
{
    const host::Viewport twice = host::fitScreen(1920, 1080, 640, 480);  // at (320, 60)
    // The shrunk picture has scale 0, so mapping back has to go by the sizes: window 1 becomes 1 *
    // 640 / 320 = 2.
    const host::Viewport half = host::fitScreen(320, 240, 640, 480);
    struct Row {
        const host::Viewport* viewport;
        int32_t windowX, windowY;
        int32_t screenX, screenY;
    };
    // Division rounds down, not towards zero: 319 is one pixel left of the picture, and -1 / 2
    // must give -1, since 0 would put the bar inside the screen. Points are not clamped, so 1600
    // gives 640, one past the last column.
    const Row rows[] = {
        {&twice, 320, 60, 0, 0},
        {&twice, 321, 61, 0, 0},
        {&twice, 322, 62, 1, 1},
        {&twice, 1599, 1019, 639, 479},
        {&twice, 1600, 1020, 640, 480},
        {&twice, 319, 59, -1, -1},
        {&twice, 318, 58, -1, -1},
        {&twice, 317, 57, -2, -2},
        {&twice, 0, 0, -160, -30},
        {&half, 1, 1, 2, 2},
        {&half, 319, 239, 638, 478},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.windowX << "," << row.windowY);
        const host::POINT p = host::screenPointOf(*row.viewport, row.windowX, row.windowY, 640, 480);
        EXPECT_EQ(p.x, row.screenX);
        EXPECT_EQ(p.y, row.screenY);
    }
}

} // namespace
