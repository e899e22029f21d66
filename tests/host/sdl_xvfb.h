#pragma once
// An X server for the SDL window's tests: a private Xvfb
// (tests/support/xvfb.h), else the desktop's display when there is one. The
// window system is fresh for each test and the SDL display is installed as
// the chosen back-end.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/system/screen.h"
#include "host/ui/cursor.h"
#include "host/ui/display.h"
#include "host/ui/input.h"
#include "host/ui/queue.h"
#include "host/ui/sdl/sdl_display.h"
#include "host/ui/window.h"
#include "tests/support/xvfb.h"

namespace sdltest {

// The private server's screen: room for a window at twice the screen.
inline constexpr const char* kXvfbScreen = "1600x1200x24";

// Mesa's GL driver, which SDL loads for the window, is unloaded when the
// display closes; what it keeps until the process exits then comes from no
// module, and the leak checker's suppressions (tests/sanitizers/lsan.supp)
// cannot match it. Held here, it stays loaded for the test program's life.
inline void holdGlDriver()
{
#if defined(__x86_64__)
    static void* const held = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
#elif defined(__aarch64__)
    static void* const held = dlopen("/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
#else
    static void* const held = nullptr;
#endif
    (void)held;
}

// Waits until the chosen SDL display's thread has done what it was asked and
// taken in the native events queued so far (SDL_PushEvent's among them).
inline void flushDisplay()
{
    if (auto* d = dynamic_cast<host::SdlDisplay*>(host::displayIfMade())) {
        EXPECT_TRUE(d->flush());
    }
}

// The private server of the window's tests, with the GL driver held.
struct Xvfb {
    static std::unique_ptr<testsupport::Xvfb> start()
    {
        holdGlDriver();
        return testsupport::Xvfb::start(kXvfbScreen);
    }
};

// A test with the SDL window open on the software renderer. Derived tests
// may set options() in their constructor.
class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* before = std::getenv("DISPLAY");
        desktop() = before ? before : "";
        server() = Xvfb::start();
        if (server())
            setenv("DISPLAY", server()->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    static void TearDownTestSuite()
    {
        server().reset();
        if (desktop().empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", desktop().c_str(), 1);
    }

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "neither Xvfb nor a display";
        host::resetWindows();
        host::resetInput();
        host::resetCursors();
        host::resetSystemPalette();
        host::resetScreenFormat();
        host::useClock(std::make_unique<host::RealClock>());
        std::string error;
        auto d = host::SdlDisplay::open(options_, error);
        ASSERT_TRUE(d) << error;
        display_ = d.get();
        host::useDisplay(std::move(d));
    }

    void TearDown() override
    {
        host::resetWindows();
        host::resetInput();
        host::resetCursors();
        host::resetSystemPalette();
        host::resetScreenFormat();
        if (display_)
            host::useDisplay(nullptr);
        host::useClock(nullptr);
    }

    host::SdlOptions& options() { return options_; }
    host::SdlDisplay& display() { return *display_; }

    // Replaces the display with one of other options.
    void reopen(const host::SdlOptions& options)
    {
        host::useDisplay(nullptr);
        display_ = nullptr;
        std::string error;
        auto d = host::SdlDisplay::open(options, error);
        ASSERT_TRUE(d) << error;
        display_ = d.get();
        host::useDisplay(std::move(d));
    }

    // The queued messages, through the loop as a program takes them: paint
    // messages are dispatched, key-downs translated.
    std::vector<host::MSG> takeMessages()
    {
        std::vector<host::MSG> out;
        host::MSG msg;
        while (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE)) {
            if (msg.message == host::WM_PAINT) {
                host::dispatchMessage(msg);
                continue;
            }
            host::translateMessage(msg);
            out.push_back(msg);
        }
        return out;
    }

    // Runs the loop for a moment, so that the window's own start-up events
    // (mapping, exposure, focus) are through and the display thread has
    // shown what the loop handed it, and drops what they made.
    void settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < end)
            takeMessages();
        flushDisplay();
        takeMessages();
    }

private:
    static std::unique_ptr<testsupport::Xvfb>& server()
    {
        static std::unique_ptr<testsupport::Xvfb> s;
        return s;
    }
    static std::string& desktop()
    {
        static std::string d;
        return d;
    }

    host::SdlOptions options_;
    host::SdlDisplay* display_ = nullptr;
};

} // namespace sdltest
