#include "host/ui/sdl/sdl_display.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/screen.h"
#include "host/ui/rest.h"
#include "host/ui/sdl/sdl_state.h"
#include "host/ui/sdl/sdl_x11.h"
#include "host/ui/virtual_time.h"
#include "host/ui/window.h"

namespace host {

namespace {

// Under a virtual clock an empty poll waits this long for native input
// before the clock moves its step. (Under the real clock: host/ui/rest.h.)
constexpr uint32_t kVirtualPollWaitMs = 1;
// A blocking wait looks up at least this often.
constexpr uint32_t kBlockWaitMs = 100;
// Room left on the desktop for the window's frame when choosing its size.
constexpr int kFrameRoom = 64;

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

// Without a window system SDL falls back to drivers that show nothing
// (offscreen) or take a text console over (kmsdrm): unless SDL_VIDEODRIVER
// names a driver, only a window system's will do.
constexpr const char* kWindowSystemDrivers[] = {"x11", "wayland"};

bool initVideo(std::string& error)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error = SDL_GetError();
        return false;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    const bool hasX11 = x11 && *x11;
    const bool hasWayland = socket && *socket;
    // Wayland's client library finds its socket in XDG_RUNTIME_DIR (or at an
    // absolute WAYLAND_DISPLAY) and complains on stderr without one.
    const bool waylandReachable = (runtime && *runtime) || (socket && *socket == '/');
    // What each display that is named says, the X display's own reason first.
    std::string why;
    for (const char* driver : kWindowSystemDrivers) {
        const bool wayland = std::strcmp(driver, "wayland") == 0;
        if (wayland && !waylandReachable)
            continue;
        // Over an empty SDL_VIDEODRIVER too, with which SDL would try every
        // driver, the ones that show nothing among them.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        std::string reason;
        if (!wayland && hasX11)
            reason = whyXDisplayFails(x11);
        else if (wayland && hasWayland)
            reason = std::string("Wayland display ") + socket + " cannot be reached";
        if (!reason.empty())
            why += (why.empty() ? "" : "; ") + reason;
    }
    if (!hasX11 && !hasWayland)
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else if (!why.empty())
        error = why;
    else
        error = SDL_GetError();
    return false;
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

SdlDisplay::State::~State()
{
    // A lost display is asked nothing, not even to let the window go.
    if (connection.lost()) {
        cursor.abandon();
        return;
    }
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
}

std::unique_ptr<SdlDisplay> SdlDisplay::open(const SdlOptions& options, std::string& error)
{
    // The ending signals are the host's (host/system/ending.h): SDL's own
    // handlers would replace them with its quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!initVideo(error))
        return nullptr;
    auto state = std::make_unique<State>();
    state->options = options;
    const ScreenFormat f = screenFormat();
    int32_t width = options.windowWidth;
    int32_t height = options.windowHeight;
    if (width <= 0 || height <= 0) {
        SDL_Rect desktop{0, 0, f.width, f.height};
        SDL_GetDisplayUsableBounds(0, &desktop);
        const int32_t scale = std::max(1, std::min(desktop.w / f.width, (desktop.h - kFrameRoom) / f.height));
        width = f.width * scale;
        height = f.height * scale;
    }
    // Full screen, where it can be had, comes with the first window shown.
    const uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    state->window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (state->window) {
        state->connection.watch(state->window);
        state->renderer = SDL_CreateRenderer(state->window, -1, 0);
        if (!state->renderer)
            state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!state->window || !state->renderer) {
        error = SDL_GetError();
        state.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    state->windowId = SDL_GetWindowID(state->window);
    SDL_SetWindowMinimumSize(state->window, f.width, f.height);
    // Characters are made from the key-downs; no input method in between.
    SDL_StopTextInput();
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::move(state)));
}

SdlDisplay::SdlDisplay(std::unique_ptr<State> state) : s_(std::move(state)) {}

SdlDisplay::~SdlDisplay()
{
    const bool lost = s_->connection.lost();
    s_.reset();
    if (!lost)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::beginPass()
{
    s_->lastPass = clock().milliseconds();
    // Each step may find the connection lost: the next one is left out.
    if (!s_->connection.alive())
        return;
    s_->pumpEvents();
    if (!s_->connection.alive())
        return;
    s_->followProgram();
    if (!s_->connection.alive())
        return;
    s_->present();
}

bool SdlDisplay::State::waitForEvent(uint32_t timeout)
{
    if (delivering || !connection.alive()) {
        // A procedure waits while input is being delivered: nothing can
        // reach it before that is done. Nothing comes from a lost display.
        SDL_Delay(timeout);
        return false;
    }
    if (waited)
        return true;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, int(timeout)) == 0) {
        pumpedEmpty = true;
        return false;
    }
    waited = e;
    return true;
}

void SdlDisplay::waitForInput(bool block)
{
    VirtualClock* virtualTime = virtualClock();
    const uint32_t timeout = block ? kBlockWaitMs : virtualTime ? kVirtualPollWaitMs : restMs(kPollRestMs);
    const bool event = s_->waitForEvent(timeout);
    // A virtual clock moves as it does headless, so that the program's
    // waits end.
    if (virtualTime)
        virtualTime->advance(block && !event ? kIdleWaitStepMs : kPollStepMs);
}

