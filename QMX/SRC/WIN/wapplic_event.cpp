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
// Where the pump found nothing to do, an idle program gives the processor
// back: briefly while it runs its frames, longer while in the background.
constexpr uint32_t kForegroundRestMs = 1;
constexpr uint32_t kBackgroundRestMs = 10;

bool inBackground()
{
    return host::isIconic(gWnd) || host::getActiveWindow() != gWnd;
}

// Nothing was waiting. Under the virtual clock time moves on: the empty
// poll itself moves it a step, and a program in the background waits for
// the next input. Under the real clock the program sleeps a little.
void rest(bool background)
{
    if (host::virtualClock()) {
        if (background)
            host::display().waitForInput(true);
        return;
    }
    host::clock().wait(background ? kBackgroundRestMs : kForegroundRestMs);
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
            rest(background);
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
