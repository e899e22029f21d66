// The SDL window under Xvfb: what it shows, the messages native input
// becomes, window or full screen, and the failure without a display.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/drawing/color.h"
#include "host/drawing/surface.h"
#include "host/system/input_state.h"
#include "host/system/settings.h"
#include "host/ui/keyboard.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/virtual_time.h"
#include "tests/host/sdl_xvfb.h"
#include "tests/support/shell_output.h"

namespace {

using host::MSG;

// Handles nothing itself, so what the tests see a window do with a message is the default
// procedure's work.
host::LRESULT testProcedure(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    return host::defWindowProc(hwnd, message, wParam, lParam);
}

// A visible top-level window of a class that takes double clicks.
host::HWND makeWindow(uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Registered on first use only: a test may make several windows, and they share this one
    // class.
    if (!host::isClassRegistered("sdltest")) {
        host::WindowClass c;
        // Without this style a quick second press would arrive as another WM_LBUTTONDOWN, and the
        // double-click test needs WM_LBUTTONDBLCLK.
        c.style = host::CS_DBLCLKS;
        c.procedure = testProcedure;
        c.name = "sdltest";
        host::registerClass(c);
    }
    // WS_VISIBLE is added here, so callers pass only the kind of frame they want.
    return host::createWindow("sdltest", "SDL test", style | host::WS_VISIBLE, x, y, width, height, nullptr);
}

// Frameless and as large as the 640 x 480 screen, with its origin at the screen's. Client
// coordinates in a mouse message's lParam are therefore screen coordinates too, which the pointer
// tests rely on. Filling the screen also makes it count as a full-screen program.
host::HWND makeScreenWindow()
{
    return makeWindow(host::WS_POPUP, 0, 0, 640, 480);
}

// A palette whose entries differ from each other and from the static ones.
void realizeTestPalette(int seed)
{
    // Green is 255 - i, so no two of the 256 entries are equal whatever the seed; red and blue
    // change with the seed. With seed 3, entry 20 is red 60, green 235 and blue (740 + 3) & 0xFF =
    // 231.
    host::PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = host::PaletteEntry{uint8_t(i * seed), uint8_t(255 - i), uint8_t((i * 37 + seed) & 0xFF), 0};
    host::realizeSystemPalette(entries);
}

// Queued in SDL and taken in by the display thread.
void pushEvent(SDL_Event e)
{
    // SDL_PushEvent copies the event and returns 1 only when it was queued; 0 means a filter
    // dropped it. The assertion leaves just this helper, so the calling test still runs on after a
    // failure.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    // Waiting here keeps successive pushes in step with the display thread, so that a test can
    // look at the outcome straight after a push.
    sdltest::flushDisplay();
}

// x and y are window pixels, bars included, not screen points. A type other than SDL_MOUSEMOTION
// is filled in as a left button event, released unless it is SDL_MOUSEBUTTONDOWN.
void pushMouse(uint32_t window, uint32_t type, int32_t x, int32_t y)
{
    // Zeroes the union, so the fields not set below, such as the timestamp and the relative
    // motion, hold no garbage.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Stays 1 even for the second press of a double click, so a WM_LBUTTONDBLCLK can only come
        // from the host's own pairing and not from SDL's count.
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    pushEvent(e);
}

// The scancode is the key's place and the keycode what is printed on it; they are passed
// separately so that a test can play another keyboard layout. keysym.mod stays 0, so Shift and
// Ctrl count only through key events of their own.
void pushKey(uint32_t window, SDL_Scancode scancode, SDL_Keycode keycode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    pushEvent(e);
}

// Queues only the notice: the native window itself is not moved, minimised or closed by it. data1
// and data2 stay 0.
void pushWindowEvent(uint32_t window, SDL_WindowEventID event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = uint8_t(event);
    pushEvent(e);
}

// What the X server shows, through ImageMagick's import; empty without it.
std::vector<uint32_t> grabRootWindow(int32_t& width, int32_t& height)
{
    // Cleared first, so that the early return below leaves a size of 0 x 0 to go with the empty
    // vector.
    width = height = 0;
    const std::string data = testsupport::shellOutput("import -window root -depth 8 ppm:- 2>/dev/null").out;
    // "P6 WIDTH HEIGHT 255" and one byte of red, green and blue per pixel.
    int w = 0, h = 0, maxValue = 0, headerLength = 0;
    // %n is not counted in sscanf's result, hence 3 for four arguments; empty output gives EOF and
    // fails here too. The size check keeps the loop below inside the data: "P6 1600 1200 255" is
    // 16 characters, so 16 + 1 + 1600 * 1200 * 3 = 5760017 bytes are needed.
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &maxValue, &headerLength) != 3 || maxValue != 255 ||
        w <= 0 || h <= 0 || data.size() < size_t(headerLength) + 1 + size_t(w) * size_t(h) * 3)
        return {};
    // The 1 skips the single whitespace byte that ends the header. Bytes are read as unsigned,
    // since a signed char above 127 would spread its sign over the other channels.
    const auto* rgb = reinterpret_cast<const uint8_t*>(data.data() + headerLength + 1);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    width = w;
    height = h;
    return pixels;
}

