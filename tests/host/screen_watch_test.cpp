// The display composes the screen only when something shown may have
// changed: drawing, moving, showing, hiding, restacking and palettes count;
// passes that change nothing do not.
#include "host/ui/screen_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/drawing/surface.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "uitest.h"

namespace {

// Only `x` sets the places apart: at 10 and 300 with a width of 200, the two windows do not
// overlap at first.
host::HWND makeWindow(const char* title, int32_t x, uint32_t style)
{
    host::WindowClass windowClass;
    windowClass.name = "WATCH";
    windowClass.procedure = host::defWindowProc;
    host::registerClass(windowClass);
    return host::createWindow("WATCH", title, style, x, 10, 200, 100, nullptr);
}

} // namespace

TEST(ScreenWatch, SeesEveryChangeOfWhatIsShownAndNothingElse)
{
    uitest::HeadlessWorld world;
    host::HWND first = makeWindow("first", 10, host::WS_POPUP | host::WS_VISIBLE);
    host::HWND second = makeWindow("second", 300, host::WS_OVERLAPPEDWINDOW | host::WS_VISIBLE);
    host::ScreenWatch watch;
    // A new watch reports a change at the first call. Asking also takes note of the present state,
    // so the second call says no.
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());

    // Entries that all differ, such as {10, 0, 245, 0} at 10.
    host::PaletteEntry palette[256] = {};
    for (int i = 0; i < 256; ++i)
        palette[i] = host::PaletteEntry{uint8_t(i), 0, uint8_t(255 - i), 0};
    // The order counts, as the cases share two windows: "shown" needs the hiding before it, the
    // resize keeps the move's x of 20 so that only the width changes, and `second` is destroyed
    // last.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a drawing marked on a surface", [&] { host::windowSurface(first)->invalidate({0, 0, 5, 5}); }},
        {"pixels taken to write", [&] { host::windowSurface(first)->pixels().setPixel(0, 0, 3); }},
        {"a move", [&] { host::moveWindow(first, 20, 10, 200, 100, true); }},
        {"a resize", [&] { host::moveWindow(first, 20, 10, 150, 100, true); }},
        {"hidden", [&] { host::showWindow(first, host::SW_HIDE); }},
        {"shown", [&] { host::showWindow(first, host::SW_SHOWNA); }},
        {"a new caption", [&] { host::setWindowText(second, "renamed"); }},
        {"brought to the top", [&] { host::bringWindowToTop(first); }},
        {"minimised", [&] { host::showWindow(second, host::SW_MINIMIZE); }},
        {"a palette realised", [&] { host::realizeSystemPalette(palette); }},
        {"destroyed", [&] { host::destroyWindow(second); }},
    };
    // Each change must be reported exactly once; a second report would mean composing the screen
    // for nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(watch.changed());
        EXPECT_FALSE(watch.changed());
    }
    // Reading windows and surfaces changes nothing.
    const host::Surface* surface = host::windowSurface(first);
    // The const overload only reads. Calling `pixels()` on a non-const surface counts as a change,
    // as in the case above.
    EXPECT_FALSE(std::as_const(*surface).pixels().isEmpty());
    host::getWindowText(first);
    host::composeScreen();
    EXPECT_FALSE(watch.changed());
    // Makes the next call report a change though nothing shown has altered.
    watch.forget();
    EXPECT_TRUE(watch.changed());
}
