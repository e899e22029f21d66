// DISPATCH: frame pacing, event dispatch and the idle step's priorities.
#include "dispatch.h"

#include <cstddef>
#include <iterator>

#include "keycodes.h"
#include "progbuild.h"
#include "quit.h"
#include "syspaths.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "transitn.h"
#include "wapplic.h"
#include "wscreen.h"
#include "wsndfile.h"

#include "host/system/ending.h"
#include "host/ui/cursor.h"
#include "host/ui/dialog_message_box.h"
#include "host/ui/loop_nesting.h"

QMXPROC gMainNewProc;
QMXPROC gMainDisposeProc;
QMXPROC gMainIdleProc;
QMXPROC gKeyboardHandler;
QMXPROC gMouseHandler;
QMXPROC gHelpNewProc;
QMXPROC gHelpDisposeProc;
QMXPROC gHelpIdleProc;
QMXPROC gPopNewProc;
QMXPROC gPopDisposeProc;
QMXPROC gPopIdleProc;
int16_t gTransitionFlag;
int16_t gTransitionSound;
int16_t gCursorType;
int16_t gShowCursor = 1;
int16_t gClubHouseFlag = 0;

namespace {

// The end of the current frame on the multimedia clock.
uint32_t gDelay;
// The frame's place in the cycle of 17 (12 longer frames, 5 plain).
int16_t count;
// 0: the event of the next frame is ignored.
int16_t eventAvail;
bool terminated;
// The player's record was written for the end (EndSessionSave or the
// termination): not again.
bool savedForEnd;
// A quit request met while a screen's code runs: the dispatcher takes it
// once that code has returned.
bool terminatePending;
uint32_t randomSeed = 1;

constexpr int16_t kCycleFrames = 17;
constexpr int16_t kLongerFrames = 12;

// Clock comparisons that hold across the clock's wrap.
bool later(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

bool notEarlier(uint32_t a, uint32_t b)
{
    return int32_t(a - b) >= 0;
}

// A screen's code runs while one of these is held: the main screen's (its
// handlers, its start), the help overlay's and the pop-up's. Each is known
// by its slot, and its dispose function is not called while it runs.
class ScreenCode {
public:
    explicit ScreenCode(const QMXPROC& slot) : own_(&slot) {}

private:
    host::OwnCodeRunning own_;
};

const char* screenName(const QMXPROC& slot)
{
    if (&slot == &gHelpDisposeProc)
        return "the help overlay";
    if (&slot == &gPopDisposeProc)
        return "the pop-up screen";
    return "the main screen";
}

// Disposes a screen through its slot's function; ends the process when the
// screen's own code is still running.
void disposeScreen(const QMXPROC& slot)
{
    host::checkNotRunning(&slot, screenName(slot));
    slot();
}

bool screenCodeRunning()
{
    return host::ownCodeRunning(&gMainDisposeProc) || host::ownCodeRunning(&gHelpDisposeProc) ||
           host::ownCodeRunning(&gPopDisposeProc);
}

// A quit request that met a screen's code is taken once it has returned.
void takePendingTerminate()
{
    if (!terminatePending)
        return;
    terminatePending = false;
    CheckTerminate();
}

void savePlayerForEnd()
{
    if (savedForEnd)
        return;
    savedForEnd = true;
    if (ProgramBuild().updatePlayerRec)
        ProgramBuild().updatePlayerRec();
}

// Keeps the poll's event when the frame has none yet.
void keepEvent(int16_t event)
{
    if (gEventCode == 0)
        gEventCode = event;
}

// The preschool program's frames: a schedule of deadlines, each gTimerSpeed
// (+1 on 12 frames of 17) after the last, restarted rather than caught up.
void pollOnSchedule()
{
    gEventCode = CheckEventUntil(gDelay + 1);
    uint32_t now = 0;
    for (;;) {
        cUpdateCursor();
        now = timerGetMilliSecondCount();
        if (later(now, gDelay))
            break;
        keepEvent(CheckEventUntil(gDelay + 1));
        if (gQuitFlag == -1)
            break;
    }
    if (++count == kCycleFrames)
        count = 0;
    gDelay += uint32_t(gTimerSpeed) + (count < kLongerFrames ? 1 : 0);
    if (later(now + uint32_t(gTimerSpeed / 2), gDelay))
        gDelay = now + uint32_t(gTimerSpeed);
}

// The launcher's frames: each deadline a frame after the clock was last
// read; a clock found more than a frame before the deadline went back.
void pollFromLastRead()
{
    gEventCode = 0;
    uint32_t now = 0;
    for (;;) {
        keepEvent(CheckEventUntil(gDelay));
        now = timerGetMilliSecondCount();
        if (notEarlier(now, gDelay) || int32_t(gDelay - now) > gTimerSpeed || gQuitFlag == -1)
            break;
    }
    gDelay = now + uint32_t(gTimerSpeed);
}

// An overlay's slot: its start function runs once (its dispose function is
// not set yet); the caller then runs its per-frame function, which the
// start function may just have installed.
void startOverlay(QMXPROC newProc, const QMXPROC& disposeSlot)
{
    SetDefaultSpeed();
    if (!disposeSlot) {
        SetWatchCursor();
        {
            const ScreenCode own(disposeSlot);
            newProc();
        }
        ClearEvents();
        SetArrowCursor();
    }
}

void runOverlay(QMXPROC idleProc, const QMXPROC& disposeSlot)
{
    if (!idleProc)
        return;
    const ScreenCode own(disposeSlot);
    idleProc();
}

void closeOverlay(const QMXPROC& disposeSlot)
{
    disposeScreen(disposeSlot);
    ClearEvents();
    SetArrowCursor();
}

void startTransitionSound()
{
    if (gTransitionSound) {
        SoundStart(gTransitionSound);
        gTransitionSound = 0;
    }
}

void changeScreen()
{
    SetWatchCursor();
    if (gMainDisposeProc) {
        disposeScreen(gMainDisposeProc);
        TransitionEffect(gTransitionFlag);
        gTransitionFlag = 0;
        startTransitionSound();
        gMainDisposeProc = nullptr;
    }
    sndDoTimeSlice();
    if (ProgramBuild().cursorTypeResetOnChange)
        gCursorType = 0;
    SetDefaultSpeed();
    {
        const ScreenCode own(gMainDisposeProc);
        gMainNewProc();
    }
    sndDoTimeSlice();
    ShowFullNewScreen();
    startTransitionSound();
    ClearEvents();
    SetArrowCursor();
}

// A transition picture centred on the working frame, erased first unless
// the picture is as wide as the stage. One no open file holds is left out.
void showTransitionPicture(int16_t number)
{
    A* picture = AnimHeld(number) ? LoadAnimatingObject(number) : nullptr;
    if (picture) {
        const int16_t width = GetFrameWidth(picture, 0);
        const int16_t height = GetFrameHeight(picture, 0);
        if (width != kStageWidth)
            EraseOffScreen();
        AODrawCel(picture, 0, int16_t((kStageWidth - width) / 2), int16_t((kStageHeight - height) / 2));
        UnloadAnimatingObject(picture);
    }
    ShowFullNewScreen();
}

} // namespace

void PollEventQueue()
{
    if (ProgramBuild().paceFromLastRead)
        pollFromLastRead();
    else
        pollOnSchedule();
}

void ProcessEvent()
{
    if (gActive && gQuitFlag != -1) {
        if (eventAvail == 0) {
            eventAvail = 1;
        } else if (gEventCode != 0) {
            {
                const ScreenCode own(gMainDisposeProc);
                if (gEventCode & kMouseEvent)
                    MainMouseEvent();
                else
                    MainKeyEvent();
            }
            takePendingTerminate();
            // Once a child is signed in, every handled event is followed by
            // a frame whose event is ignored.
            if (gSigninFlag == 99) {
                ClearEvents();
                eventAvail = 0;
            }
        }
        if (gQuitFlag != -1)
            MainIdleFct();
    }
    takePendingTerminate();
    if (gQuitFlag == -1)
        ProgTerminate();
}

void MainIdleFct()
{
    if (gHelpNewProc) {
        startOverlay(gHelpNewProc, gHelpDisposeProc);
        runOverlay(gHelpIdleProc, gHelpDisposeProc);
        return;
    }
    if (gHelpDisposeProc) {
        closeOverlay(gHelpDisposeProc);
        return;
    }
    if (gPopNewProc) {
        startOverlay(gPopNewProc, gPopDisposeProc);
        runOverlay(gPopIdleProc, gPopDisposeProc);
        return;
    }
    if (gPopDisposeProc) {
        closeOverlay(gPopDisposeProc);
        return;
    }
    if (gMainNewProc) {
        changeScreen();
        return;
    }
    if (!gActive)
        return;
    if (gMainIdleProc) {
        const ScreenCode own(gMainDisposeProc);
        gMainIdleProc();
    }
    switch (gQuitFlag) {
    case 0:
        break;
    case -1:
        ProgTerminate();
        gActive = 0;
        break;
    case -2:
        if (ProgramBuild().confirmedQuitWaits)
            break;
        [[fallthrough]];
    default:
        gHelpNewProc = QuitProc;
        gQuitFlag = 1;
        break;
    }
}

void MainKeyEvent()
{
    if (gKeyboardHandler)
        gKeyboardHandler();
    else if (gEventCode == kEscape)
        CheckTerminate();
}

void MainMouseEvent()
{
    if (gMouseHandler)
        gMouseHandler();
}

void SetupHandlers(QMXPROC keyHandler, QMXPROC mouseHandler, QMXPROC disposeProc, QMXPROC idleProc)
{
    gKeyboardHandler = keyHandler;
    gMouseHandler = mouseHandler;
    gMainDisposeProc = disposeProc;
    gMainIdleProc = idleProc;
    gMainNewProc = nullptr;
}

void ResetHandlers()
{
    gMouseHandler = nullptr;
    gKeyboardHandler = nullptr;
    gMainIdleProc = nullptr;
    gMainDisposeProc = nullptr;
}

void TransitionEffect(int16_t flag)
{
    if (ProgramBuild().eraseTransitions || flag == kTransitionErase) {
        EraseOffScreen();
        ShowFullNewScreen();
        return;
    }
    if (flag == kTransitionDissolve) {
        dissolve(0, kStageHeight, kStageWidth, kStageHeight, 0, 0);
        BlackBackground();
        return;
    }
    if (flag >= kTransitionPictureFirst && flag <= kTransitionPictureLast)
        showTransitionPicture(int16_t(flag + kTransitionPictureBase));
}

void ShowFullNewScreen()
{
    Copy2Screen(0, 0, kStageWidth, kStageHeight);
}

void CheckTerminate()
{
    // Nothing is disposed under a screen's own code (its key handler, or a
    // dialog its code opened, whose loop takes the close): the dispatcher
    // takes the request once that code has returned.
    if (screenCodeRunning()) {
        terminatePending = true;
        return;
    }
    if (gQuitFlag == 0 && gSigninFlag > 0) {
        if (gHelpDisposeProc)
            disposeScreen(gHelpDisposeProc);
        gQuitFlag = 1;
        gHelpNewProc = QuitProc;
        return;
    }
    // Ends without asking: a close a signal asked for is accepted.
    host::answerClose(true);
    gQuitFlag = -1;
    ProgTerminate();
}

void ProgTerminate()
{
    if (terminated)
        return;
    terminated = true;
    const PROGRAMBUILD& build = ProgramBuild();
    savePlayerForEnd();
    if (build.disposeGameFirst && build.disposeGame)
        build.disposeGame();
    // The functions as they stand now: a dispose may clear another's slot.
    const QMXPROC disposes[] = {gHelpDisposeProc, gPopDisposeProc, gMainDisposeProc};
    const QMXPROC* slots[] = {&gHelpDisposeProc, &gPopDisposeProc, &gMainDisposeProc};
    for (size_t i = 0; i < std::size(disposes); ++i) {
        if (disposes[i]) {
            host::checkNotRunning(slots[i], screenName(*slots[i]));
            disposes[i]();
        }
    }
    if (!build.disposeGameFirst && build.disposeGame)
        build.disposeGame();
    if (build.chainStudioAtEnd && gClubHouseFlag != 0)
        launchStudio();
}

void EndSessionSave()
{
    savePlayerForEnd();
}

void SetAnimSpeed(int16_t framesPerSecond)
{
    if (framesPerSecond == 0)
        return;
    gTimerSpeed = int16_t(1000 / framesPerSecond - ProgramBuild().frameShortening);
}

void SetSpecialSpeed(int16_t speedChange)
{
    gTimerSpeed = int16_t(gTimerSpeed - speedChange);
}

void SetDefaultSpeed()
{
    SetAnimSpeed(kDefaultFramesPerSecond);
}

void ResetTimer()
{
    gDelay = timerGetMilliSecondCount() + uint32_t(gTimerSpeed);
}

void SetWatchCursor()
{
    if (gCursorType == 0)
        gCursorType = -1;
    cUpdateCursor();
    if (gShowCursor == 0) {
        host::showCursor(true);
        gShowCursor = 1;
    }
    host::setCursor(host::loadSystemCursor(host::IDC_WAIT));
}

void SetArrowCursor()
{
    if (gCursorType == -1)
        gCursorType = 0;
    if (gCursorIndx > 1) {
        // The library draws the program's cursor.
        if (gShowCursor) {
            host::showCursor(false);
            gShowCursor = 0;
        }
        return;
    }
    if (gShowCursor == 0) {
        host::showCursor(true);
        gShowCursor = 1;
    }
    host::setCursor(gCursor);
}

void ErrorMsg(const char* msg)
{
    host::messageBox(gWnd, msg, "ERROR", host::MB_OK);
}

int16_t xRandom(int16_t limit)
{
    if (limit == 0)
        return 0;
    randomSeed = randomSeed * 22695477u + 1u;
    const int16_t value = int16_t((randomSeed >> 16) & 0x7FFF);
    return int16_t(value % limit);
}

void ResetDispatcher()
{
    gDelay = 0;
    count = 0;
    eventAvail = 0;
    terminated = false;
    savedForEnd = false;
    terminatePending = false;
    randomSeed = 1;
}