// Keeps the order of arrival, so an index into the result means the first, second and so on of
// that kind.
std::vector<MSG> withMessage(const std::vector<MSG>& messages, uint32_t message)
{
    std::vector<MSG> out;
    for (const MSG& m : messages) {
        if (m.message == message)
            out.push_back(m);
    }
    return out;
}

// At scale 2 the screen takes 1280 x 960 of the 1400 x 1000 window, which leaves (1400 - 1280) / 2
// = 60 and (1000 - 960) / 2 = 20 for the bars. Screen point (x, y) thus starts at window pixel (60
// + 2x, 20 + 2y); the window coordinates in the tests below are worked out from this.
class SdlDisplayTest : public sdltest::SdlWindowTest {
protected:
    SdlDisplayTest()
    {
        // Twice the screen with bars of 60 and 20 pixels.
        options().windowWidth = 1400;
        options().windowHeight = 1000;
        // makeScreenWindow() fills the screen, which would otherwise switch the display to full
        // screen and make the window size above meaningless.
        options().fullScreenAsWindow = true;
    }
};

// Checks the picture in two stages against composeScreen(): first what the renderer drew, then
// what the X server holds. The overlapped window on top makes the screen a real composition and
// not just one surface.
TEST_F(SdlDisplayTest, WindowShowsTheComposedScreenScaledInBlackBars)
{
    const host::HWND back = makeScreenWindow();
    makeWindow(host::WS_OVERLAPPEDWINDOW, 100, 80, 300, 200);
    host::PixelBuffer& pixels = host::windowSurface(back)->pixels();
    // Neighbouring pixels get different indices, 7 apart across and 3 apart down, so a picture
    // shifted by a pixel or scaled wrongly cannot match by chance.
    for (int32_t y = 0; y < pixels.height(); ++y) {
        for (int32_t x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, uint32_t((x * 7 + y * 3) & 0xFF));
    }
    // The same frame under two palettes: the window follows the palette.
    for (int seed : {3, 11}) {
        SCOPED_TRACE(seed);
        realizeTestPalette(seed);
        settle();
        ASSERT_TRUE(display().isShown());
        const host::Viewport v = display().viewport();
        EXPECT_EQ(v.scale, 2);
        EXPECT_EQ(v.x, 60);
        EXPECT_EQ(v.y, 20);

        // Composed after settle(), so that it holds the same frame and palette as the window.
        const host::PixelBuffer screen = host::composeScreen();
        // The window's pixel (x, y): the screen's, scaled, or the bars' black.
        auto expected = [&](int32_t x, int32_t y) {
            // The right and bottom edges are exclusive: the picture covers x from 60 to 1339 and y
            // from 20 to 979.
            if (x < v.x || x >= v.x + v.width || y < v.y || y >= v.y + v.height)
                return 0xFF000000u;
            // Whole-number division gives both window pixels of a pair the same screen pixel: x =
            // 62 and x = 63 both read screen column 1.
            const host::RgbQuad c = screen.colorOf(screen.pixel((x - v.x) / 2, (y - v.y) / 2));
            return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        };
        auto compare = [&](const std::vector<uint32_t>& shown, int32_t stride, int32_t left, int32_t top) {
            // Stops at five, as a wholly wrong picture would otherwise report 1.4 million
            // failures.
            int mismatches = 0;
            for (int32_t y = 0; y < 1000 && mismatches < 5; ++y) {
                for (int32_t x = 0; x < 1400 && mismatches < 5; ++x) {
                    // left and top place the window inside a larger picture, and stride is that
                    // picture's width. Alpha is forced on because only the colour is compared.
                    const uint32_t got = shown[size_t(top + y) * size_t(stride) + size_t(left + x)] | 0xFF000000u;
                    if (got != expected(x, y)) {
                        ++mismatches;
                        ADD_FAILURE() << "window pixel " << x << "," << y << ": " << std::hex << got
                                      << " instead of " << expected(x, y);
                    }
                }
            }
        };

        // What the renderer draws...
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> drawn = display().readBack(width, height);
        ASSERT_EQ(width, 1400);
        ASSERT_EQ(height, 1000);
        compare(drawn, width, 0, 0);
        // ...is what the X server shows after the last pass.
        const std::vector<uint32_t> root = grabRootWindow(width, height);
        // Without a grab only the renderer's own output is checked for this palette.
        if (root.empty())
            continue;
        int left = 0, top = 0;
        SDL_GetWindowPosition(SDL_GetWindowFromID(display().windowId()), &left, &top);
        // The window must lie wholly within the grabbed picture, or compare() would read beyond it
        // or wrap into the next row.
        ASSERT_TRUE(left >= 0 && top >= 0 && left + 1400 <= width && top + 1000 <= height);
        compare(root, width, left, top);
    }
}

