#include "host/ui/sdl/sdl_x11.h"

#include <SDL_syswm.h>

#include <cerrno>
#include <cstring>

namespace host {

bool fullScreenIsCarriedOut(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    ::Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its own
    // window in this property of the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

std::string whyXDisplayFails(const char* name)
{
    errno = 0;
    if (::Display* display = XOpenDisplay(name)) {
        XCloseDisplay(display);
        return {};
    }
    // The connection's own error when there was one: no server there, or
    // none reachable; else the name is no display's, or the server turned
    // the connection down (Xlib has said why on the error output).
    const int error = errno;
    return std::string("X display ") + XDisplayName(name) + " cannot be opened: " +
           (error != 0 ? std::strerror(error) : "not a display's name, or the server refused the connection");
}

} // namespace host
