// The toy program's hooks.
#include "toyprogram.h"

#include "qmxtrace.h"
#include "wapplic.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/screen.h"
#include "host/system/sysfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// Supplies the globals and hook functions that the library calls while it runs. A single Program
// record, reached through program(), holds the build, the callbacks a test sets and the counts of
// the run. Most hooks write their name to the call record, and several then hand over to that
// record's callbacks or answers. ProcessEvent is one frame: the screen procedure, then the test's
// callback, then the limits, which stop the run through gQuitFlag. Set callbacks after reset() or
// clear(), as both replace the whole record.
QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;

namespace toy {

namespace {

void openToyData()
{
    QMXTrace("OpenDLLs");
    if (program().openData)
        program().openData();
}

void closeToyData()
{
    QMXTrace("CloseDLLs");
    if (program().closeData)
        program().closeData();
}

} // namespace

// Until a test resets it, the toy runs the preschool program's build as
// the library has it.
namespace {

Program fresh()
{
    Program p;
    p.build = kPreschoolShell;
    return p;
}

} // namespace

Program& program()
{
    static Program p = fresh();
    return p;
}

void clear()
{
    program() = fresh();
}

std::string processTitle()
{
    return "Dewhollow " + std::to_string(::getpid());
}

SHELLBUILD withToyData(SHELLBUILD build)
{
    build.openDataFiles = openToyData;
    build.closeDataFiles = closeToyData;
    return build;
}

void reset()
{
    // The build keeps only a raw pointer to the title, so the string has to outlive this call.
    static std::string title;
    title = processTitle();
    program() = Program();
    SHELLBUILD build = withToyData(kPreschoolShell);
    build.title = title.c_str();
    program().build = build;
    gMainNewProc = nullptr;
    gKeyboardHandler = nullptr;
    gCursorType = 0;
    gUser = nullptr;
}

} // namespace toy

const SHELLBUILD& ShellBuild()
{
    return toy::program().build;
}

// As the preschool program tests it: the file in the system folder.
int16_t CheckWINGDLL()
{
    QMXTrace("CheckWINGDLL");
    const std::string folder = host::getSystemDirectory();
    // Without the check for an empty folder the test would look for the file in the root of the
    // current drive.
    return !folder.empty() && host::fileExists(folder + "\\WING32.DLL") ? 1 : 0;
}

// The display part of the preschool program's checks: the last command-line
// character chooses the buffer.
int16_t CheckSystem()
{
    QMXTrace("CheckSystem");
    const host::ScreenFormat screen = host::screenFormat();
    const bool palette8 = screen.planes == 1 && screen.bitsPerPixel == 8;
    gUseWING = 1;
    gUseDib = 0;
    gBitBltFlag = 1;
    gDevBmp = 0;
    switch (gCmdLine) {
    case '1':
        break;
    case '2':
        gUseWING = 0;
        // gBitBltFlag was set to 1 above, so the display alone decides: 8 bits in one plane gives
        // 0, any other format 1.
        gUseDib = palette8 && gBitBltFlag ? 0 : 1;
        break;
    case '3':
        gUseWING = 0;
        gUseDib = 1;
        break;
    default:
        break;
    }
    gNumColors = palette8 ? 256 : 0;
    return toy::program().systemAnswer;
}

void PollEventQueue()
{
    toy::Program& p = toy::program();
    // A test's own poll replaces the default entirely: it must set gEventCode itself, and polls
    // and pollTimes stay empty.
    if (p.poll) {
        p.poll();
        return;
    }
    gEventCode = CheckEvent();
    p.polls.push_back(gEventCode);
    p.pollTimes.push_back(host::timeGetTime());
}

void ProcessEvent()
{
    toy::Program& p = toy::program();
    // Runs before the count goes up, so in the first frame the callback sees frames at 1 and the
    // screen already stepped.
    if (gMainNewProc)
        gMainNewProc();
    ++p.frames;
    if (p.frame)
        p.frame();
    if (p.frames >= p.maxFrames) {
        ADD_FAILURE() << "the toy program ran out of frames";
        gQuitFlag = -1;
    }
    if (p.endAt && host::timeGetTime() >= p.endAt)
        gQuitFlag = -1;
}

void CheckTerminate()
{
    QMXTrace("CheckTerminate");
    if (toy::program().terminate)
        toy::program().terminate();
    else
        gQuitFlag = -1;
}

void EndSessionSave()
{
    QMXTrace("EndSessionSave");
}

void LogoDriver()
{
    QMXTrace("LogoDriver");
    // Clearing the pointer makes the screen run once; later frames find no procedure.
    gMainNewProc = nullptr;
}

void MarkPlayerRec()
{
    QMXTrace("MarkPlayerRec");
}

void SetWatchCursor()
{
    QMXTrace("SetWatchCursor");
}

void SetArrowCursor()
{
    QMXTrace("SetArrowCursor");
}

void ResetTimer()
{
    QMXTrace("ResetTimer");
}

char FullCDPath[260];

// The message goes to the call record, the host event log and the error
// output.
void ErrorMsg(const char* text)
{
    QMXTrace(std::string("ErrorMsg ") + text);
    host::logEvent("message", text);
    std::fprintf(stderr, "%s\n", text);
}

char* GetDataPath()
{
    // Points into the record's string, so it goes stale when dataPath is assigned or the toy is
    // reset.
    return toy::program().dataPath.data();
}
