#pragma once
// The display back-end: what shows the virtual screen and where input comes
// from. One is chosen at start from the host settings (display=headless:
// host/ui/headless; window and fullscreen: the SDL window, host/ui/sdl).
//
// The virtual screen is screenFormat() (640 x 480 at 8 bits unless the
// settings say otherwise). On 8 bits it has one system palette: the static
// colours at 0-9 and 246-255 and the realised palette at 10-245; changing it
// recolours everything shown, as 8-bit hardware does.
//
// Virtual time (clock=virtual): every way a program waits moves the clock.
// An empty poll moves it a fixed step (1 ms), a blocking wait moves it to the
// next due input (or a step of 100 ms when none is due), a busy wait on the
// clock moves it 1 ms per 1000 reads that saw no change, and Clock::wait
// (sounds) moves it by the time waited. Runs are deterministic and a time
// limit ends them (host/ui/headless/headless_display.h).
#include <cstdint>
#include <memory>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"

namespace host {

class Display {
public:
    virtual ~Display() = default;

    // One pass of the program's loop begins (a message poll or a wake-up of
    // a blocking wait): show the screen, never waiting for the display, and
    // deliver the input that is due through host/ui/input.h.
    virtual void beginPass() = 0;
    // The pass found no message. block: the program waits until one comes
    // (sleep until input may be there, or move virtual time to it);
    // otherwise it polls again soon: under the real clock the back-end rests
    // as host/ui/rest.h says.
    virtual void waitForInput(bool block) = 0;
    // Under the real clock: waits at most ms for native input, the next
    // timeline step or a queued sound buffer's completion (a program's timed
    // wait that must stay open to input). Under a virtual clock it returns
    // at once: the program's own polls move the clock.
    virtual void rest(uint32_t ms);

    // A window was painted (updateWindow). A back-end that shows the screen
    // once per pass shows it now when the program has made no pass for a
    // while: a program that draws step by step without pumping messages (a
    // screen transition) is seen as it draws.
    virtual void windowPainted() {}
    // The cursor's shape or visibility changed (host/ui/cursor.h).
    virtual void cursorChanged() {}
    // The program put the pointer on a screen point (setCursorPos): a
    // back-end with a native pointer moves it there.
    virtual void warpPointer(int32_t x, int32_t y) { (void)x, (void)y; }
    // The program asks for the user's attention (a second copy was started):
    // show its window restored and raised, as far as the desktop allows.
    virtual void bringToFront() {}
    // The last top-level window that is not a dialog is about to go: the
    // program is ending. Dialogs (shown before the main window, or left
    // over it) never count.
    virtual void programEnding() {}
    // The program works on without polling for messages or reading the
    // clock (a script that never waits): it says so every so many steps.
    // A headless run counts the steps as reads of its virtual clock (a busy
    // wait) and ends at its time limit.
    virtual void busyWork(uint32_t steps) { (void)steps; }
    // The process exits (host/ui/program_exit.h): a back-end with a thread
    // of its own finishes what it was asked and rests for good, so that
    // nothing of it runs while the libraries' exit work does.
    virtual void restForExit() {}
};

// The chosen back-end, made from the settings on first use.
Display& display();
// The chosen back-end when one has been made, else null (teardown never
// starts a back-end).
Display* displayIfMade();
// Replaces it (start-up and tests); null goes back to the settings' choice
// on next use. Returns the previous one.
std::unique_ptr<Display> useDisplay(std::unique_ptr<Display> d);

// Composes the visible windows into a buffer of the screen's size and
// depth, with the system palette as colour table on 8 bits: black desktop,
// top-level windows bottom to top, each followed by its children; borders
// and captions in light grey. Minimised windows are not shown.
PixelBuffer composeScreen();
// The same into a buffer kept by the caller, reused when it has the screen's
// size and depth.
void composeScreenInto(PixelBuffer& screen);

// The system palette (256 entries; on screens deeper than 8 bits the static
// colours and black).
void getSystemPalette(PaletteEntry* out);
// Foreground realisation of a logical palette: its entries 10 to 245 become
// the system palette's, one to one, and every window surface takes them.
// Returns whether anything changed.
bool realizeSystemPalette(const PaletteEntry* entries);
// Back to the static colours with black at 10 to 245.
void resetSystemPalette();

// DirectDraw (DDRAW.DLL) is not there: the programs' plain drawing runs.
inline bool directDrawAvailable() { return false; }

} // namespace host