TEST_F(SdlDisplayTest, APaintWhileNoPassesAreMadeIsShownAtOnce)
{
    // With a virtual clock the time since the last pass is set by the test's advance() and not by
    // the speed of the machine.
    host::useClock(std::make_unique<host::VirtualClock>(1000));
    const host::HWND window = makeScreenWindow();
    realizeTestPalette(5);
    auto paint = [&](uint32_t index) {
        // Taken for each paint: taking the pixels for writing marks the change.
        host::PixelBuffer& pixels = host::windowSurface(window)->pixels();
        // One index over the whole window, so the colour at a single point tells which paint is
        // showing.
        for (int32_t y = 0; y < pixels.height(); ++y)
            for (int32_t x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, index);
        // updateWindow() paints only what is marked invalid, so the order matters. It paints
        // directly, without the program going through its message loop.
        host::invalidateRect(window, nullptr, false);
        host::updateWindow(window);
    };
    // Looks the index up in the composed screen's palette, the same route the shown picture takes,
    // so the test names no colours of its own.
    auto colourOf = [](uint32_t index) {
        const host::PixelBuffer screen = host::composeScreen();
        const host::RgbQuad c = screen.colorOf(index);
        return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    };
    // What the X server shows at the screen's centre once the display thread
    // has shown what it was handed; 0 when it cannot tell.
    auto shownAtCentre = [&]() -> uint32_t {
        // Without this wait the grab could still catch the picture from before the paint.
        sdltest::flushDisplay();
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> root = grabRootWindow(width, height);
        int left = 0, top = 0;
        SDL_GetWindowPosition(SDL_GetWindowFromID(display().windowId()), &left, &top);
        const host::Viewport v = display().viewport();
        // Left edge plus 60 plus 640: window pixel (700, 500), which is screen point (320, 240).
        const int32_t x = left + v.x + v.width / 2;
        const int32_t y = top + v.y + v.height / 2;
        // 0 cannot be mistaken for a colour, since grabRootWindow() sets the alpha of what it
        // reads to 0xFF.
        return root.empty() || x >= width || y >= height ? 0 : root[size_t(y) * size_t(width) + size_t(x)];
    };

    paint(20);
    // Brings the window up and makes a pass, from which the waiting time in the steps below
    // counts.
    settle();
    if (shownAtCentre() == 0)
        GTEST_SKIP() << "the X server's screen cannot be read";
    EXPECT_EQ(shownAtCentre(), colourOf(20));
    // A paint just after a pass waits for the next pass.
    paint(30);
    // The clock has not been advanced since, so the paint is held back and the old colour stays.
    EXPECT_EQ(shownAtCentre(), colourOf(20));
    // A program that has made no pass for a while (a transition blocks it)
    // is seen as it paints.
    host::virtualClock()->advance(host::kOutsidePassMs);
    paint(40);
    EXPECT_EQ(shownAtCentre(), colourOf(40));
    // No further advance() is made: a paint shown outside a pass does not start the wait again.
    paint(50);
    EXPECT_EQ(shownAtCentre(), colourOf(50));
}

