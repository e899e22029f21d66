#pragma once
// Input as the display back-ends report it, turned into the messages the
// programs expect. Every back-end (the headless timeline, the SDL window)
// calls these and nothing else, so both give the same messages:
// - input waits in the queue as it happened and finds its window as it is
//   taken, as the system's does;
// - the mouse goes to the capture window, else to the deepest visible window
//   under the pointer (client messages with client coordinates, non-client
//   messages with screen coordinates and the hit-test code); a press sends
//   WM_MOUSEACTIVATE and WM_SETCURSOR first;
// - a second press of the same button on the same window within 500 ms of
//   the first and at most 4 pixels away in each direction is a double click
//   when the window's class asks for them (CS_DBLCLKS): down, up,
//   double-click, up;
// - keys go to the focus window (else the active window) as WM_KEYDOWN and
//   WM_KEYUP, or WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is held, with the
//   key's scan code in bits 16-23 and bit 30 set on repeats; the characters
//   come from translateMessage, letters following Caps Lock (each press of
//   VK_CAPITAL turns it on or off);
// - activation, minimising, the close request and the shutdown query act on
//   the program's top-level windows.
#include <cstdint>

#include "host/ui/message.h"

namespace host {

enum class MouseButton { Left, Right, Middle };

inline constexpr uint32_t kDoubleClickTime = 500;
inline constexpr int32_t kDoubleClickDistance = 4;

// The pointer moved to a screen position.
void inputMouseMove(int32_t x, int32_t y);
// A button went down or up at the pointer's position.
void inputMouseButton(MouseButton button, bool down);
// A key went down (repeat: it was already down) or up.
void inputKey(int virtualKey, bool down, bool repeat = false);
// A character typed without a key of its own: a VK_PACKET press and release
// carrying it.
void inputCharacter(uint8_t character);
// Caps Lock as the host keyboard has it, where the back-end can tell (the
// SDL window, as it gets the keyboard back): set at once, without a key
// message. Presses of VK_CAPITAL through inputKey turn it on and off too.
void inputCapsLock(bool on);

// The program comes to the front (its last active top-level window is
// restored when minimised and activated) or goes to the background.
void inputActivate(bool active);
// The user minimises the program's window (WM_SYSCOMMAND SC_MINIMIZE).
void inputMinimize();
// The user asks the program's window to close (WM_SYSCOMMAND SC_CLOSE).
void inputCloseRequest();
// The system asks whether it may shut down: WM_QUERYENDSESSION to each
// top-level window; when all allow it, WM_ENDSESSION. Returns the answer.
bool inputShutdownQuery();

// Runs the orderly end a signal or the time limit asked for
// (host/system/ending.h), once, at a pass of the loop (the queue calls it):
// logs "signal NAME" for a signal; a session's end sends WM_QUERYENDSESSION
// to each top-level window, then WM_ENDSESSION (TRUE whatever they
// answered) and posts WM_QUIT, so that modal loops unwind too; a close posts
// the close command to the main window (the frontmost top-level window
// shown), and waits while none is shown. Each Ctrl+C is one close, the
// next not while the last one waits in the queue.
void runRequestedEnding();

// Gives queued input its window as it is taken (the queue calls it): the
// capture or the window under the point for the mouse (sending
// WM_MOUSEACTIVATE and WM_SETCURSOR), the focus for keys. False when it
// goes to no window and is dropped.
bool resolveInput(MSG& raw);

// Forgets the double-click state and the modifier keys (tests).
void resetInput();

} // namespace host
