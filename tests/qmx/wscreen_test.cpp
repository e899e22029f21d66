// The screen buffer shown in the window: the three buffer kinds on the
// window's surface, the black bands around the stage, the clip region the
// window's context keeps, and copies inside the buffer.
#include "shelltest.h"

#include "host/drawing/surface.h"
#include "host/ui/legacy_dc.h"

#include <cstring>

using namespace shelltest;

namespace {

constexpr int16_t kPalette = 500;
const Buffer kAllBuffers[] = {Buffer::WinGTopDown, Buffer::WinGBottomUp, Buffer::Dib};

// Picture values the tests draw with: clear of the static entries and of
// the slots 10 to 15 that the WinG palette fills from elsewhere.
uint8_t valueAt(int x, int y, int seed = 0)
{
    return uint8_t(16 + (x + 3 * y + seed) % 230);
}

// The palette's colours; 255 is black, as the pictures' black is.
Rgb stageColour(int i)
{
    return i == 255 ? Rgb{} : plainColour(i);
}

class ScreenTest : public ShellTest {
protected:
    // The screen with the plain palette set up.
    void openWithPalette(Buffer kind, int width = 640, int height = 480, int depth = 8)
    {
        openScreen(kind, width, height, depth);
        openData({{"QVGB", uint16_t(kPalette), "", qvgb(stageColour)}});
        SetupPalette(kPalette);
    }

    // Fills the working half with the pattern and the background half with
    // one value.
    static void fillBuffer(int seed, uint8_t background)
    {
        const VSCREENROWS rows = LockVScreen();
        ASSERT_NE(rows.row0, nullptr);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                rows.row(y)[x] = y < kBackgroundTop ? valueAt(x, y, seed) : background;
        UnlockVScreen();
    }

    // The screen point of a stage point.
    static host::POINT onScreen(int x, int y)
    {
        const host::POINT client = host::clientToScreen(gWnd, host::POINT{x + gXOffset, y + gYOffset});
        return client;
    }

    // Whether the stage rectangle shows the pattern of the seed on screen
    // (every step-th pixel), and the first pixel that does not.
    static testing::AssertionResult showsPattern(const host::PixelBuffer& screen, const host::RECT& stage, int seed,
                                                 int step = 1)
    {
        for (int y = stage.top; y < stage.bottom; y += step)
            for (int x = stage.left; x < stage.right; x += step) {
                const host::POINT p = onScreen(x, y);
                Rgb wanted = plainColour(valueAt(x, y, seed));
                if (screen.bitsPerPixel() == 16) {
                    // Five bits a channel.
                    const host::RgbQuad q = screen.colorOf(screen.pixelValue(wanted.red, wanted.green, wanted.blue));
                    wanted = Rgb{q.red, q.green, q.blue};
                }
                const Rgb shown = screenColour(screen, p.x, p.y);
                if (shown != wanted)
                    return testing::AssertionFailure()
                           << "stage (" << x << ", " << y << ") shows " << shown << ", not " << wanted;
            }
        return testing::AssertionSuccess();
    }
};

TEST_F(ScreenTest, DoPaintCopiesTheStageWithBlackBands)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        // A larger screen leaves room around the stage.
        openWithPalette(kind, 800, 600);
        EXPECT_EQ(gXOffset, 81);
        EXPECT_EQ(gYOffset, 60);
        fillBuffer(0, 200);
        host::invalidateRect(gWnd, nullptr, false);
        host::updateWindow(gWnd);

        const host::PixelBuffer screen = host::composeScreen();
        const host::POINT origin = onScreen(0, 0);
        EXPECT_EQ(origin.x, 80);
        EXPECT_EQ(origin.y, 60);
        EXPECT_TRUE(showsPattern(screen, host::RECT{0, 0, 640, 480}, 0));
        const Rgb black;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const bool inStage = x >= 80 && x < 720 && y >= 60 && y < 540;
                if (!inStage && screenColour(screen, x, y) != black) {
                    ADD_FAILURE() << "band pixel (" << x << ", " << y << ") is " << screenColour(screen, x, y);
                    return;
                }
            }
        TermVScreen();
    }
}

TEST_F(ScreenTest, BeforeTheBufferExistsPaintingShowsBlack)
{
    openScreen(Buffer::WinGTopDown);
    TermVScreen();
    host::invalidateRect(gWnd, nullptr, false);
    host::updateWindow(gWnd);
    const host::PixelBuffer screen = host::composeScreen();
    for (int x : {0, 320, 639})
        EXPECT_EQ(screenColour(screen, x, 240), Rgb{});
}