// The counterpart for input: a paint long after the last pass also takes in waiting native input,
// so code that polls the button while it paints sees the press.
TEST_F(SdlDisplayTest, APressWhileNoPassesAreMadeReachesTheButtonState)
{
    host::useClock(std::make_unique<host::VirtualClock>(1000));
    const host::HWND window = makeScreenWindow();
    settle();
    auto paint = [&] {
        host::invalidateRect(window, nullptr, false);
        host::updateWindow(window);
    };
    // Window pixel (661, 421) is screen point ((661 - 60) / 2, (421 - 20) / 2) = (300, 200).
    pushMouse(display().windowId(), SDL_MOUSEBUTTONDOWN, 661, 421);
    paint();
    // The display thread has the press, but a paint this soon after a pass does not bring it into
    // the button state.
    EXPECT_FALSE(host::asyncKeyDown(host::VK_LBUTTON));
    host::virtualClock()->advance(host::kOutsidePassMs);
    paint();
    EXPECT_TRUE(host::asyncKeyDown(host::VK_LBUTTON));
    // The press waits in the queue for the program as it would have.
    EXPECT_EQ(withMessage(takeMessages(), host::WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(SdlDisplayTest, PointerIsMappedBackThroughTheScaling)
{
    makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();
    struct Row {
        int32_t windowX, windowY;
        int32_t screenX, screenY;
        // A move message: on the screen, and to another screen point.
        bool message;
    };
    // Division has to round down, not towards zero: window x = 59 is (59 - 60) / 2 = -1, and
    // truncating would put it on the screen at 0. (1340, 980) is the first pixel past the far
    // corner and gives (640, 480), outside as well.
    const Row rows[] = {
        {60, 20, 0, 0, true},
        {61, 21, 0, 0, false},
        {62, 23, 1, 1, true},
        {60 + 2 * 639 + 1, 20 + 2 * 479 + 1, 639, 479, true},
        {59, 500, -1, 240, false},
        {1340, 980, 640, 480, false},
        {0, 0, -30, -10, false},
    };
    // The rows build on each other: the second makes no message only because the first left the
    // pointer on the same screen point.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.windowX << "," << row.windowY);
        pushMouse(id, SDL_MOUSEMOTION, row.windowX, row.windowY);
        const std::vector<MSG> moves = withMessage(takeMessages(), host::WM_MOUSEMOVE);
        // The position is kept up to date off the screen too, where no message is made.
        EXPECT_EQ(host::asyncMousePosition().x, row.screenX);
        EXPECT_EQ(host::asyncMousePosition().y, row.screenY);
        ASSERT_EQ(moves.size(), row.message ? 1u : 0u);
        if (row.message) {
            EXPECT_EQ(host::getXLParam(moves[0].lParam), row.screenX);
            EXPECT_EQ(host::getYLParam(moves[0].lParam), row.screenY);
        }
    }
}

TEST_F(SdlDisplayTest, SetCursorPosWarpsTheNativePointerToTheScreenPoint)
{
    makeScreenWindow();
    settle();
    host::setCursorPos(300, 200);
    // The host's position changes at once, without waiting for the display thread to move the
    // native pointer.
    EXPECT_EQ(host::asyncMousePosition().x, 300);
    EXPECT_EQ(host::asyncMousePosition().y, 200);
    // Screen point (300, 200) is window pixels (660, 420) to (661, 421).
    sdltest::flushDisplay();
    // SDL is asked only after the flush, as the warp is made on the display thread.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // Either pixel of the pair will do, since both map back to the same screen point.
    EXPECT_TRUE(x == 660 || x == 661) << x;
    EXPECT_TRUE(y == 420 || y == 421) << y;
    // The native move the warp makes comes back as the same point.
    for (const MSG& m : withMessage(takeMessages(), host::WM_MOUSEMOVE)) {
        EXPECT_EQ(host::getXLParam(m.lParam), 300);
        EXPECT_EQ(host::getYLParam(m.lParam), 200);
    }
}

TEST_F(SdlDisplayTest, ClicksReachTheScreenPointAndPairIntoDoubleClicks)
{
    makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();
    // From the bar, wherever the X server's pointer was left (the window
    // appears under it).
    pushMouse(id, SDL_MOUSEMOTION, 10, 10);
    // Drops what the move to the bar caused, so that the list below starts with the first click.
    takeMessages();
    // Screen point (300, 200) is window pixel (660, 420) and the next one.
    pushMouse(id, SDL_MOUSEBUTTONDOWN, 661, 421);
    pushMouse(id, SDL_MOUSEBUTTONUP, 661, 421);
    pushMouse(id, SDL_MOUSEBUTTONDOWN, 662, 421);
    pushMouse(id, SDL_MOUSEBUTTONUP, 662, 421);
    // In the bar: outside the screen, no message.
    pushMouse(id, SDL_MOUSEBUTTONDOWN, 10, 10);
    pushMouse(id, SDL_MOUSEBUTTONUP, 10, 10);
    const std::vector<MSG> messages = takeMessages();
    // A press at a new point brings a move first. The second press is at (662 - 60) / 2 = 301, one
    // point to the right of the first, and still pairs into a double click.
    const uint32_t expected[] = {host::WM_MOUSEMOVE, host::WM_LBUTTONDOWN, host::WM_LBUTTONUP,
                                 host::WM_MOUSEMOVE, host::WM_LBUTTONDBLCLK, host::WM_LBUTTONUP};
    // Checked first because xs and expected are indexed by the message's number.
    ASSERT_EQ(messages.size(), std::size(expected));
    const int32_t xs[] = {300, 300, 300, 301, 301, 301};
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, expected[i]) << i;
        EXPECT_EQ(host::getXLParam(messages[i].lParam), xs[i]) << i;
        EXPECT_EQ(host::getYLParam(messages[i].lParam), 200) << i;
    }
    // The last release was in the bar: it makes no message, yet the button must not stay down.
    EXPECT_FALSE(host::asyncKeyDown(host::VK_LBUTTON));
}

