#pragma once
// The SDL window's connection to its display server. The server ends with
// the session (a logout ends it), and on a desktop that signals nothing its
// end is all the news a program gets: the program then ends as at a hang-up
// (host/system/ending.h), and nothing more is asked of the display, so that
// the end is not cut short by the dead connection.
// - X: Xlib's defaults end the process at the connection's first I/O error,
//   and at a request's error. Its I/O handlers here return instead (the
//   display's own exit handler, and the process's I/O error handler, which
//   says the display on stderr); the connection stays dead, Xlib's later
//   calls on it do nothing, and the errors of its requests are dropped.
// - Wayland: the connection keeps its error (SDL also queues its quit
//   event), and it is looked at after each piece of the display's work.
// Event log: "display-lost NAME" (the X display's or Wayland socket's name),
// once.
#include <SDL.h>

#include <string>

struct _XDisplay;
struct wl_display;

namespace host {

class DisplayConnection {
public:
    DisplayConnection() = default;
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    ~DisplayConnection();

    // Watches the connection under the window, on X or Wayland.
    void watch(SDL_Window* window);
    // False once the connection is lost; the first time it is found so, the
    // loss is logged and the session's end asked for.
    bool alive();
    // Whether it was found lost, without looking again.
    bool lost() const { return lost_; }

private:
    static void onXExit(_XDisplay* display, void* connection);
    void lose();

    _XDisplay* x_ = nullptr;
    wl_display* wayland_ = nullptr;
    std::string name_;
    bool lost_ = false;
};

} // namespace host
