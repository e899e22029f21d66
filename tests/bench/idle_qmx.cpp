// The idle benchmark's older-library program: the library's window, its
// screen buffer and a frame loop paced as the programs pace theirs, at rest.
// Measures itself (idle_report.h).
#include "idle_report.h"
#include "qmxhooks.h"
#include "wapplic.h"
#include "wscreen.h"

namespace {

double gSeconds = 10;
idlebench::Meter* gMeter = nullptr;

// The frame clock: the end of the current frame and the frame count.
uint32_t gDelay = 0;
int gFrameCount = 0;

} // namespace

// The program's hooks, as a program at rest has them.
QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;
int16_t CheckWINGDLL() { return 0; }
int16_t CheckSystem()
{
    gUseWING = 0;
    gUseDib = 1;
    gNumColors = 256;
    return 1;
}
void CheckTerminate() { gQuitFlag = -1; }
void EndSessionSave() {}
void LogoDriver() {}
void MarkPlayerRec() {}
void SetWatchCursor() {}
void SetArrowCursor() {}
void ResetTimer() { gDelay = timerGetMilliSecondCount() + uint32_t(gTimerSpeed); }
char* GetDataPath()
{
    static char path[] = "C:\\";
    return path;
}
const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD build = LauncherShell(nullptr, nullptr, nullptr, nullptr);
    return build;
}

// Frame pacing: poll until the frame's time is over, keeping the frame's
// first event; twelve frames in seventeen are a millisecond longer; a loop
// that ends more than half a frame late starts the schedule again.
void PollEventQueue()
{
    gEventCode = 0;
    uint32_t now = 0;
    for (;;) {
        now = timerGetMilliSecondCount();
        if (now > gDelay || gQuitFlag == -1)
            break;
        const int16_t event = CheckEventUntil(gDelay + 1);
        if (gEventCode == 0)
            gEventCode = event;
    }
    gDelay += uint32_t(gTimerSpeed) + (gFrameCount < 12 ? 1 : 0);
    gFrameCount = (gFrameCount + 1) % 17;
    if (now + uint32_t(gTimerSpeed / 2) > gDelay)
        gDelay = now + uint32_t(gTimerSpeed);
}

// One frame: the measurement counts frames as the loop's passes.
void ProcessEvent()
{
    if (!gMeter) {
        static idlebench::Meter meter(gSeconds);
        gMeter = &meter;
    }
    if (gMeter->pass())
        gQuitFlag = -1;
}

int main(int argc, char** argv)
{
    gSeconds = idlebench::measureSeconds(argc, argv);
    return QMXRunProgram(argc, argv);
}