TEST_F(SdlDisplayTest, KeysBecomeVirtualKeysWithScanCodesAndCharacters)
{
    makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();
    // One native key event; a row's strokes are sent in order, modifiers around the letter.
    struct Stroke {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        bool down;
    };
    struct Row {
        const char* name;
        std::vector<Stroke> strokes;
        // The wParam expected in the single WM_CHAR, and the scan code expected in its lParam.
        uint8_t character;
        uint8_t scan;
    };
    // Ctrl+A gives 1, the letter's place in the alphabet. In the French row the scan code is 0x1E,
    // that of A, although the key sits at Q: it follows the letter and not the place. Keypad Enter
    // gives the main Enter's character and scan code.
    const Row rows[] = {
        {"Backspace", {{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true}, {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false}}, 8,
         0x0E},
        {"Ctrl+A",
         {{SDL_SCANCODE_LCTRL, SDLK_LCTRL, true},
          {SDL_SCANCODE_A, SDLK_a, true},
          {SDL_SCANCODE_A, SDLK_a, false},
          {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false}},
         1, 0x1E},
        {"Shift+A",
         {{SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true},
          {SDL_SCANCODE_A, SDLK_a, true},
          {SDL_SCANCODE_A, SDLK_a, false},
          {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false}},
         'A', 0x1E},
        // A French keyboard's A sits where the Q is: the letter on the key.
        {"A on a French keyboard", {{SDL_SCANCODE_Q, SDLK_a, true}, {SDL_SCANCODE_Q, SDLK_a, false}}, 'a', 0x1E},
        {"keypad Enter", {{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false}},
         13, 0x1C},
        {"7", {{SDL_SCANCODE_7, SDLK_7, true}, {SDL_SCANCODE_7, SDLK_7, false}}, '7', 0x08},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const Stroke& s : row.strokes)
            pushKey(id, s.scancode, s.keycode, s.down);
        const std::vector<MSG> messages = takeMessages();
        const std::vector<MSG> characters = withMessage(messages, host::WM_CHAR);
        // Also shows that the modifier keys make no character of their own.
        ASSERT_EQ(characters.size(), 1u);
        EXPECT_EQ(characters[0].wParam, row.character);
        EXPECT_EQ(host::scanCodeOf(characters[0].lParam), row.scan);
        // Every key that went down came up, with the same scan code.
        const std::vector<MSG> downs = withMessage(messages, host::WM_KEYDOWN);
        const std::vector<MSG> ups = withMessage(messages, host::WM_KEYUP);
        ASSERT_EQ(downs.size(), ups.size());
        for (size_t i = 0; i < downs.size(); ++i) {
            // The strokes nest, so the releases come in the reverse order: with Ctrl+A, downs[0]
            // is Ctrl and belongs to ups[1].
            const MSG& up = ups[ups.size() - 1 - i];
            EXPECT_EQ(downs[i].wParam, up.wParam);
            EXPECT_EQ(host::scanCodeOf(downs[i].lParam), host::scanCodeOf(up.lParam));
        }
        // A key left down would change the characters of the following rows.
        for (int key : {int(host::VK_SHIFT), int(host::VK_CONTROL), int('A'), int(host::VK_BACK)})
            EXPECT_FALSE(host::asyncKeyDown(key)) << key;
    }
}