void SdlDisplay::rest(uint32_t ms)
{
    if (!virtualClock() && ms > 0)
        s_->waitForEvent(restMs(ms));
}

void SdlDisplay::windowPainted()
{
    if (clock().milliseconds() - s_->lastPass < kOutsidePassMs || !s_->connection.alive())
        return;
    s_->pumpInput();
    if (s_->connection.alive())
        s_->present();
}

void SdlDisplay::cursorChanged()
{
    s_->applyCursor();
}

void SdlDisplay::warpPointer(int32_t x, int32_t y)
{
    if (!s_->shown || !s_->connection.alive())
        return;
    const POINT p = s_->windowPointOf(x, y);
    SDL_WarpMouseInWindow(s_->window, p.x, p.y);
}

void SdlDisplay::bringToFront()
{
    if (!s_->shown || !s_->connection.alive())
        return;
    SDL_RestoreWindow(s_->window);
    SDL_RaiseWindow(s_->window);
}

void SdlDisplay::programEnding()
{
    if (s_->shown && s_->connection.alive()) {
        SDL_HideWindow(s_->window);
        s_->shown = false;
    }
}

uint32_t SdlDisplay::windowId() const
{
    return s_->windowId;
}

Viewport SdlDisplay::viewport() const
{
    return s_->viewport;
}

bool SdlDisplay::isShown() const
{
    return s_->shown;
}

bool SdlDisplay::isFullScreen() const
{
    return s_->fullScreen;
}

const SdlCursor& SdlDisplay::cursor() const
{
    return s_->cursor;
}

std::vector<uint32_t> SdlDisplay::readBack(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!s_->connection.alive())
        return {};
    s_->refreshTexture();
    s_->draw();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s_->renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return {};
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(s_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
        return {};
    width = w;
    height = h;
    return pixels;
}

void SdlDisplay::State::followProgram()
{
    const ProgramWindows p = programWindows();
    if (!p.anyVisible)
        return;
    if (p.title != title) {
        title = p.title;
        SDL_SetWindowTitle(window, title.c_str());
        if (!connection.alive())
            return;
    }
    if (!p.allMinimized) {
        const bool wantFull = options.fullScreen || (!options.fullScreenAsWindow && p.fillsScreen);
        if (wantFull != fullScreen) {
            fullScreen = wantFull;
            // Without a window manager the window stays as it was made:
            // centred, the screen at the largest whole step that fits.
            if (!wantFull || fullScreenIsCarriedOut(window))
                SDL_SetWindowFullscreen(window, wantFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            redraw = true;
        }
    }
    if (!connection.alive())
        return;
    if (!shown) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        shown = true;
        redraw = true;
        applyCursor();
    }
    if (!connection.alive())
        return;
    // The native window follows the program's own minimising and restoring.
    const bool nativeMinimized = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    if (p.allMinimized && !programMinimized && !nativeMinimized)
        SDL_MinimizeWindow(window);
    else if (!p.allMinimized && programMinimized && nativeMinimized)
        SDL_RestoreWindow(window);
    programMinimized = p.allMinimized;
}

void SdlDisplay::State::present()
{
    if (!shown || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED))
        return;
    const bool changed = refreshTexture();
    if (!changed && !redraw)
        return;
    draw();
    if (!connection.alive())
        return;
    SDL_RenderPresent(renderer);
    redraw = false;
    firstFrame.frame();
}

bool SdlDisplay::State::refreshTexture()
{
    if (!watch.changed() && texture)
        return false;
    composeScreenInto(composed);
    const PixelBuffer& screen = composed;
    if (screen.isEmpty())
        return false;
    if (!texture || textureWidth != screen.width() || textureHeight != screen.height()) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen.width(),
                                    screen.height());
        textureWidth = texture ? screen.width() : 0;
        textureHeight = texture ? screen.height() : 0;
        image = SdlScreenImage();
        redraw = true;
        if (!texture)
            return false;
    }
    const SdlScreenImage::Rows rows = image.update(screen);
    if (rows.empty())
        return false;
    const SDL_Rect area{0, rows.first, image.width(), rows.end - rows.first};
    SDL_UpdateTexture(texture, &area, image.row(rows.first), image.width() * 4);
    return true;
}

void SdlDisplay::State::draw()
{
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const ScreenFormat f = screenFormat();
    const Viewport fitted = fitScreen(width, height, f.width, f.height);
    const bool rescaled = fitted.scale != viewport.scale;
    viewport = fitted;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture && viewport.width > 0) {
        const SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
        SDL_RenderCopy(renderer, texture, nullptr, &target);
    }
    if (rescaled)
        applyCursor();
}

void SdlDisplay::State::applyCursor()
{
    if (!connection.alive())
        return;
    if (viewport.width <= 0) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const ScreenFormat f = screenFormat();
        viewport = fitScreen(width, height, f.width, f.height);
    }
    cursor.apply(std::max(1, viewport.scale));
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
