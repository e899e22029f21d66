// A program on the library with its own data files and resource search, as
// the launcher has them: it defines OpenDLLs, CloseDLLs, resLoad, resLoadNX
// and resUnload itself (resUnload taking a pointer, as the launcher's does),
// which links only while the library leaves its seven data files out of
// such a build. It then checks that the cache loads through its search.
// Exit code 0 when it does.
#include "qmxhooks.h"
#include "resutil.h"
#include "wapplic.h"
#include "wresfile.h"

#include <cstdio>
#include <cstring>

QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;
char FullCDPath[260];
int16_t CheckWINGDLL() { return 0; }
int16_t CheckSystem() { return 0; }
void PollEventQueue() {}
void ProcessEvent() {}
void CheckTerminate() {}
void EndSessionSave() {}
void LogoDriver() {}
void MarkPlayerRec() {}
void SetWatchCursor() {}
void SetArrowCursor() {}
void ResetTimer() {}
void ErrorMsg(const char* text) { std::fprintf(stderr, "%s\n", text); }
char* GetDataPath()
{
    static char path[] = "C:\\";
    return path;
}

namespace {

int searches = 0;

} // namespace

void OpenDLLs() {}
void CloseDLLs() {}

int16_t resLoadNX(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    ++searches;
    *handle = nullptr;
    *data = nullptr;
    if (std::strcmp(type, "TEXT") != 0 || number != 1)
        return 100;
    *handle = xGlobalAlloc(2);
    *data = xLockResource(*handle);
    std::memcpy(*data, "ok", 2);
    return 0;
}

void resLoad(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    resLoadNX(type, number, handle, data);
}

// This program's blocks are their own handles.
int16_t resUnload(void* data)
{
    if (!data)
        return 200;
    xGlobalFree(static_cast<HGLOBAL>(data));
    return 0;
}

const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD build =
        LauncherShell(OpenDLLs, CloseDLLs, resLoad, [](HGLOBAL handle) { return resUnload(handle); });
    return build;
}

int main(int argc, char** argv)
{
    // The shell is linked as in the program, though this check does not run it.
    if (argc > 1)
        return QMXRunProgram(argc, argv);
    QMXInitResource();
    const void* data = QMXLoadResource(1, "TEXT");
    const bool served = data && std::memcmp(data, "ok", 2) == 0 && searches == 1;
    QMXCloseResource();
    std::printf("%s\n", served ? "served by the program's search" : "not served by the program's search");
    return served ? 0 : 1;
}
