#include "host/ui/sdl/sdl_display.h"

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/screen.h"
#include "host/ui/program_exit.h"
#include "host/ui/rest.h"
#include "host/ui/sdl/sdl_process_end.h"
#include "host/ui/sdl/sdl_state.h"
#include "host/ui/virtual_time.h"
#include "host/ui/window.h"

namespace host {

namespace {

// Under a virtual clock an empty poll waits this long for native input
// before the clock moves its step. (Under the real clock: host/ui/rest.h.)
constexpr uint32_t kVirtualPollWaitMs = 1;
// A blocking wait looks up at least this often.
constexpr uint32_t kBlockWaitMs = 100;
// How long a test's question to the display thread may take.
constexpr uint32_t kAnswerWaitMs = 10000;

bool isTrue(const std::string& value)
{
    return value == "1" || value == "yes" || value == "true" || value == "on";
}

// What the program's top-level windows ask of the native window.
struct ProgramWindows {
    // The native window's title: the bottom-most visible window's with one
    // (the program's main window, under its dialogs).
    std::string title;
    bool anyVisible = false;
    bool allMinimized = true;
    bool fillsScreen = false;
};

ProgramWindows programWindows()
{
    ProgramWindows p;
    const ScreenFormat f = screenFormat();
    for (HWND w = getTopWindow(nullptr); w; w = getNextWindow(w)) {
        if (!isWindowVisible(w))
            continue;
        p.anyVisible = true;
        std::string text = getWindowText(w);
        if (!text.empty())
            p.title = std::move(text);
        if (isIconic(w))
            continue;
        p.allMinimized = false;
        const RECT r = getWindowRect(w);
        if (r.left <= 0 && r.top <= 0 && r.right >= f.width && r.bottom >= f.height)
            p.fillsScreen = true;
    }
    return p;
}

// The display's exit handler, the last net for an exit on another thread
// (host/ui/sdl/sdl_process_end.h): the display thread rests, or the process
// leaves without the libraries' exit work.
void endDisplayAtExit(int status, void*)
{
    if (Display* shown = displayIfMade())
        shown->restForExit();
    leaveIfTeardownSkipped(status);
}

} // namespace

bool SdlDisplay::State::programIsMinimized()
{
    const ProgramWindows p = programWindows();
    return p.anyVisible && p.allMinimized;
}

SdlOptions sdlOptionsFromSettings(const Settings& settings)
{
    SdlOptions options;
    options.fullScreen = settings.display() == DisplayKind::FullScreen;
    options.fullScreenAsWindow = isTrue(settings.get("fullscreen-as-window", "0"));
    return options;
}

std::unique_ptr<SdlDisplay> SdlDisplay::open(const SdlOptions& options, std::string& error)
{
    const ScreenFormat f = screenFormat();
    auto state = std::make_unique<State>();
    state->options = options;
    // This thread's exit brings the display thread to rest before any exit
    // handler runs.
    keepProgramExitOrder();
    state->video = SdlVideo::start(options, f.width, f.height);
    const SdlVideo::Opening opening = state->video->waitOpen(error);
    // Taken once the renderer is made, or the display thread is held where
    // it may never come back: after the GL driver's, so that it runs before
    // them.
    if (opening != SdlVideo::Opening::Failed) {
        static const bool endTaken = ::on_exit(endDisplayAtExit, nullptr) == 0;
        (void)endTaken;
    }
    switch (opening) {
    case SdlVideo::Opening::Failed:
        return nullptr;
    case SdlVideo::Opening::NoAnswer:
        // A session's end goes on without the window.
        if (endingUnderway())
            break;
        error = "the display did not answer within " + std::to_string(SdlVideo::kOpenLimitMs / 1000) + " seconds";
        // Should the opening come back yet, the thread makes no more calls.
        state->video->restForExit(0);
        skipLibraryTeardown();
        return nullptr;
    case SdlVideo::Opening::Lost:
    case SdlVideo::Opening::Opened:
        break;
    }
    {
        std::lock_guard<std::mutex> guard(state->video->link().lock);
        state->facts = state->video->link().facts;
    }
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::move(state)));
}

SdlDisplay::SdlDisplay(std::unique_ptr<State> state) : s_(std::move(state)) {}

SdlDisplay::~SdlDisplay()
{
    s_->video->drop(SdlVideo::kEndWaitMs);
}

void SdlDisplay::State::sendWishes()
{
    ++wishes.changes;
    video->ask([&](SdlLink& l) { l.wishes = wishes; });
}

bool SdlDisplay::State::takeCursor()
{
    bool visible = false;
    CursorImage picture = currentCursorPicture(visible);
    if (visible == wishes.cursorVisible && (!visible || sameCursorImage(picture, wishes.cursor)))
        return false;
    wishes.cursorVisible = visible;
    wishes.cursor = std::move(picture);
    ++wishes.cursorChanges;
    return true;
}

void SdlDisplay::beginPass()
{
    s_->lastPass = clock().milliseconds();
    if (s_->video->link().lost)
        return;
    s_->takeEvents(false);
    s_->followProgram();
    s_->present();
    if (s_->facts.presents > 0)
        s_->firstFrame.frame();
}

