// qmxtool as a program of the older library: the hooks a program supplies,
// the data it opens, and its first screen, which runs the command.
#include "tools/qmxtool.h"

#include "qmxhooks.h"
#include "wapplic.h"
#include "wqmxres.h"
#include "wresfile.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/system/paths.h"
#include "host/system/program.h"
#include "host/system/program_resources.h"
#include "host/ui/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;
char FullCDPath[260];

namespace {

struct Run {
    std::string data;
    qmxtool::Screen screen = nullptr;
    std::vector<std::string> args;
    bool ran = false;
    void (*frame)() = nullptr;
    int exitCode = 0;
    uint32_t nextFrame = 0;
    // Commands on the players' folder open no data files.
    bool noData = false;
    std::string dataPath = "C:\\";
    bool errorsToOutput = false;
};

Run& run()
{
    static Run r;
    return r;
}

// One container file stands for each of the seven data files.
int16_t gSingleFile;

void openData()
{
    if (run().noData)
        return;
    if (std::filesystem::is_directory(run().data)) {
        OpenDLLs();
        return;
    }
    const auto path = host::paths().toWindows(std::filesystem::absolute(run().data).string());
    gSingleFile = path ? xLoadLibrary(path->c_str()) : 0;
    if (!gSingleFile) {
        gQuitFlag = 1;
        return;
    }
    for (int16_t& handle : DLLInfo)
        handle = gSingleFile;
}

void closeData()
{
    if (run().noData)
        return;
    if (!gSingleFile) {
        CloseDLLs();
        return;
    }
    xFreeLibrary(gSingleFile);
    gSingleFile = 0;
    for (int16_t& handle : DLLInfo)
        handle = 0;
}

// Whether a data file holds the resource and its bytes: a container cut
// short lists resources whose bytes it no longer has, and loading one would
// take the library's fatal path (dialog 4011, then the end of the program)
// where the tool reports missing data.
bool holdsBytes(const char* type, int16_t number)
{
    for (int16_t file : DLLInfo) {
        const int16_t found = file && type ? xFindResource(file, number, type) : 0;
        if (const int16_t stream = found ? xAccessResource(file, found) : 0) {
            xClose(stream);
            return true;
        }
    }
    return false;
}

} // namespace

const SHELLBUILD& ShellBuild()
{
    static const std::string title = "qmxtool " + std::to_string(host::currentProcessId());
    static SHELLBUILD build = [] {
        SHELLBUILD b = kPreschoolShell;
        b.title = title.c_str();
        b.openDataFiles = openData;
        b.closeDataFiles = closeData;
        b.holdsResource = holdsBytes;
        return b;
    }();
    return build;
}

int16_t CheckWINGDLL()
{
    return 0;
}

// The device-independent buffer: what the tool prints does not depend on
// the display.
int16_t CheckSystem()
{
    gUseWING = 0;
    gUseDib = 1;
    gDevBmp = 0;
    gNumColors = 256;
    return 1;
}

// The frame loop's pacing: polls until the frame's time.
void PollEventQueue()
{
    gEventCode = 0;
    do {
        const int16_t event = CheckEvent();
        if (!gEventCode)
            gEventCode = event;
    } while (gQuitFlag != -1 && int32_t(host::timeGetTime() - run().nextFrame) < 0);
    run().nextFrame = host::timeGetTime() + uint32_t(gTimerSpeed);
}

void ProcessEvent()
{
    if (gMainNewProc)
        gMainNewProc();
    else if (run().frame)
        run().frame();
}

void CheckTerminate()
{
    gQuitFlag = -1;
}

// The tool keeps no player's data.
void EndSessionSave() {}

// The first screen runs the command; the program ends with it.
void LogoDriver()
{
    gMainNewProc = nullptr;
    run().ran = true;
    run().exitCode = run().screen(run().args);
    if (run().exitCode != 0 || !run().frame)
        gQuitFlag = -1;
}

void MarkPlayerRec() {}
void SetWatchCursor() {}
void SetArrowCursor() {}
void ResetTimer() {}

void ErrorMsg(const char* text)
{
    if (run().errorsToOutput)
        std::printf("error %s\n", text);
    else
        std::fprintf(stderr, "qmxtool: %s\n", text);
}

char* GetDataPath()
{
    return run().dataPath.data();
}

namespace qmxtool {

void runEachFrame(void (*step)())
{
    run().frame = step;
}

void printErrorsAsOutput()
{
    run().errorsToOutput = true;
}

int runOnPlayersFolder(const std::string& folder, Screen screen, const std::vector<std::string>& args)
{
    std::string path = host::paths().toWindows(std::filesystem::absolute(folder).lexically_normal().string()).value_or("");
    if (path.empty()) {
        std::fprintf(stderr, "qmxtool: %s is not on a mapped drive\n", folder.c_str());
        return kUsageError;
    }
    if (path.back() != '\\')
        path += '\\';
    run().dataPath = path;
    run().noData = true;
    run().screen = screen;
    run().args = args;
    host::Instance instance = host::loadProgramInstance();
    WinMain(&instance, nullptr, "", host::SW_SHOWNORMAL);
    return run().ran ? run().exitCode : kUsageError;
}

int runWithData(const std::string& data, Screen screen, const std::vector<std::string>& args)
{
    run().data = data;
    run().screen = screen;
    run().args = args;
    if (std::filesystem::is_directory(data)) {
        // The folder stands where the programs expect the CD's root.
        std::string folder =
            host::paths().toWindows(std::filesystem::absolute(data).lexically_normal().string()).value_or("");
        while (!folder.empty() && folder.back() == '\\')
            folder.pop_back();
        std::snprintf(FullCDPath, sizeof FullCDPath, "%s\\", folder.c_str());
    }
    host::Instance instance = host::loadProgramInstance();
    WinMain(&instance, nullptr, "", host::SW_SHOWNORMAL);
    if (!run().ran) {
        std::fprintf(stderr, "qmxtool: the data in %s cannot be opened\n", data.c_str());
        return kUsageError;
    }
    return run().exitCode;
}

} // namespace qmxtool
