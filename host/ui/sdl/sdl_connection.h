#pragma once
// The display thread's connection to its display server. The server ends
// with the session (a logout ends it), and on a desktop that signals nothing
// its end is all the news a program gets: the program then ends as at a
// hang-up (host/system/ending.h). From the moment the loss is found nothing
// more is asked of the display, and the process leaves without the display
// library's teardown (host/ui/sdl/sdl_process_end.h).
// - X: whatever call of the display thread meets the end (a present, an
//   event pump, a window's hide, the window's or the renderer's creation),
//   Xlib calls the process's I/O error handler there; it notes the loss and
//   holds the thread inside the call for good, so that nothing returns into
//   the libraries on a dead connection (they spin, or make up errors). An
//   error of a request on a connection of the display thread that is found
//   dead (one the GL library makes up, or one that failed as the server
//   went) is the loss too, and so is a fault of the display thread once its
//   connection is found dead (the GL library follows a reply that never
//   came). A connection of another thread that meets its end holds that
//   thread and ends the session the same way.
// - An error of a request on a live display (a window that a window manager
//   has just destroyed, say) is logged and the program plays on: no X error
//   ends a program, on whatever thread it comes. The process's error
//   handlers are taken before the display library opens its connection, so
//   that a library that puts back the handler it found puts back these; the
//   display thread takes them again at each round, should one have put its
//   own, or Xlib's (which ends the process), in their place.
// - Wayland: the connection keeps its error (SDL also queues its quit
//   event); it is looked at before each piece of the display thread's work.
// Noting the loss does only what a signal handler may (the fault's handler
// notes it): an atomic flag, the event log's signal-safe line, the session's
// end asked for, and the loss callback, which must keep to the same.
// Event log: "display-lost NAME" (the X display's or Wayland socket's name),
// once; "x-error ERROR REQUEST" (BadWindow X_TranslateCoords), once for each
// error and request.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>

struct _XDisplay;
struct wl_display;

namespace host {

class DisplayConnection {
public:
    // onLoss runs once, on the thread that finds the loss, maybe in a signal
    // handler.
    explicit DisplayConnection(std::function<void()> onLoss) : onLoss_(std::move(onLoss)) {}
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    ~DisplayConnection();

    // The calling thread is the display thread from now on: its X
    // connections, even the one the display library is about to open, and
    // its faults are watched.
    void attach();
    // Watches the connection under the window, on X or Wayland (after the
    // display library has set its own error handling up).
    void watch(SDL_Window* window);
    // Takes the process's X error handlers back where another took them.
    void keepHandlers();
    // False once the connection is lost; the first time it is found so, the
    // loss is noted (logged, the session's end asked for).
    bool alive();
    // Whether it was found lost, without looking again; any thread.
    bool lost() const { return lost_; }
    // The connection's file descriptor, to wait on; -1 when unknown.
    int fd() const { return fd_; }
    // An X connection: all the display's news comes through it.
    bool isX() const { return x_ != nullptr; }
    // Events already read from the X connection and not yet taken (no I/O);
    // false elsewhere.
    bool eventsQueued() const;
    // For a test: asks count times where a window just destroyed is, which
    // the X server refuses (BadWindow, X_TranslateCoords).
    void makeRefusedRequests(int count);

private:
    friend struct XHandlers;
    void lose(const char* name);

    std::function<void()> onLoss_;
    _XDisplay* x_ = nullptr;
    wl_display* wayland_ = nullptr;
    std::string name_;
    int fd_ = -1;
    std::atomic<bool> lost_{false};
};

} // namespace host
