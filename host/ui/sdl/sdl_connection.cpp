#include "host/ui/sdl/sdl_connection.h"

#include <SDL_syswm.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstdio>
#include <cstdlib>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/ui/sdl/sdl_process_end.h"

// Last: its macros (min, max) would rename what follows.
#include <X11/Xlibint.h>

namespace host {

namespace {

// The connection of the display thread running here; null on other threads.
thread_local DisplayConnection* tConnection = nullptr;
// The process's error handler before this one (the display library's).
XErrorHandler gPreviousError = nullptr;
// The process's fault handlers before this one.
struct sigaction gPreviousFault[2];
constexpr int kFaults[2] = {SIGSEGV, SIGBUS};

// The display thread stays in the call that met the loss until the process
// ends: nothing returns into the libraries on a dead connection. Its signals
// are blocked.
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

} // namespace

struct XHandlers {
    // Any connection's I/O error is said. On the display thread it is the
    // loss, and the thread stays there; elsewhere it is left to the
    // connection's exit handler (Xlib's ends the process).
    static int onIoError(::Display* display)
    {
        std::fprintf(stderr, "%s: the connection to X display %s is lost\n", program_invocation_short_name,
                     DisplayString(display));
        if (DisplayConnection* c = tConnection) {
            c->lose(DisplayString(display));
            holdForGood();
        }
        return 0;
    }

    // A request's error on the display thread's connection once it is lost
    // or found dead is the loss, never the process's end; every other error
    // goes where it went before.
    static int onError(::Display* display, XErrorEvent* event)
    {
        if (DisplayConnection* c = tConnection; c && (c->lost() || connectionGone(display))) {
            c->lose(DisplayString(display));
            holdForGood();
        }
        return gPreviousError ? gPreviousError(display, event) : 0;
    }

    // The GL library reads the replies of some of its requests without
    // Xlib, and a reply that never came (the server has gone) is a null it
    // follows: on the display thread, with the connection found dead, that
    // fault is the loss too. Any other fault goes to the handler there was
    // before, as the faulting instruction runs again.
    static void onFault(int signal, siginfo_t*, void*)
    {
        if (DisplayConnection* c = tConnection; c && c->x_ && connectionGone(c->x_)) {
            c->lose(c->name_);
            holdForGood();
        }
        const int which = signal == kFaults[0] ? 0 : 1;
        ::sigaction(signal, &gPreviousFault[which], nullptr);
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
    XSetIOErrorHandler(XHandlers::onIoError);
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
        const XErrorHandler previous = XSetErrorHandler(XHandlers::onError);
        if (previous != XHandlers::onError)
            gPreviousError = previous;
    } else if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display) {
        wayland_ = info.info.wl.display;
        const char* socket = std::getenv("WAYLAND_DISPLAY");
        name_ = socket && *socket ? socket : "wayland-0";
        fd_ = wl_display_get_fd(wayland_);
    }
}

bool DisplayConnection::eventsQueued() const
{
    return x_ && !lost_ && XEventsQueued(x_, QueuedAlready) > 0;
}

bool DisplayConnection::alive()
{
    if (!lost_ && wayland_ && wl_display_get_error(wayland_) != 0)
        lose(name_);
    return !lost_;
}

void DisplayConnection::lose(const std::string& name)
{
    if (lost_.exchange(true))
        return;
    skipLibraryTeardown();
    logEvent("display-lost", name);
    requestSessionEnd(kHangUpExitCode);
    onLoss_();
}

} // namespace host
