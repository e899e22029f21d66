#include "host/ui/sdl/sdl_video.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/system/ending.h"
#include "host/ui/sdl/sdl_subsystems.h"
#include "host/ui/sdl/sdl_x11.h"

namespace host {

namespace {

// The thread looks at the window system at least this often on X, and
// this often elsewhere: SDL makes a held key's repeats on Wayland, and
// another driver may give no connection to wait on.
constexpr int kLookMs = 100;
constexpr int kLookOftenMs = 10;
// Room left on the desktop for the window's frame when choosing its size.
constexpr int kFrameRoom = 64;
// Native events beyond this many in the link wait in SDL's own queue.
constexpr size_t kMostQueued = 4096;

// Without a window system SDL falls back to drivers that show nothing
// (offscreen) or take a text console over (kmsdrm): unless SDL_VIDEODRIVER
// names a driver, only a window system's will do.
constexpr const char* kWindowSystemDrivers[] = {"x11", "wayland"};

bool initVideo(std::string& error)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (startSdlSubsystem(SDL_INIT_VIDEO) == 0)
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
        if (startSdlSubsystem(SDL_INIT_VIDEO) == 0)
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

// The program's thread takes the signals: the display thread's calls are
// never interrupted, and a write to a dead connection fails with EPIPE here.
// Its own faults are its own.
void blockSignals()
{
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
        sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

[[noreturn]] void restForGood()
{
    for (;;)
        ::pause();
}

} // namespace

std::shared_ptr<SdlVideo> SdlVideo::start(const SdlOptions& options, int32_t screenWidth, int32_t screenHeight)
{
    std::shared_ptr<SdlVideo> video(new SdlVideo(options, screenWidth, screenHeight));
    // The thread keeps it: a thread held inside a call on a lost display
    // never lets go.
    video->thread_ = std::thread([video] { video->run(); });
    return video;
}

SdlVideo::SdlVideo(const SdlOptions& options, int32_t screenWidth, int32_t screenHeight)
    : options_(options),
      // May run in a signal handler: an atomic flag and a wake-up only.
      connection_([this] {
          link_.lost = true;
          link_.changed.give();
      }),
      frameWidth_(screenWidth), frameHeight_(screenHeight)
{
    if (const char* stop = std::getenv("QV_TEST_DISPLAY_STOP")) {
        const std::string s(stop);
        const size_t colon = s.find(':');
        stopMoment_ = s.substr(0, colon);
        stopFile_ = colon == std::string::npos ? "" : s.substr(colon + 1);
    }
    if (const char* refuse = std::getenv("QV_TEST_DISPLAY_REFUSE"))
        refuseFile_ = refuse;
}

SdlVideo::~SdlVideo()
{
    if (thread_.joinable())
        thread_.detach();
}

void SdlVideo::wake()
{
    work_.give();
}

SdlVideo::Opening SdlVideo::waitOpen(std::string& error)
{
    // Counted only while the process runs, as the link's waits count.
    uint32_t left = kOpenLimitMs;
    bool endSeen = false;
    std::unique_lock<std::mutex> lock(link_.lock);
    for (;;) {
        if (link_.lost)
            return Opening::Lost;
        if (link_.open == SdlLink::Open::Failed) {
            error = link_.error;
            lock.unlock();
            thread_.join();
            return Opening::Failed;
        }
        if (link_.open == SdlLink::Open::Opened)
            return Opening::Opened;
        // A session's end that began meanwhile (a signal cannot wake the
        // wait) leaves the opening a short while more.
        if (!endSeen && endingUnderway()) {
            endSeen = true;
            left = std::min(left, kEndWaitMs);
        }
        if (left == 0)
            return Opening::NoAnswer;
        const uint32_t slice = std::min<uint32_t>(left, SdlLink::kWaitSliceMs);
        link_.waitUntil(lock, slice, [&] { return link_.lost || link_.open != SdlLink::Open::Opening; });
        left -= slice;
    }
}

bool SdlVideo::waitDone(uint64_t serial, uint32_t ms)
{
    std::unique_lock<std::mutex> lock(link_.lock);
    return link_.waitUntil(lock, ms,
                           [&] { return link_.done >= serial || link_.lost || link_.ended || endingUnderway(); }) &&
           link_.done >= serial;
}

bool SdlVideo::waitForEvent(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(link_.lock);
    if (link_.lost) {
        // Nothing comes from a lost display: the wait is a rest.
        link_.waitUntil(lock, ms, [] { return false; });
        return false;
    }
    return link_.waitUntil(lock, ms, [&] { return !link_.events.empty() || link_.lost; }) && !link_.events.empty();
}

bool SdlVideo::restForExit(uint32_t ms)
{
    ask([](SdlLink& l) { l.rest = true; });
    std::unique_lock<std::mutex> lock(link_.lock);
    const bool rested =
        link_.waitUntil(lock, ms, [&] { return link_.resting || link_.ended || link_.lost; }) && !link_.lost;
    if (!rested)
        abandoned_ = true;
    return rested;
}

void SdlVideo::drop(uint32_t ms)
{
    if (!thread_.joinable())
        return;
    ask([](SdlLink& l) { l.quit = true; });
    bool ended;
    {
        std::unique_lock<std::mutex> lock(link_.lock);
        ended = link_.waitUntil(lock, ms, [&] { return link_.ended || link_.lost; }) && link_.ended;
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

// The display thread.

void SdlVideo::run()
{
    blockSignals();
    connection_.attach();
    std::string error;
    const bool opened = openWindow(error);
    // The process went on without the opening and is ending.
    if (abandoned_)
        restForGood();
    const SdlFacts now = opened ? facts() : SdlFacts();
    {
        std::lock_guard<std::mutex> guard(link_.lock);
        link_.open = opened ? SdlLink::Open::Opened : SdlLink::Open::Failed;
        link_.error = error;
        link_.facts = now;
        link_.ended = !opened;
    }
    link_.changed.give();
    if (!opened)
        return;
    for (;;) {
        waitForWork();
        take();
        // A library may have put the X error handlers of its own, or Xlib's,
        // back in their place.
        connection_.keepHandlers();
        if (!step(&SdlVideo::followWishes) || !step(&SdlVideo::pump) || !step(&SdlVideo::present) ||
            (readBackAsked_ && !step(&SdlVideo::readPixels)) || (!refuseFile_.empty() && !step(&SdlVideo::refuse)) ||
            !step(&SdlVideo::finishRound))
            break;
        if (quit_) {
            letGo();
            return;
        }
        if (rest_)
            restForGood();
    }
    // Lost: nothing more is asked of the display, not even to let the
    // window go. The program's requests wake the thread (ask()).
    std::unique_lock<std::mutex> lock(link_.lock);
    while (!link_.quit) {
        lock.unlock();
        work_.wait(kLookMs);
        lock.lock();
    }
    link_.ended = true;
    lock.unlock();
    link_.changed.give();
}

bool SdlVideo::step(void (SdlVideo::*work)())
{
    // The process's exit went on without the thread's rest: it may be
    // tearing down what the display's libraries use.
    if (abandoned_)
        restForGood();
    if (!connection_.alive())
        return false;
    (this->*work)();
    return true;
}

void SdlVideo::stopAt(const char* moment)
{
    if (stopMoment_ != moment || (!stopFile_.empty() && ::access(stopFile_.c_str(), F_OK) != 0))
        return;
    stopMoment_.clear();
    ::raise(SIGSTOP);
}

void SdlVideo::refuse()
{
    if (::access(refuseFile_.c_str(), F_OK) != 0)
        return;
    refuseFile_.clear();
    connection_.makeRefusedRequests(3);
}

bool SdlVideo::openWindow(std::string& error)
{
    // The ending signals are the host's (host/system/ending.h): SDL's own
    // handlers would replace them with its quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!initVideo(error))
        return false;
    int32_t width = options_.windowWidth;
    int32_t height = options_.windowHeight;
    if (width <= 0 || height <= 0) {
        SDL_Rect desktop{0, 0, frameWidth_, frameHeight_};
        SDL_GetDisplayUsableBounds(0, &desktop);
        const int32_t scale =
            std::max(1, std::min(desktop.w / frameWidth_, (desktop.h - kFrameRoom) / frameHeight_));
        width = frameWidth_ * scale;
        height = frameHeight_ * scale;
    }
    // Full screen, where it can be had, comes with the first window shown.
    const uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_) {
        connection_.watch(window_);
        stopAt("renderer");
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!window_ || !renderer_) {
        error = SDL_GetError();
        if (window_)
            SDL_DestroyWindow(window_);
        window_ = nullptr;
        quitSdlSubsystem(SDL_INIT_VIDEO);
        return false;
    }
    windowId_ = SDL_GetWindowID(window_);
    SDL_SetWindowMinimumSize(window_, frameWidth_, frameHeight_);
    // Characters are made from the key-downs; no input method in between.
    SDL_StopTextInput();
    return true;
}

void SdlVideo::waitForWork()
{
    // Events a call of the last round read from the socket (a present's
    // sync) wait in the connection's queue, where the poll cannot see them.
    const int wait = connection_.eventsQueued() ? 0 : connection_.isX() ? kLookMs : kLookOftenMs;
    work_.wait(wait, connection_.fd());
}

void SdlVideo::take()
{
    std::lock_guard<std::mutex> guard(link_.lock);
    serial_ = link_.asked;
    readBackAsked_ = link_.readBackAsked;
    link_.readBackAsked = false;
    rest_ = link_.rest;
    quit_ = link_.quit;
    if (link_.wishes.changes != seenChanges_) {
        wishes_ = link_.wishes;
        seenChanges_ = wishes_.changes;
    }
    if (link_.dirtyFirst >= link_.dirtyEnd)
        return;
    const int32_t width = link_.frameWidth;
    if (width != frameWidth_ || link_.frameHeight != frameHeight_ || frame_.size() != link_.frame.size()) {
        frameWidth_ = width;
        frameHeight_ = link_.frameHeight;
        frame_.assign(link_.frame.size(), 0);
        unsentFirst_ = 0;
        unsentEnd_ = frameHeight_;
    }
    const size_t first = size_t(link_.dirtyFirst) * size_t(width);
    const size_t end = size_t(link_.dirtyEnd) * size_t(width);
    std::copy(link_.frame.begin() + ptrdiff_t(first), link_.frame.begin() + ptrdiff_t(end),
              frame_.begin() + ptrdiff_t(first));
    if (unsentFirst_ >= unsentEnd_) {
        unsentFirst_ = link_.dirtyFirst;
        unsentEnd_ = link_.dirtyEnd;
    } else {
        unsentFirst_ = std::min(unsentFirst_, link_.dirtyFirst);
        unsentEnd_ = std::max(unsentEnd_, link_.dirtyEnd);
    }
    link_.dirtyFirst = link_.dirtyEnd = 0;
}

void SdlVideo::followWishes()
{
    const SdlWishes& w = wishes_;
    if (w.title != title_) {
        title_ = w.title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
    if (w.fullScreen != fullScreen_) {
        fullScreen_ = w.fullScreen;
        // Without a window manager the window stays as it was made:
        // centred, the screen at the largest whole step that fits.
        if (!fullScreen_ || fullScreenIsCarriedOut(window_))
            SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw_ = true;
    }
    if (w.shown && !shown_) {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        shown_ = true;
        redraw_ = true;
        applyCursor();
    } else if (!w.shown && shown_) {
        stopAt("hide");
        SDL_HideWindow(window_);
        shown_ = false;
    }
    if (w.cursorChanges != cursorChanges_) {
        cursorChanges_ = w.cursorChanges;
        applyCursor();
    }
    if (!shown_)
        return;
    // The native window follows the program's own minimising and restoring.
    const bool nativeMinimized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    if (w.minimized && !followedMinimized_ && !nativeMinimized)
        SDL_MinimizeWindow(window_);
    else if (!w.minimized && followedMinimized_ && nativeMinimized)
        SDL_RestoreWindow(window_);
    followedMinimized_ = w.minimized;
    if (w.raises != raises_) {
        raises_ = w.raises;
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
    if (w.warps != warps_) {
        warps_ = w.warps;
        SDL_WarpMouseInWindow(window_, w.warpTo.x, w.warpTo.y);
    }
}

void SdlVideo::pump()
{
    SDL_PumpEvents();
    pumped_.clear();
    // Only as many as the link has room for: the program's thread only takes
    // events out meanwhile, so none is dropped at the hand-over.
    size_t room = 0;
    {
        std::lock_guard<std::mutex> guard(link_.lock);
        room = kMostQueued - std::min(kMostQueued, link_.events.size());
    }
    SDL_Event e;
    while (pumped_.size() < room && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // Whatever happens to the window, it is drawn again. A Wayland
        // compositor shows a full-screen window's first frame out of place
        // (moved, cut) until a frame comes after the configure that follows
        // the window's mapping, which brings SDL no change of size: only a
        // move or the focus.
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == windowId_)
            redraw_ = true;
        pumped_.push_back(e);
    }
}

void SdlVideo::present()
{
    if (!shown_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED))
        return;
    const bool changed = uploadFrame();
    if (!changed && !redraw_)
        return;
    draw();
    stopAt("present");
    SDL_RenderPresent(renderer_);
    redraw_ = false;
    ++presents_;
}

void SdlVideo::readPixels()
{
    readBack_.clear();
    readBackWidth_ = readBackHeight_ = 0;
    uploadFrame();
    draw();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
        return;
    readBack_ = std::move(pixels);
    readBackWidth_ = w;
    readBackHeight_ = h;
}

bool SdlVideo::uploadFrame()
{
    if (frame_.empty() || frameWidth_ <= 0 || frameHeight_ <= 0)
        return false;
    if (!texture_ || textureWidth_ != frameWidth_ || textureHeight_ != frameHeight_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frameWidth_,
                                     frameHeight_);
        textureWidth_ = texture_ ? frameWidth_ : 0;
        textureHeight_ = texture_ ? frameHeight_ : 0;
        redraw_ = true;
        if (!texture_)
            return false;
        unsentFirst_ = 0;
        unsentEnd_ = frameHeight_;
    }
    if (unsentFirst_ >= unsentEnd_)
        return false;
    const SDL_Rect area{0, unsentFirst_, frameWidth_, unsentEnd_ - unsentFirst_};
    SDL_UpdateTexture(texture_, &area, frame_.data() + size_t(unsentFirst_) * size_t(frameWidth_), frameWidth_ * 4);
    unsentFirst_ = unsentEnd_ = 0;
    return true;
}

void SdlVideo::draw()
{
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Viewport fitted = fitScreen(width, height, frameWidth_, frameHeight_);
    const bool rescaled = fitted.scale != viewport_.scale;
    viewport_ = fitted;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && viewport_.width > 0) {
        const SDL_Rect target{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    if (rescaled)
        applyCursor();
}

void SdlVideo::applyCursor()
{
    if (viewport_.width <= 0) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        viewport_ = fitScreen(width, height, frameWidth_, frameHeight_);
    }
    cursor_.apply(wishes_.cursorVisible, wishes_.cursor, std::max(1, viewport_.scale));
    std::lock_guard<std::mutex> guard(link_.lock);
    link_.cursorShown = cursor_.shown();
}

SdlFacts SdlVideo::facts() const
{
    SdlFacts f;
    f.windowId = windowId_;
    SDL_GetWindowSize(window_, &f.windowWidth, &f.windowHeight);
    SDL_GetRendererOutputSize(renderer_, &f.outputWidth, &f.outputHeight);
    f.viewport = viewport_;
    f.minimized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    f.modState = uint16_t(SDL_GetModState());
    f.presents = presents_;
    return f;
}

void SdlVideo::finishRound()
{
    const SdlFacts now = facts();
    {
        std::lock_guard<std::mutex> guard(link_.lock);
        link_.events.insert(link_.events.end(), pumped_.begin(), pumped_.end());
        link_.facts = now;
        link_.done = serial_;
        if (readBackAsked_) {
            link_.readBack = std::move(readBack_);
            link_.readBackWidth = readBackWidth_;
            link_.readBackHeight = readBackHeight_;
        }
        link_.resting = rest_;
    }
    link_.changed.give();
}

void SdlVideo::letGo()
{
    cursor_.release();
    if (texture_)
        SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    quitSdlSubsystem(SDL_INIT_VIDEO);
    {
        std::lock_guard<std::mutex> guard(link_.lock);
        link_.ended = true;
    }
    link_.changed.give();
}

} // namespace host