TEST_F(SdlDisplayTest, CapsLockFollowsItsKeyAndIsReadBackWithTheFocus)
{
    makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();
    // Returns -1 unless exactly one character came, which matches neither 'A' nor 'a'.
    auto typeA = [&] {
        pushKey(id, SDL_SCANCODE_A, SDLK_a, true);
        pushKey(id, SDL_SCANCODE_A, SDLK_a, false);
        const std::vector<MSG> characters = withMessage(takeMessages(), host::WM_CHAR);
        return characters.size() == 1 ? int(characters[0].wParam) : -1;
    };
    // Press and release together are one toggle; the lock is on afterwards and stays on as the
    // loop starts.
    pushKey(id, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true);
    pushKey(id, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false);
    EXPECT_EQ(typeA(), 'A');
    EXPECT_TRUE(host::asyncCapsLock());

    // Turned off elsewhere, then on again: the keyboard's state counts when
    // the window has the focus back.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
        takeMessages();
        // Changed while the window is out of focus and without a key event, so the host can learn
        // of it only by reading SDL's state when the focus returns.
        SDL_SetModState(on ? KMOD_CAPS : KMOD_NONE);
        pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
        takeMessages();
        EXPECT_EQ(host::asyncCapsLock(), on);
        EXPECT_EQ(typeA(), on ? 'A' : 'a');
    }
    // The modifier state belongs to SDL as a whole, so it is put back for the tests that follow.
    SDL_SetModState(KMOD_NONE);
}

