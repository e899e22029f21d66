#pragma once
// The display thread's connection to its display server. The server ends
// with the session (a logout ends it), and on a desktop that signals nothing
// its end is all the news a program gets: the program then ends as at a
// hang-up (host/system/ending.h). From the moment the loss is found nothing
// more is asked of the display, and the process leaves without the display
// library's teardown (host/ui/sdl/sdl_process_end.h).
// - X: whatever call of the display thread meets the end (a present, an
//   event pump, a window's hide, the window's or the renderer's creation),
//   Xlib calls the process's I/O error handler there; on the display thread
//   it notes the loss and holds the thread inside the call for good, so
//   that nothing returns into the libraries on a dead connection (they spin,
//   or make up errors that end the process). An error of a request on a
//   connection of the display thread that is found dead (one the GL library
//   makes up, or one that failed as the server went) is the loss too, not a
//   reason to end the process, and so is a fault of the display thread
//   once its connection is found dead (the GL library follows a reply that
//   never came). Other threads' connections keep Xlib's ways (their errors
//   go to the handler that was there before), and other faults end the
//   process as before.
// - Wayland: the connection keeps its error (SDL also queues its quit
//   event); it is looked at before each piece of the display thread's work.
// Event log: "display-lost NAME" (the X display's or Wayland socket's name),
// once.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>

struct _XDisplay;
struct wl_display;

namespace host {

class DisplayConnection {
public:
    // onLoss runs once, on the display thread, when the loss is found.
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

private:
    friend struct XHandlers;
    void lose(const std::string& name);

    std::function<void()> onLoss_;
    _XDisplay* x_ = nullptr;
    wl_display* wayland_ = nullptr;
    std::string name_;
    int fd_ = -1;
    std::atomic<bool> lost_{false};
};

} // namespace host
