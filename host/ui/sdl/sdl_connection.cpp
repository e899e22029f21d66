#include "host/ui/sdl/sdl_connection.h"

#include <SDL_syswm.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/kept_state.h"
#include "host/ui/sdl/sdl_process_end.h"

// Last: its macros (min, max) would rename what follows.
#include <X11/Xlibint.h>

namespace host {

namespace {

// The connection of the display thread running here; null on other threads.
thread_local DisplayConnection* tConnection = nullptr;
// The process's fault handlers before this one.
struct sigaction gPreviousFault[2];
constexpr int kFaults[2] = {SIGSEGV, SIGBUS};

// The thread stays in the call that met the loss until the process ends:
// nothing returns into the libraries on a dead connection (Xlib would end
// the process). The display thread's signals are blocked.
[[noreturn]] void holdForGood()
{
    for (;;)
        ::pause();
}

// Xlib has met the connection's end, or the server has closed it.
bool connectionGone(::Display* display)
{
    if (display->flags & XlibDisplayIOError)
        return true;
    pollfd p{ConnectionNumber(display), POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

// A lost display ends the session as a hang-up. Safe in a signal handler.
void noteLoss(const char* name)
{
    skipLibraryTeardown();
    logEventInSignal("display-lost", name);
    requestSessionEnd(kHangUpExitCode);
}

// The refused requests' kinds logged so far: each once.
struct RefusedKinds {
    std::mutex lock;
    std::set<uint32_t> logged;
};

// "BadWindow" of "BadWindow (invalid Window parameter)"; an extension's
// errors are named by its library.
std::string errorName(::Display* display, const XErrorEvent& error)
{
    char text[128] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    const std::string name(text, std::strcspn(text, " "));
    return name.empty() ? "error " + std::to_string(error.error_code) : name;
}

// "X_TranslateCoords", "X_GLXSwapBuffers", as Xlib's error database names
// them; else the extension's name or the request's number.
std::string requestName(::Display* display, const XErrorEvent& error)
{
    std::string key = std::to_string(error.request_code);
    if (error.request_code >= 128) {
        const _XExtension* ext = display->ext_procs;
        while (ext && ext->codes.major_opcode != error.request_code)
            ext = ext->next;
        key = ext && ext->name ? std::string(ext->name) + "." + std::to_string(error.minor_code)
                               : key + "." + std::to_string(error.minor_code);
    }
    char text[128] = "";
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", text, sizeof text);
    return *text ? std::string(text) : "request " + key;
}

// Once for each error and request, so that a storm of them does not fill
// the log.
void logRefused(::Display* display, const XErrorEvent& error)
{
    static const KeptState<RefusedKinds> kept;
    RefusedKinds& kinds = *kept;
    const uint32_t kind = uint32_t(error.error_code) << 16 | uint32_t(error.request_code) << 8 | error.minor_code;
    {
        std::lock_guard<std::mutex> guard(kinds.lock);
        if (!kinds.logged.insert(kind).second)
            return;
    }
    logEvent("x-error", errorName(display, error) + " " + requestName(display, error));
}

} // namespace

struct XHandlers {
    // Any connection's I/O error is said and the thread that met it stays
    // there. On the display thread it is its display's loss; on another,
    // the server has gone all the same.
    static int onIoError(::Display* display)
    {
        std::fprintf(stderr, "%s: the connection to X display %s is lost\n", program_invocation_short_name,
                     DisplayString(display));
        if (DisplayConnection* c = tConnection)
            c->lose(DisplayString(display));
        else
            noteLoss(DisplayString(display));
        holdForGood();
    }

    // A request's error on the display thread's connection once it is lost
    // or found dead is the loss. Any other is logged and the program plays
    // on: the handler before this one, Xlib's, would end the process.
    static int onError(::Display* display, XErrorEvent* event)
    {
        if (DisplayConnection* c = tConnection; c && (c->lost() || connectionGone(display))) {
            c->lose(DisplayString(display));
            holdForGood();
        }
        logRefused(display, *event);
        return 0;
    }

    // The GL library reads the replies of some of its requests without
    // Xlib, and a reply that never came (the server has gone) is a null it
    // follows: on the display thread, with the connection found dead, that
    // fault is the loss too. Any other fault goes to the handler there was
    // before, as the faulting instruction runs again.
    static void onFault(int signal, siginfo_t*, void*)
    {
        if (DisplayConnection* c = tConnection; c && c->x_ && connectionGone(c->x_)) {
            c->lose(c->name_.c_str());
            holdForGood();
        }
        const int which = signal == kFaults[0] ? 0 : 1;
        ::sigaction(signal, &gPreviousFault[which], nullptr);
    }

    static void take()
    {
        XSetIOErrorHandler(onIoError);
        XSetErrorHandler(onError);
    }
};

DisplayConnection::~DisplayConnection()
{
    if (tConnection == this)
        tConnection = nullptr;
}

void DisplayConnection::attach()
{
    tConnection = this;
    XHandlers::take();
    static const bool faultsTaken = [] {
        struct sigaction action = {};
        action.sa_sigaction = XHandlers::onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i)
            ::sigaction(kFaults[i], &action, &gPreviousFault[i]);
        return true;
    }();
    (void)faultsTaken;
}

void DisplayConnection::watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info))
        return;
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        x_ = info.info.x11.display;
        name_ = DisplayString(x_);
        fd_ = ConnectionNumber(x_);
        // In the place of SDL's own, which hands an error on to Xlib's.
        XHandlers::take();
    } else if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display) {
        wayland_ = info.info.wl.display;
        const char* socket = std::getenv("WAYLAND_DISPLAY");
        name_ = socket && *socket ? socket : "wayland-0";
        fd_ = wl_display_get_fd(wayland_);
    }
}

void DisplayConnection::keepHandlers()
{
    if (x_)
        XHandlers::take();
}

bool DisplayConnection::eventsQueued() const
{
    return x_ && !lost_ && XEventsQueued(x_, QueuedAlready) > 0;
}

bool DisplayConnection::alive()
{
    if (!lost_ && wayland_ && wl_display_get_error(wayland_) != 0)
        lose(name_.c_str());
    return !lost_;
}

void DisplayConnection::makeRefusedRequests(int count)
{
    if (!x_)
        return;
    const Window root = DefaultRootWindow(x_);
    const Window gone = XCreateSimpleWindow(x_, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x_, gone);
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(x_, gone, root, 0, 0, &x, &y, &child);
    }
}

void DisplayConnection::lose(const char* name)
{
    if (lost_.exchange(true))
        return;
    noteLoss(name);
    onLoss_();
}

} // namespace host
