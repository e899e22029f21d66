#pragma once
// An X server for the SDL window's tests: a private Xvfb on a display
// number it picks itself (-displayfd), ending with the test program; else
// the desktop's display when there is one. The window system is fresh for
// each test and the SDL display is installed as the chosen back-end.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

class Xvfb {
public:
    // Null when Xvfb cannot be started.
    static std::unique_ptr<Xvfb> start()
    {
        holdGlDriver();
        int fds[2];
        if (pipe(fds) != 0)
            return nullptr;
        const std::string fd = std::to_string(fds[1]);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return nullptr;
        }
        if (pid == 0) {
            // The server goes with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", kXvfbScreen, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return nullptr;
        }
        return std::unique_ptr<Xvfb>(new Xvfb(pid, ":" + number));
    }

    ~Xvfb()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    const std::string& display() const { return display_; }

private:
    Xvfb(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    pid_t pid_;
    std::string display_;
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
    // (mapping, exposure, focus) are through, and drops what they made.
    void settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < end)
            takeMessages();
    }

private:
    static std::unique_ptr<Xvfb>& server()
    {
        static std::unique_ptr<Xvfb> s;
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