// Both Shift keys are VK_SHIFT to the program, so the host has to remember which native keys are
// down and report the release only with the last one.
TEST_F(SdlDisplayTest, TwoKeysOfOneVirtualKeyGoUpWhenBothAre)
{
    makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();
    pushKey(id, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    pushKey(id, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
    pushKey(id, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    std::vector<MSG> messages = takeMessages();
    EXPECT_TRUE(host::asyncKeyDown(host::VK_SHIFT));
    ASSERT_EQ(withMessage(messages, host::WM_KEYDOWN).size(), 2u);
    // The second Shift finds VK_SHIFT already down, so its press is marked as a repeat.
    EXPECT_TRUE(withMessage(messages, host::WM_KEYDOWN)[1].lParam & host::KF_REPEAT);
    EXPECT_TRUE(withMessage(messages, host::WM_KEYUP).empty());
    pushKey(id, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
    messages = takeMessages();
    EXPECT_FALSE(host::asyncKeyDown(host::VK_SHIFT));
    EXPECT_EQ(withMessage(messages, host::WM_KEYUP).size(), 1u);
}

TEST_F(SdlDisplayTest, NativeWindowEventsAreTheProgramsCommands)
{
    const host::HWND w = makeScreenWindow();
    settle();
    const uint32_t id = display().windowId();

    // The close button and minimising: the window's system commands.
    struct Row {
        SDL_WindowEventID event;
        host::WPARAM command;
    };
    // A command of 0 stands for an event that must not become a system command.
    for (const Row& row : {Row{SDL_WINDOWEVENT_CLOSE, host::SC_CLOSE}, Row{SDL_WINDOWEVENT_MINIMIZED, host::SC_MINIMIZE},
                           Row{SDL_WINDOWEVENT_MOVED, 0}}) {
        SCOPED_TRACE(int(row.event));
        pushWindowEvent(id, row.event);
        const std::vector<MSG> commands = withMessage(takeMessages(), host::WM_SYSCOMMAND);
        if (!row.command) {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].hwnd, w);
        EXPECT_EQ(commands[0].wParam, row.command);
    }

    // Focus out: the program goes to the background and what was held is
    // let go; focus in brings it back.
    pushKey(id, SDL_SCANCODE_LALT, SDLK_LALT, true);
    takeMessages();
    // Without this the later check that Alt is up would also pass if it had never gone down.
    ASSERT_TRUE(host::asyncKeyDown(host::VK_MENU));
    pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    takeMessages();
    EXPECT_FALSE(host::isProgramActive());
    EXPECT_EQ(host::getActiveWindow(), nullptr);
    // No SDL key-up was pushed: the loss of focus alone lets the key go, as its release would go
    // to another window.
    EXPECT_FALSE(host::asyncKeyDown(host::VK_MENU));
    pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    takeMessages();
    EXPECT_TRUE(host::isProgramActive());
    EXPECT_EQ(host::getActiveWindow(), w);
}

TEST_F(SdlDisplayTest, MinimisingAndRestoringFollowEachOther)
{
    const host::HWND w = makeScreenWindow();
    settle();
    // The program minimises itself; the native window's own restore brings
    // it back to the front.
    host::showWindow(w, host::SW_MINIMIZE);
    // Lets the minimising finish before the native restore is queued, so the two cannot cross.
    takeMessages();
    EXPECT_TRUE(host::isIconic(w));
    pushWindowEvent(display().windowId(), SDL_WINDOWEVENT_RESTORED);
    takeMessages();
    EXPECT_FALSE(host::isIconic(w));
    EXPECT_EQ(host::getActiveWindow(), w);
}

TEST_F(SdlDisplayTest, FullScreenByTheSettingAndTheProgramsWindow)
{
    struct Row {
        const char* name;
        bool fullScreen;
        bool asWindow;
        bool windowFillsScreen;
        bool expected;
    };
    // Full screen if the setting says so, or if the program's window fills the screen and is not
    // to be kept in a window. The last row shows that fullScreen wins over fullScreenAsWindow.
    const Row rows[] = {
        {"window, a window", false, false, false, false},
        {"window, a full-screen program", false, false, true, true},
        {"window, a full-screen program kept in a window", false, true, true, false},
        {"fullscreen, a window", true, false, false, true},
        {"fullscreen, a full-screen program", true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the previous row's window, which might fill the screen and decide this row's
        // result.
        host::resetWindows();
        host::SdlOptions o;
        o.fullScreen = row.fullScreen;
        o.fullScreenAsWindow = row.asWindow;
        reopen(o);
        if (row.windowFillsScreen)
            makeScreenWindow();
        else
            makeWindow(host::WS_OVERLAPPEDWINDOW, 50, 50, 400, 300);
        settle();
        EXPECT_TRUE(display().isShown());
        EXPECT_EQ(display().isFullScreen(), row.expected);
    }
}

// The test's X server runs no window manager: full screen there still shows
// the whole screen, scaled and centred in the display, whichever way the
// program came to run full screen.
TEST_F(SdlDisplayTest, FullScreenWithoutAWindowManagerShowsTheWholeScreenCentred)
{
    struct Row {
        const char* name;
        bool fullScreen;
    };
    // Both rows use a window that fills the screen. The second leaves the setting off and
    // fullScreenAsWindow at its default, so only the program's window asks for full screen.
    const Row rows[] = {{"display=fullscreen", true}, {"display=window, a full-screen program", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::resetWindows();
        host::SdlOptions o;
        o.fullScreen = row.fullScreen;
        reopen(o);
        const host::HWND back = makeScreenWindow();
        host::PixelBuffer& pixels = host::windowSurface(back)->pixels();
        for (int32_t y = 0; y < pixels.height(); ++y)
            for (int32_t x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, uint32_t((x * 7 + y * 3) & 0xFF));
        realizeTestPalette(3);
        settle();
        ASSERT_TRUE(display().isFullScreen());
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> root = grabRootWindow(width, height);
        if (root.empty())
            GTEST_SKIP() << "the X server's screen cannot be read";
        // The corner numbers below hold for this display size only: (1600 - 1280) / 2 = 160 and
        // (1200 - 960) / 2 = 120.
        ASSERT_EQ(width, 1600);
        ASSERT_EQ(height, 1200);
        const host::PixelBuffer screen = host::composeScreen();
        auto colourAt = [&](int32_t x, int32_t y) {
            const host::RgbQuad c = screen.colorOf(screen.pixel(x, y));
            return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        };
        auto shownAt = [&](int32_t x, int32_t y) { return root[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000u; };
        // Twice the screen in the middle of the display: 160 and 120 pixels
        // of black on each side.
        const struct {
            // The far corners are the last pixels of the picture: 160 + 1280 - 1 = 1439 and 120 +
            // 960 - 1 = 1079.
            int32_t screenX, screenY, displayX, displayY;
        } corners[] = {{0, 0, 160, 120}, {639, 0, 1439, 120}, {0, 479, 160, 1079}, {639, 479, 1439, 1079}};
        for (const auto& c : corners) {
            SCOPED_TRACE(testing::Message() << "corner " << c.screenX << "," << c.screenY);
            // outX and outY point away from the picture. Subtracting them steps inwards to the
            // other pixel of the same block, 160 to 161 or 1439 to 1438; adding them steps into
            // the bar, to 159 or 1440.
            const int32_t outX = c.screenX == 0 ? -1 : 1;
            const int32_t outY = c.screenY == 0 ? -1 : 1;
            // Each screen pixel two by two; the bars black.
            EXPECT_EQ(shownAt(c.displayX, c.displayY), colourAt(c.screenX, c.screenY));
            EXPECT_EQ(shownAt(c.displayX - outX, c.displayY - outY), colourAt(c.screenX, c.screenY));
            EXPECT_EQ(shownAt(c.displayX + outX, c.displayY), 0xFF000000u);
            EXPECT_EQ(shownAt(c.displayX, c.displayY + outY), 0xFF000000u);
        }
    }
}

TEST_F(SdlDisplayTest, WindowTakesTheProgramsTitleAndGoesWhenItEnds)
{
    const host::HWND w = makeScreenWindow();
    host::setWindowText(w, "Clubhouse");
    settle();
    SDL_Window* native = SDL_GetWindowFromID(display().windowId());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Clubhouse");
    host::destroyWindow(w);
    // The messages are worked through first, so that the end of the program's last window has
    // reached the display.
    takeMessages();
    EXPECT_FALSE(display().isShown());
}

TEST(SdlOptionsTest, SettingsChooseFullScreenAndWindow)
{
    struct Row {
        std::map<std::string, std::string> pairs;
        bool fullScreen;
        bool asWindow;
    };
    // Without a "display" entry the program runs in a window. "fullscreen-as-window" is read as a
    // yes or no value: "1" and "yes" turn it on, "0" or no entry leaves it off.
    const Row rows[] = {
        {{}, false, false},
        {{{"display", "window"}}, false, false},
        {{{"display", "fullscreen"}}, true, false},
        {{{"display", "window"}, {"fullscreen-as-window", "1"}}, false, true},
        {{{"fullscreen-as-window", "yes"}}, false, true},
        {{{"fullscreen-as-window", "0"}}, false, false},
    };
    for (const Row& row : rows) {
        const host::SdlOptions o = host::sdlOptionsFromSettings(host::Settings::fromPairs(row.pairs));
        EXPECT_EQ(o.fullScreen, row.fullScreen);
        EXPECT_EQ(o.fullScreenAsWindow, row.asWindow);
    }
}

TEST(SdlDisplayFailureTest, NoDisplayEndsTheProgramWithAMessage)
{
    // This style runs the test program afresh for the child process; a plain fork would copy a
    // process that may have threads running from other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without SDL_VIDEODRIVER SDL would fall back to a driver that shows
    // nothing; with it, the driver named is taken.
    for (const char* driver : {"", "x11"}) {
        // The block runs in the child, so the changed environment and settings do not reach the
        // other tests. It passes only if the child exits with this code and its error output
        // contains the message.
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                if (*driver)
                    setenv("SDL_VIDEODRIVER", driver, 1);
                else
                    unsetenv("SDL_VIDEODRIVER");
                host::useSettings(host::Settings::fromPairs({{"display", "window"}}));
                host::makeSdlDisplayFromSettings();
            },
            testing::ExitedWithCode(host::kNoDisplayExitCode), "no display: ")
            << driver;
    }
}

} // namespace
