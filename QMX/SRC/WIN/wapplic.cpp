// WAPPLIC: the program entry and its start-up and tear-down, and the small
// window-level commands.
#include "wapplic.h"

#include "resutil.h"
#include "asequtil.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "wsndfile.h"
#include "windlog.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/system/input_state.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "host/ui/legacy_window.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "host/ui/wing.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Takes the program from its command line to its exit code: a check for a running copy, the
// window, the system check, then frames of PollEventQueue and ProcessEvent until gQuitFlag is -1.
// The globals are shared with the window procedure and the input poll, which set the event,
// pointer and quit values. Games differ through the SHELLBUILD record, whose optional hooks and
// switches are tested before use.
host::HWND gWnd;
host::Instance* gInstance;
host::HCURSOR gCursor;
int16_t gCmdLine;
// 0 while running; -1 ends the frame loop, and 1 leaves it turning for the quit overlay.
int16_t gQuitFlag;
int16_t gActive;
int16_t gSigninFlag;
int16_t gTimerSpeed;
// Further passes CheckEventUntil makes before it returns; activation messages set 2, DoMenu and
// the background set 4.
int16_t gWaitFlag;
int16_t gCurrEvent;
int16_t gEventCode;
int16_t gKeyEvent;
int16_t gKeyControl;
int16_t gSoundInfo;
// Number of polls that still report no event; ClearEvents sets 2.
int16_t gSkip;
int16_t gMouseX;
int16_t gMouseY;
// Client position of the stage's left edge; subtracted from client coordinates to give stage ones.
int16_t gXOffset;
int16_t gYOffset;
int16_t gPrevXOffset;
int16_t gPrevYOffset;
int16_t gVersion;
int16_t gFont;

// Paired by index with keyMap: when keyInf[i] is down and no event is pending, the poll reports
// keyMap[i], so 0x70 gives 0x170. The first key found down wins.
const int keyInf[kPolledKeys] = {
    host::VK_LEFT, host::VK_RIGHT, host::VK_UP, host::VK_DOWN, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78,
};
const int16_t keyMap[kPolledKeys] = {
    0x25, 0x27, 0x26, 0x28, 0x170, 0x171, 0x172, 0x173, 0x174, 0x175, 0x176, 0x177, 0x177,
};

namespace {

constexpr size_t kMaxTitle = 255;
// The window is this much wider than the desktop.
constexpr int32_t kExtraWidth = 2;

// The title: the program's fixed one, else its string resource.
std::string windowTitle(const SHELLBUILD& build, host::Instance* instance)
{
    if (build.title)
        return std::string(build.title).substr(0, kMaxTitle);
    return host::loadProgramString(instance, uint16_t(kTitleString), kMaxTitle);
}

int16_t lastCharacter(const char* commandLine)
{
    const size_t length = commandLine ? std::strlen(commandLine) : 0;
    // The uint8_t step keeps characters above 127 positive; a null or empty command line gives 0.
    return length ? int16_t(uint8_t(commandLine[length - 1])) : 0;
}

bool registerShellClass(const SHELLBUILD& build)
{
    host::WindowClass windowClass;
    windowClass.style = host::CS_BYTEALIGNCLIENT | host::CS_CLASSDC;
    windowClass.procedure = MainWndProc;
    windowClass.cursor = gCursor;
    windowClass.name = build.className;
    // Registration may fail because the class already exists, which is good enough to go on.
    return host::registerClass(windowClass) || host::isClassRegistered(build.className);
}

// Steps 10 to 13 of start-up: the library's set-up, the frame loop and the
// tear-down of what the set-up made.
void runProgram(const SHELLBUILD& build)
{
    SetupLIPS();
    WinSetup();
    // WinSetup has just cleared gQuitFlag, so a nonzero value here was set while the data files
    // were opened. In that case, or without a screen buffer, both the set-up and its tear-down are
    // skipped.
    if (gQuitFlag == 0 && InitVScreen()) {
        QMXInitResource();
        InitAnim();
        smQuerySoundHardware();
        smInit();
        cClearClip();
        if (build.defaultFont)
            gFont = fntNew(kShellFont);
        gActive = 1;
        while (gQuitFlag != -1) {
            {
                // The frame's poll is the main loop's retrieval; what
                // ProcessEvent runs is the program's code.
                const host::MainLoopRetrieval mainLoop;
                PollEventQueue();
            }
            ProcessEvent();
        }
        if (build.defaultFont)
            fntDispose(gFont);
        smEnd();
        cRemoveCursorAO();
        CloseAnim();
        QMXCloseResource();
        TermVScreen();
    }
    // Outside the block because WinSetup may have opened the data files even when no frame ran.
    WinCleanUp();
    ClearLIPS();
}

} // namespace

