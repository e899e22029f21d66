#pragma once
// The SDL2 display back-end: one native window that shows the virtual
// screen, scaled by the largest whole step that fits and letterboxed in
// black, with the mouse, the keyboard and the cursor. SDL's video runs on a
// display thread of its own (host/ui/sdl/sdl_video.h): each pass of the
// program's loop hands it what changed on the screen, through the current
// palette, and what the program's windows ask of the native window, without
// waiting for it, and turns the native input it has taken in into the calls
// of host/ui/input.h, so the programs get the messages the headless
// back-end gives them:
// - pointer positions are mapped back through the scaling; in the black
//   bars they fall outside the screen;
// - keys become virtual keys with the PC keyboard's scan codes
//   (host/ui/sdl/sdl_keys.h); characters are made from the key-downs, as
//   the system made them, never from SDL's text events;
// - focus in and out bring the program to the front and send it to the
//   background; minimising the native window is the program's minimise
//   command and restoring it brings the program back; the close button is
//   the program's close command; moving the native window moves nothing
//   in the programs' world;
// - when the program minimises itself, the native window follows.
// A window painted when the program has made no pass for kOutsidePassMs of
// its clock (it blocks in a screen transition) is handed over at once, and
// the mouse and keys waiting meanwhile are taken in, so that the async state
// sees a click; other native events wait for the next pass.
// The native window appears with the program's first visible window, takes
// its title, and goes away when the program ends. When the connection to the
// display server is lost (host/ui/sdl/sdl_connection.h) the program ends as
// at a hang-up, whatever display call the display thread was in: the
// program's thread never waits on the display thread without a bound, and
// the process leaves without the display's teardown
// (host/ui/sdl/sdl_process_end.h).
//
// Host settings it reads:
//   display               window | fullscreen. fullscreen: always full
//                         screen. window: a window, except that a program
//                         whose top-level window covers the whole virtual
//                         screen (the full-screen modes the programs were
//                         made for) runs full screen. On an X server
//                         without a window manager, which alone carries
//                         full screen out, the window stays as it was
//                         made: centred, at the largest whole step.
//   fullscreen-as-window  1: with display=window, programs made for the
//                         full screen run in a window too (default 0).
// SDL's own variables still apply (SDL_VIDEODRIVER; SDL_RENDER_DRIVER,
// where "software" always works).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/sdl/sdl_cursor.h"
#include "host/ui/sdl/sdl_viewport.h"

namespace host {

// A program that cannot open its window ends with this code.
inline constexpr int kNoDisplayExitCode = 3;
// A paint this long after the last pass is shown at once.
inline constexpr uint32_t kOutsidePassMs = 10;

struct SdlOptions {
    // Full screen whatever the program's windows.
    bool fullScreen = false;
    // Programs that fill the screen stay in a window.
    bool fullScreenAsWindow = false;
    // The native window's first size; 0: the screen at the largest whole
    // step that fits the desktop.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

SdlOptions sdlOptionsFromSettings(const Settings& settings);

class SdlDisplay : public Display {
public:
    // Opens the native window (hidden until the program shows a window);
    // null, with the reason in error, when no display can be opened or it
    // does not answer. A display lost meanwhile gives a display that shows
    // nothing, the session's end asked for.
    static std::unique_ptr<SdlDisplay> open(const SdlOptions& options, std::string& error);
    ~SdlDisplay() override;

    void beginPass() override;
    void waitForInput(bool block) override;
    void rest(uint32_t ms) override;
    void windowPainted() override;
    void cursorChanged() override;
    void warpPointer(int32_t x, int32_t y) override;
    void bringToFront() override;
    void programEnding() override;

    // The native window's SDL id.
    uint32_t windowId() const;
    // Where the screen is in the window's pixels, as last drawn.
    Viewport viewport() const;
    // What the program asks: the window shown, full screen (on an X server
    // without a window manager the native window keeps its size and place
    // all the same).
    bool isShown() const;
    bool isFullScreen() const;
    // The cursor's picture the display thread shows (empty before the
    // first); what it was asked shows after flush().
    CursorImage shownCursor() const;
    // Draws the screen as it is now and reads the window's pixels back
    // (ARGB, top row first); empty when it cannot.
    std::vector<uint32_t> readBack(int32_t& width, int32_t& height);
    // Waits until the display thread has carried out all it was asked and
    // taken in the native events queued so far (tests); false when it could
    // not (the display lost, an end under way, no answer within seconds).
    bool flush();
    // The process exits: the display thread finishes and rests, or, when it
    // does not in time (or the display is lost), the process leaves without
    // the libraries' exit work (host/ui/sdl/sdl_process_end.h).
    void restForExit() override;

    struct State;

private:
    explicit SdlDisplay(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// The SDL back-end for display=window or fullscreen, on X11 or Wayland
// unless SDL_VIDEODRIVER names another driver. When no display can be
// opened the process ends: "no display: ..." with the reason (the display
// named and why) and the option that runs it headless (the demo command's
// own when QV_DEMO_COMMAND is set) on stderr, "display-error" in the event
// log, exit code kNoDisplayExitCode.
std::unique_ptr<Display> makeSdlDisplayFromSettings();

} // namespace host
