#include "host/ui/sdl/sdl_connection.h"

#include <SDL_syswm.h>
#include <errno.h>
#include <wayland-client-core.h>

#include <cstdio>
#include <cstdlib>

#include "host/system/ending.h"
#include "host/system/eventlog.h"

// Last: its macros (min, max) would rename what follows.
#include <X11/Xlibint.h>

namespace host {

namespace {

// Any connection's I/O error: said, and left to the connection's exit
// handler (the process ends there unless the connection is watched).
int onXIoError(::Display* display)
{
    std::fprintf(stderr, "%s: the connection to X display %s is lost\n", program_invocation_short_name,
                 DisplayString(display));
    return 0;
}

// A request's error on a lost connection (one that failed as the server
// went, or one a library makes up for its requests there) ends nothing:
// Xlib's error handler, which would end the process, is not called.
int ignoreError(::Display*, xError*, XExtCodes*, int* result)
{
    *result = 0;
    return 1;
}

} // namespace

DisplayConnection::~DisplayConnection()
{
    // Xlib's own exit handler again: this one is gone.
    if (x_)
        XSetIOErrorExitHandler(x_, nullptr, nullptr);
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
        XSetIOErrorHandler(onXIoError);
        XSetIOErrorExitHandler(x_, onXExit, this);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display) {
        wayland_ = info.info.wl.display;
        const char* socket = std::getenv("WAYLAND_DISPLAY");
        name_ = socket && *socket ? socket : "wayland-0";
    }
}

bool DisplayConnection::alive()
{
    if (!lost_ && wayland_ && wl_display_get_error(wayland_) != 0)
        lose();
    return !lost_;
}

void DisplayConnection::onXExit(_XDisplay*, void* connection)
{
    // Returning, the process goes on; the connection is dead for good.
    static_cast<DisplayConnection*>(connection)->lose();
}

void DisplayConnection::lose()
{
    if (lost_)
        return;
    lost_ = true;
    if (x_) {
        if (XExtCodes* codes = XAddExtension(x_))
            XESetError(x_, codes->extension, ignoreError);
    }
    logEvent("display-lost", name_);
    requestSessionEnd(kHangUpExitCode);
}

} // namespace host
