#pragma once
// The asynchronous input state: what is down at the moment of the call, not
// at the time of the message being handled. Back-ends (headless timeline,
// SDL window) keep it current; the engine only reads it.
#include <cstdint>

namespace host {

// Windows virtual-key codes the engine asks about.
enum VirtualKey : int {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_F1 = 0x70, VK_F12 = 0x7B,
};

struct MousePosition {
    int32_t x = 0;
    int32_t y = 0;
};

// Mouse position in screen coordinates.
MousePosition asyncMousePosition();
// Whether a virtual key (mouse buttons included) is down now.
bool asyncKeyDown(int virtualKey);

// Whether Caps Lock is on: each press of the key turns it on or off.
bool asyncCapsLock();

// Back-ends report changes here.
void setAsyncMousePosition(int32_t x, int32_t y);
void setAsyncKeyDown(int virtualKey, bool down);
void setAsyncCapsLock(bool on);
// Everything up, Caps Lock off, pointer at (0, 0) (tests).
void resetAsyncInput();

} // namespace host