TEST_F(ScreenTest, Copy2ScreenShowsItsRectangleOnTheWindowSurface)
{
    struct Row {
        Buffer kind;
        int depth;
    };
    const Row rows[] = {{Buffer::WinGTopDown, 8}, {Buffer::WinGBottomUp, 8}, {Buffer::Dib, 8},
                        {Buffer::WinGTopDown, 32}, {Buffer::Dib, 32}, {Buffer::WinGBottomUp, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(bufferName(row.kind)) + " on " + std::to_string(row.depth) + " bits");
        openWithPalette(row.kind, 640, 480, row.depth);
        fillBuffer(0, 200);
        Copy2Screen(0, 0, kStageWidth, kStageHeight);
        ASSERT_TRUE(showsPattern(host::composeScreen(), host::RECT{0, 0, 640, 480}, 0, row.depth == 8 ? 1 : 7));

        // A new picture in the buffer: only the rectangle shown changes.
        fillBuffer(77, 200);
        Copy2Screen(100, 50, 200, 120);
        const host::PixelBuffer screen = host::composeScreen();
        EXPECT_TRUE(showsPattern(screen, host::RECT{100, 50, 300, 170}, 77));
        EXPECT_TRUE(showsPattern(screen, host::RECT{0, 0, 640, 50}, 0, 3));
        EXPECT_TRUE(showsPattern(screen, host::RECT{300, 50, 640, 480}, 0, 3));
        EXPECT_TRUE(showsPattern(screen, host::RECT{0, 170, 300, 480}, 0, 3));

        if (row.depth == 8 && row.kind != Buffer::Dib) {
            // WinG with its identity palette: the bytes go over as they are.
            host::PixelBuffer& surface = host::windowSurface(gWnd)->pixels();
            EXPECT_EQ(surface.pixel(150 + gXOffset, 60 + gYOffset), valueAt(150, 60, 77));
        }
        TermVScreen();
    }
}

TEST_F(ScreenTest, TheClipRegionOfTheWindowsContextPersistsAcrossPaints)
{
    openWithPalette(Buffer::WinGTopDown);
    fillBuffer(0, 200);
    Copy2Screen(0, 0, kStageWidth, kStageHeight);

    // Client coordinates: the stage's (100, 100)-(200, 150).
    const host::Region clip(100 + gXOffset, 100 + gYOffset, 200 + gXOffset, 150 + gYOffset);
    host::selectClipRegion(hScrnDC, &clip);
    for (int seed : {5, 9}) {
        fillBuffer(seed, 200);
        Copy2Screen(0, 0, kStageWidth, kStageHeight);
        const host::PixelBuffer screen = host::composeScreen();
        EXPECT_TRUE(showsPattern(screen, host::RECT{100, 100, 200, 150}, seed));
        EXPECT_TRUE(showsPattern(screen, host::RECT{0, 0, 640, 100}, 0, 3));
        EXPECT_TRUE(showsPattern(screen, host::RECT{200, 100, 640, 480}, 0, 3));
    }
    host::selectClipRegion(hScrnDC, nullptr);
    Copy2Screen(0, 0, kStageWidth, kStageHeight);
    EXPECT_TRUE(showsPattern(host::composeScreen(), host::RECT{0, 0, 640, 480}, 9));
}

TEST_F(ScreenTest, AnEmptyRectangleShowsNothing)
{
    openWithPalette(Buffer::WinGTopDown);
    fillBuffer(0, 200);
    Copy2Screen(0, 0, kStageWidth, kStageHeight);
    fillBuffer(3, 200);
    for (const host::RECT& r : {host::RECT{10, 10, 0, 20}, host::RECT{10, 10, 20, 0}, host::RECT{10, 10, -5, 5}})
        Copy2Screen(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
    EXPECT_TRUE(showsPattern(host::composeScreen(), host::RECT{0, 0, 40, 40}, 0));
}

TEST_F(ScreenTest, EraseOffScreenBlackensTheWorkingHalf)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openWithPalette(kind);
        fillBuffer(0, 200);
        EraseOffScreen();
        Copy2Screen(0, 0, kStageWidth, kStageHeight);
        const host::PixelBuffer screen = host::composeScreen();
        for (int x : {0, 320, 639})
            EXPECT_EQ(screenColour(screen, x + gXOffset - 1, 240), Rgb{});
        EXPECT_EQ(xGetPixel(5, kBackgroundTop), 200);
        TermVScreen();
    }
}

TEST_F(ScreenTest, CopyAreaMovesBlocksBetweenTheHalves)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openScreen(kind);
        fillBuffer(0, 200);
        xPutPixel(10, 490, 33);
        CopyArea(0, kBackgroundTop, kStageWidth, kStageHeight, 0, 0);
        EXPECT_EQ(xGetPixel(10, 10), 33);
        EXPECT_EQ(xGetPixel(639, 479), 200);
        // A block reaching past the buffer copies only what lies inside it.
        xPutPixel(639, 959, 44);
        CopyArea(600, 900, 100, 100, 0, 0);
        EXPECT_EQ(xGetPixel(39, 59), 44);
        EXPECT_EQ(xGetPixel(40, 59), 200);
        TermVScreen();
    }
}

} // namespace
