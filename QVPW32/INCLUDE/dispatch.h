#pragma once
// DISPATCH: the program's side of the library's frame loop. PollEventQueue
// paces the frames and keeps each frame's first event; ProcessEvent hands it
// to the screen's key or mouse handler and runs one idle step: the quit
// overlay, the second overlay, a pending new screen (with its transition)
// or the current screen. A screen is a start function stored in
// gMainNewProc that installs its handlers with SetupHandlers. Also the
// program's small shared services: cursors, the error box, random numbers
// and the frame rate.
#include "qmxhooks.h"

#include <cstdint>

// Handler slots (gMainNewProc and gKeyboardHandler: qmxhooks.h).
extern QMXPROC gMainDisposeProc;
extern QMXPROC gMainIdleProc;
extern QMXPROC gMouseHandler;
// The quit overlay's slot.
extern QMXPROC gHelpNewProc;
extern QMXPROC gHelpDisposeProc;
extern QMXPROC gHelpIdleProc;
// The second overlay's slot (the grown-ups' progress overlay).
extern QMXPROC gPopNewProc;
extern QMXPROC gPopDisposeProc;
extern QMXPROC gPopIdleProc;

// Transition to the next screen, and the sound started with it; both used
// up at the screen change.
extern int16_t gTransitionFlag;
extern int16_t gTransitionSound;
// 1 while the system cursor is shown.
extern int16_t gShowCursor;
// Not 0 when the child came from the creative program's clubhouse (set by
// the users database at start-up).
extern int16_t gClubHouseFlag;

// Transition codes.
enum : int16_t {
    kTransitionErase = 0,
    kTransitionDissolve = 1,
    kTransitionNone = 2,
    kTransitionPictureFirst = 20,
    kTransitionPictureLast = 30,
};
// Transition pictures are animations 29510 to 29520.
constexpr int16_t kTransitionPictureBase = 29490;
constexpr int16_t kDefaultFramesPerSecond = 8;

void PollEventQueue();
void ProcessEvent();
void MainIdleFct();
void MainKeyEvent();
void MainMouseEvent();
void SetupHandlers(QMXPROC keyHandler, QMXPROC mouseHandler, QMXPROC disposeProc, QMXPROC idleProc);
void ResetHandlers();
void TransitionEffect(int16_t flag);
void ShowFullNewScreen();
void CheckTerminate();
// The program's termination work; once per run.
void ProgTerminate();
// framesPerSecond 0 keeps the rate.
void SetAnimSpeed(int16_t framesPerSecond);
void SetSpecialSpeed(int16_t speedChange);
void SetDefaultSpeed();
void ResetTimer();
void SetWatchCursor();
void SetArrowCursor();
void ErrorMsg(const char* msg);
// 0 for limit 0, else 0 to limit - 1; the same sequence in every run.
int16_t xRandom(int16_t limit);

// The dispatcher's own state as a fresh program has it: the frame clock,
// the first event ignored, termination not done, the random sequence at its
// start (for tests that run the program more than once in a process).
void ResetDispatcher();
