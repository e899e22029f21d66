// The cursor over the SDL window: the system's shapes, scaling, and the
// engine's cursor and visibility on the native pointer.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/ui/cursor.h"
#include "host/ui/sdl/sdl_cursor.h"
#include "tests/host/le_bytes.h"
#include "tests/host/sdl_xvfb.h"

namespace {

// A 16 x 16 two-colour CURSOR resource: white in the left half of the top
// rows, clear below; hot spot (3, 5).
std::vector<uint8_t> cursorResource()
{
    std::vector<uint8_t> data;
    lebytes::append16(data, 3);
    lebytes::append16(data, 5);
    lebytes::append32(data, 40);
    lebytes::append32(data, 16);
    lebytes::append32(data, 32);
    lebytes::append16(data, 1);
    lebytes::append16(data, 1);
    for (int i = 0; i < 6; ++i)
        lebytes::append32(data, 0);
    lebytes::append32(data, 0x000000);
    lebytes::append32(data, 0xFFFFFF);
    // Rows bottom-up: colour bits, then the mask.
    for (int y = 15; y >= 0; --y)
        lebytes::append32(data, y < 8 ? 0xFF : 0);
    for (int y = 15; y >= 0; --y)
        lebytes::append32(data, y < 8 ? 0 : 0xFFFFFFFFu);
    return data;
}

TEST(SdlCursorTest, SystemShapesAreDrawnWithTheirHotSpotsInside)
{
    for (int id : {host::IDC_ARROW, host::IDC_WAIT, host::IDC_IBEAM, host::IDC_CROSS}) {
        SCOPED_TRACE(id);
        const host::CursorImage& image = host::systemCursorImage(id);
        ASSERT_GT(image.width, 0);
        ASSERT_EQ(image.argb.size(), size_t(image.width) * size_t(image.height));
        EXPECT_LT(image.hotX, image.width);
        EXPECT_LT(image.hotY, image.height);
        // Black and white only, so that it shows on any picture.
        bool black = false, white = false;
        for (uint32_t p : image.argb) {
            EXPECT_TRUE(p == 0 || p == 0xFF000000u || p == 0xFFFFFFFFu);
            black = black || p == 0xFF000000u;
            white = white || p == 0xFFFFFFFFu;
        }
        EXPECT_TRUE(black && white);
    }
    // Unknown ids are the arrow; the arrow's tip is its hot spot.
    EXPECT_TRUE(host::sameCursorImage(host::systemCursorImage(0), host::systemCursorImage(host::IDC_ARROW)));
    const host::CursorImage& arrow = host::systemCursorImage(host::IDC_ARROW);
    EXPECT_EQ(arrow.argb[size_t(arrow.hotY) * size_t(arrow.width) + size_t(arrow.hotX)], 0xFF000000u);
}

TEST(SdlCursorTest, ScalingMakesSquaresAndMovesTheHotSpot)
{
    host::CursorImage image;
    image.width = 2;
    image.height = 2;
    image.hotX = 1;
    image.hotY = 1;
    image.argb = {1, 2, 3, 4};
    const host::CursorImage same = host::scaleCursorImage(image, 1);
    EXPECT_TRUE(host::sameCursorImage(same, image));
    const host::CursorImage triple = host::scaleCursorImage(image, 3);
    EXPECT_EQ(triple.width, 6);
    EXPECT_EQ(triple.height, 6);
    EXPECT_EQ(triple.hotX, 3);
    EXPECT_EQ(triple.hotY, 3);
    const std::vector<uint32_t> expected = {
        1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2,
        3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4,
    };
    EXPECT_EQ(triple.argb, expected);
}

class SdlCursorWindowTest : public sdltest::SdlWindowTest {
protected:
    SdlCursorWindowTest()
    {
        options().windowWidth = 1280;
        options().windowHeight = 960;
        options().fullScreenAsWindow = true;
    }
};

TEST_F(SdlCursorWindowTest, EnginesCursorShowsScaledAndHidesByTheCounter)
{
    host::WindowClass c;
    c.procedure = host::defWindowProc;
    c.name = "sdlcursor";
    ASSERT_TRUE(host::registerClass(c));
    host::createWindow("sdlcursor", "", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    settle();
    ASSERT_EQ(display().viewport().scale, 2);

    const std::vector<uint8_t> resource = cursorResource();
    const host::HCURSOR own = host::createCursorFromResource(resource.data(), resource.size());
    ASSERT_NE(own, nullptr);
    struct Row {
        host::HCURSOR cursor;
        const host::CursorImage& picture;
    };
    const Row rows[] = {
        {host::loadSystemCursor(host::IDC_WAIT), host::systemCursorImage(host::IDC_WAIT)},
        {own, host::cursorImage(own)},
        {host::loadSystemCursor(host::IDC_ARROW), host::systemCursorImage(host::IDC_ARROW)},
    };
    for (const Row& row : rows) {
        host::setCursor(row.cursor);
        sdltest::flushDisplay();
        EXPECT_TRUE(host::sameCursorImage(display().shownCursor(), host::scaleCursorImage(row.picture, 2)));
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
    EXPECT_EQ(display().shownCursor().hotX, 0);

    // Hidden while the counter is below 0; no cursor at all hides it too.
    // The display thread's SDL cursor once it has done what it was asked.
    auto shown = [] {
        sdltest::flushDisplay();
        return SDL_ShowCursor(SDL_QUERY);
    };
    host::showCursor(false);
    EXPECT_EQ(shown(), SDL_DISABLE);
    host::showCursor(false);
    host::showCursor(true);
    EXPECT_EQ(shown(), SDL_DISABLE);
    host::showCursor(true);
    EXPECT_EQ(shown(), SDL_ENABLE);
    host::setCursor(nullptr);
    EXPECT_EQ(shown(), SDL_DISABLE);
    host::destroyCursor(own);
}

} // namespace
