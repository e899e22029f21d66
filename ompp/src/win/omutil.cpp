// System utilities: clocks, screen, mouse and keyboard state, and the module
// record that silences the simple sound player at exit.
#include "omutil.h"

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/system/screen.h"
#include "ommodule.h"

// Sixtieths of a second, rounded down: 1000 ms gives 60, 16 ms gives 0 and 17 ms gives 1. The
// product is taken in double so that the multiplication cannot overflow.
uint32_t getTicks() {
    const uint64_t ms = host::timeGetTime();
    return static_cast<uint32_t>(static_cast<double>(ms) * 0.06);
}

uint32_t getMilliseconds() {
    return host::timeGetTime();
}

OMRect getScreenRect(int screen) {
    if (screen >= 1)
        return OMEmptyRect;
    const host::ScreenFormat f = host::screenFormat();
    return OMRect(0, 0, f.width, f.height);
}

int getColorDepth() {
    const host::ScreenFormat f = host::screenFormat();
    if (f.planes == 1)
        return f.bitsPerPixel;
    // Four planes of one bit each make four bits per pixel. A layout that is neither this nor
    // single-plane reports 0.
    if (f.planes == 4 && f.bitsPerPixel == 1)
        return 4;
    return 0;
}

// The button bits run right 1, middle 2, left 4, so left and right together give 5. A null buttons
// pointer skips the key queries.
OMPoint getMouseState(uint32_t* buttons) {
    const host::MousePosition pos = host::asyncMousePosition();
    if (buttons) {
        *buttons = 0;
        if (host::asyncKeyDown(host::VK_RBUTTON))
            *buttons |= 1;
        if (host::asyncKeyDown(host::VK_MBUTTON))
            *buttons |= 2;
        if (host::asyncKeyDown(host::VK_LBUTTON))
            *buttons |= 4;
    }
    return OMPoint(pos.x, pos.y);
}

int isControlKeyPressed() {
    return host::asyncKeyDown(host::VK_CONTROL) ? 1 : 0;
}

namespace {

void stopSystemSound() {
    host::playSystemSound(nullptr, 0);
}

const OMModule utilModule(nullptr, stopSystemSound);

} // namespace
