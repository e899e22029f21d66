#pragma once
// The program's message queue. Two lines wait in it: posted messages, taken
// first, and input from the display back-end (mouse and keys, in the order
// they happened). Each retrieval is one pass of the program's loop: the
// end asked for from outside is run (host/ui/input.h), the display presents
// the screen and delivers the input that is due, an end asked for meanwhile
// is run, then a message is taken. When nothing waits the queue answers
// WM_PAINT for a window that needs painting; when there is nothing at all, a
// poll lets the back-end move virtual time on a step and a blocking wait lets
// it move to the next due input (see host/ui/display.h).
//
// The key state of a message (getKeyState) is the state as of the last
// input message taken from the queue, as the system keeps it.
#include <cstdint>
#include <functional>

#include "host/ui/message.h"

namespace host {

// Queues a message for a window (or for the program when hwnd is null).
// False for a handle that is not a window.
bool postMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int exitCode);

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the first message for the
// window (any window when null) within [first, last] (all when both are 0);
// a posted WM_QUIT comes whatever the range. False when there is none; the
// back-end's poll wait runs then.
bool peekMessage(MSG& msg, HWND hwnd, uint32_t first, uint32_t last, uint32_t remove);
// Waits until a message comes and takes it; false for WM_QUIT.
bool getMessage(MSG& msg, HWND hwnd, uint32_t first, uint32_t last);

// Posts the character message a key-down makes, next in line, with the
// key-down's long parameter. True when it made one.
bool translateMessage(const MSG& msg);
// Calls the procedure of the message's window; 0 without a window.
LRESULT dispatchMessage(const MSG& msg);

// The state of a key as of the last input message taken: negative while it
// is down (bit 15 set), bit 0 toggled on each press.
int16_t getKeyState(int virtualKey);

// Drops every queued message within [first, last] without a pass of the
// loop (no input is delivered and no time moves).
void removeMessages(uint32_t first, uint32_t last);

// Counts retrievals: one per peekMessage or getMessage call and one per
// wake-up of a blocking wait.
uint64_t loopPasses();

// Runs at the start of every retrieval, so also each time a blocking wait
// wakes up: news from outside the program's windows (a second copy asking
// it to come to the front) reaches a waiting loop by posting a message from
// here. An empty hook removes it.
void setPassHook(std::function<void()> hook);

// Input messages are added by host/ui/input.h. Empties the queue (tests).
void clearQueue();

// --- For the input layer and the window tree.

// A message with the time and the pointer's screen position of now.
MSG stampedMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
// Queues an input message in the order it happened.
void queueInput(const MSG& msg);
// Posts a message ahead of all other posted messages.
void postMessageFirst(const MSG& msg);
// Takes the key and button state of an input message into the key state
// (as the message is being taken).
void noteInputKeys(const MSG& msg);
// Sets a key's toggle (bit 0) without a press: Caps Lock as the host reports
// it when the program gets the keyboard back.
void setKeyToggled(int virtualKey, bool toggled);
// Drops every queued message of a window.
void dropMessagesFor(HWND hwnd);
// Whether a posted message of this kind (any window) waits to be taken.
bool isPostedWaiting(uint32_t message, WPARAM wParam);

} // namespace host