int WinMain(host::Instance* hInstance, host::Instance* hPrevInstance, const char* lpszCmdLine, int nCmdShow)
{
    const SHELLBUILD& build = ShellBuild();
    const std::string title = windowTitle(build, hInstance);

    // One copy per class and title.
    if (host::HWND previous = host::findWindow(build.className, title.c_str())) {
        // MainWndProc answers WM_USER with 1 by restoring or activating its window.
        if (hPrevInstance)
            host::postMessage(previous, host::WM_USER, 1, 0);
        return 0;
    }
    // Held until WinMain returns; it also stops a copy started before the first one has a window
    // to find.
    const std::unique_ptr<host::InstanceLock> instanceLock = host::lockClassAndTitle(build.className, title);
    if (!instanceLock)
        return 0;

    gWnd = nullptr;
    gInstance = hInstance;
    gCmdLine = lastCharacter(lpszCmdLine);
    SetWatchCursor();
    if (gCmdLine != '2' && gCmdLine != '3' && CheckWINGDLL()) {
        if (host::wingLoadLibrary())
            host::wingFreeLibrary();
    }

    // Must come before registerShellClass, which puts gCursor into the window class.
    gCursor = host::loadProgramCursor(hInstance, uint16_t(kShellCursor));
    if (!registerShellClass(build))
        return 0;
    HandleTaskBar(0);

    const host::RECT desktop = host::getDesktopRect();
    // WM_CREATE posts WM_USER with 0, which makes LogoDriver the first gMainNewProc once it is
    // dispatched. A 1920 by 1080 desktop gives a window 1922 wide.
    gWnd = host::createWindow(build.className, title, host::WS_POPUP, desktop.left, desktop.top,
                              desktop.right + kExtraWidth, desktop.bottom, nullptr);
    if (gWnd) {
        host::showWindow(gWnd, host::SW_SHOWNORMAL);
        host::updateWindow(gWnd);
        SetWatchCursor();
        if (CheckSystem())
            runProgram(build);
    }
    HandleTaskBar(1);
    // An end asked for from outside (a signal, the time limit) gives its
    // exit code once the program has cleaned up.
    if (host::endingUnderway())
        std::exit(host::endingExitCode());
    return 0;
}

void WinSetup()
{
    // The defaults go in before the hook runs, so that what openDataFiles sets, a quit included,
    // is kept.
    gTimerSpeed = kDefaultTimerSpeed;
    gQuitFlag = 0;
    gWaitFlag = 0;
    if (ShellBuild().openDataFiles)
        ShellBuild().openDataFiles();
}

void WinCleanUp()
{
    if (ShellBuild().closeDataFiles)
        ShellBuild().closeDataFiles();
}

void HandleTaskBar(int16_t State)
{
    // Shown whatever State says: the callers' 0 (start, active) and 1 (end,
    // background) both leave it up.
    if (!ShellBuild().taskBar)
        return;
    if (host::HWND tray = host::findWindow("Shell_TrayWnd", nullptr))
        host::showWindow(tray, host::SW_SHOW);
}

void DoMenu(host::HWND hwnd, int16_t command)
{
    // The poll that dispatched this command makes four more passes before it returns, unless the
    // program is quitting.
    gWaitFlag = 4;
    switch (command) {
    case kCmdQuit:
        CheckTerminate();
        break;
    case kCmdVersion:
        if (host::isIconic(hwnd))
            host::showWindow(hwnd, host::SW_RESTORE);
        // WinG is preferred when both flags are set; with neither, the previous gVersion stands if
        // it is in range.
        if (gUseWING)
            gVersion = kVersionWinG;
        else if (gUseDib)
            gVersion = kVersionDib;
        if (gVersion < kVersionWinG || gVersion > kVersionLast)
            gVersion = kVersionWinG;
        cContinueDialog(gVersion);
        break;
    default:
        break;
    }
}

uint32_t timerGetMilliSecondCount()
{
    return host::timeGetTime();
}

int QMXRunProgram(int argc, char** argv)
{
    const std::string commandLine = host::startProcess(argc, argv);
    // Lives in this frame for the whole run, since gInstance points to it.
    host::Instance instance = host::loadProgramInstance();
    return WinMain(&instance, nullptr, commandLine.c_str(), host::SW_SHOWNORMAL);
}