void SdlDisplay::waitForInput(bool block)
{
    VirtualClock* virtualTime = virtualClock();
    const uint32_t timeout = block ? kBlockWaitMs : virtualTime ? kVirtualPollWaitMs : restMs(kPollRestMs);
    bool event = false;
    if (s_->delivering) {
        // A procedure waits while input is being delivered: nothing can
        // reach it before that is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    } else {
        event = s_->video->waitForEvent(timeout);
    }
    // A virtual clock moves as it does headless, so that the program's
    // waits end.
    if (virtualTime)
        virtualTime->advance(block && !event ? kIdleWaitStepMs : kPollStepMs);
}

void SdlDisplay::rest(uint32_t ms)
{
    if (virtualClock() || ms == 0)
        return;
    if (s_->delivering)
        std::this_thread::sleep_for(std::chrono::milliseconds(restMs(ms)));
    else
        s_->video->waitForEvent(restMs(ms));
}

void SdlDisplay::windowPainted()
{
    if (clock().milliseconds() - s_->lastPass < kOutsidePassMs || s_->video->link().lost)
        return;
    s_->takeEvents(true);
    s_->present();
}

void SdlDisplay::cursorChanged()
{
    if (s_->takeCursor())
        s_->sendWishes();
}

void SdlDisplay::warpPointer(int32_t x, int32_t y)
{
    if (!s_->wishes.shown)
        return;
    {
        std::lock_guard<std::mutex> guard(s_->video->link().lock);
        s_->facts = s_->video->link().facts;
    }
    s_->wishes.warpTo = s_->windowPointOf(x, y);
    ++s_->wishes.warps;
    s_->sendWishes();
}

void SdlDisplay::bringToFront()
{
    if (!s_->wishes.shown)
        return;
    ++s_->wishes.raises;
    s_->sendWishes();
}

void SdlDisplay::programEnding()
{
    if (!s_->wishes.shown)
        return;
    s_->wishes.shown = false;
    s_->sendWishes();
}

uint32_t SdlDisplay::windowId() const
{
    std::lock_guard<std::mutex> guard(s_->video->link().lock);
    return s_->video->link().facts.windowId;
}

Viewport SdlDisplay::viewport() const
{
    std::lock_guard<std::mutex> guard(s_->video->link().lock);
    return s_->video->link().facts.viewport;
}

bool SdlDisplay::isShown() const
{
    return s_->wishes.shown;
}

bool SdlDisplay::isFullScreen() const
{
    return s_->wishes.fullScreen;
}

CursorImage SdlDisplay::shownCursor() const
{
    std::lock_guard<std::mutex> guard(s_->video->link().lock);
    return s_->video->link().cursorShown;
}

std::vector<uint32_t> SdlDisplay::readBack(int32_t& width, int32_t& height)
{
    width = height = 0;
    s_->handFrame();
    SdlLink& link = s_->video->link();
    const uint64_t serial = s_->video->ask([](SdlLink& l) { l.readBackAsked = true; });
    if (!s_->video->waitDone(serial, kAnswerWaitMs))
        return {};
    std::lock_guard<std::mutex> guard(link.lock);
    width = link.readBackWidth;
    height = link.readBackHeight;
    return std::move(link.readBack);
}

bool SdlDisplay::flush()
{
    return s_->video->waitDone(s_->video->ask([](SdlLink&) {}), kAnswerWaitMs);
}

void SdlDisplay::restForExit()
{
    if (!s_->video->restForExit(SdlVideo::kEndWaitMs))
        skipLibraryTeardown();
}

void SdlDisplay::State::followProgram()
{
    const ProgramWindows p = programWindows();
    if (!p.anyVisible)
        return;
    bool changed = false;
    if (p.title != wishes.title) {
        wishes.title = p.title;
        changed = true;
    }
    if (!p.allMinimized) {
        const bool wantFull = options.fullScreen || (!options.fullScreenAsWindow && p.fillsScreen);
        if (wantFull != wishes.fullScreen) {
            wishes.fullScreen = wantFull;
            changed = true;
        }
    }
    if (!wishes.shown) {
        wishes.shown = true;
        takeCursor();
        changed = true;
    }
    if (p.allMinimized != wishes.minimized) {
        wishes.minimized = p.allMinimized;
        changed = true;
    }
    if (changed)
        sendWishes();
}

void SdlDisplay::State::present()
{
    if (wishes.shown && !facts.minimized)
        handFrame();
}

bool SdlDisplay::State::handFrame()
{
    if (!watch.changed() && handed)
        return false;
    composeScreenInto(composed);
    const PixelBuffer& screen = composed;
    if (screen.isEmpty())
        return false;
    const SdlScreenImage::Rows rows = image.update(screen);
    if (rows.empty())
        return false;
    handed = true;
    video->ask([&](SdlLink& l) { l.handRows(image.width(), image.height(), rows.first, rows.end, image.row(0)); });
    return true;
}

std::unique_ptr<Display> makeSdlDisplayFromSettings()
{
    std::string error;
    std::unique_ptr<SdlDisplay> d = SdlDisplay::open(sdlOptionsFromSettings(settings()), error);
    if (!d) {
        // The option of the command that was run: the demo command says it
        // runs the program.
        const char* demo = std::getenv("QV_DEMO_COMMAND");
        const char* option = demo && *demo ? "the demo command's --headless" : "--host-display=headless";
        std::fprintf(stderr, "no display: %s cannot open its window (%s); %s runs it without one\n",
                     program_invocation_short_name, error.c_str(), option);
        logEvent("display-error", error);
        std::exit(kNoDisplayExitCode);
    }
    return d;
}

} // namespace host
