// WAPPLIC: the input poll. Each poll pumps the sound and at most one window
// message; while the window is in the background it keeps pumping and does
// not return, so the program's frame logic stands still.
#include "wapplic.h"

#include "lipsutil.h"
#include "wsndfile.h"

#include "host/system/clock.h"
#include "host/system/input_state.h"
#include "host/ui/display.h"
#include "host/ui/queue.h"
#include "host/ui/virtual_time.h"
#include "host/ui/window.h"

namespace {

// Passes of the pump that follow a change of activation.
constexpr int16_t kBackgroundPasses = 4;
// Where the pump found nothing to do in the background, the program rests
// this long (input ends the rest at once).
constexpr uint32_t kBackgroundRestMs = 10;

bool inBackground()
{
    return host::isIconic(gWnd) || host::getActiveWindow() != gWnd;
}

// Nothing was waiting. Under the virtual clock time moves on: the empty
// poll itself moves it a step, and a program in the background waits for
// the next input. Under the real clock the empty poll has rested briefly;
// a program in the background rests longer, and a frame wait rests until
// its deadline. Input, and a sound buffer to refill, end either rest.
void rest(bool background, uint32_t deadline)
{
    if (host::virtualClock()) {
        if (background)
            host::display().waitForInput(true);
        return;
    }
    if (background) {
        host::display().rest(kBackgroundRestMs);
        return;
    }
    const uint32_t now = host::timeGetTime();
    if (deadline != 0 && int32_t(deadline - now) > 0)
        host::display().rest(deadline - now);
}

// The stage position of the pointer.
void readPointer()
{
    const host::MousePosition screen = host::asyncMousePosition();
    const host::POINT client = host::screenToClient(gWnd, host::POINT{screen.x, screen.y});
    gMouseX = int16_t(client.x - gXOffset);
    gMouseY = int16_t(client.y - gYOffset);
}

} // namespace

int16_t CheckEvent()
{
    return CheckEventUntil(0);
}

int16_t CheckEventUntil(uint32_t deadline)
{
    gCurrEvent = 0;
    for (;;) {
        sndDoTimeSlice();
        host::MSG msg;
        const bool found = host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE);
        if (found) {
            host::translateMessage(msg);
            host::dispatchMessage(msg);
            if (gSoundInfo == 1) {
                SoundToggle();
                gSoundInfo = 0;
            }
        }
        const bool background = inBackground();
        if (background) {
            SoundStop();
            gWaitFlag = kBackgroundPasses;
        }
        if (!found && gQuitFlag != -1)
            rest(background, deadline);
        if (gWaitFlag > 0) {
            --gWaitFlag;
            if (gQuitFlag != -1)
                continue;
        }
        break;
    }
    if (gCurrEvent == 0) {
        if (gEventCode == 0)
            readPointer();
        for (int i = 0; i < kPolledKeys; ++i) {
            if (host::getKeyState(keyInf[i]) < 0) {
                gCurrEvent = keyMap[i];
                break;
            }
        }
    }
    if (gSkip > 0) {
        --gSkip;
        return 0;
    }
    return gCurrEvent;
}

void WaitForClock(uint32_t deadline)
{
    for (;;) {
        sndDoTimeSlice();
        const uint32_t now = host::timeGetTime();
        if (int32_t(deadline - now) <= 0)
            return;
        // A stepping virtual clock moves as the busy wait reads it; a plain
        // one is moved here so that the wait ends.
        if (host::VirtualClock* virtualTime = host::virtualClock()) {
            if (!dynamic_cast<host::SteppingClock*>(virtualTime))
                virtualTime->advance(1);
        } else {
            host::display().rest(deadline - now);
        }
    }
}

void ClearEvents()
{
    gSkip = 2;
}

int16_t StillDown()
{
    return host::asyncKeyDown(host::VK_LBUTTON) || host::asyncKeyDown(host::VK_RBUTTON) ||
                   host::asyncKeyDown(host::VK_MBUTTON)
               ? 1
               : 0;
}

int16_t Button()
{
    return StillDown();
}
