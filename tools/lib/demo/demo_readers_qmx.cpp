// The older library's side of the demo's readers. Linking the library makes
// this a program of it, so the hooks a program supplies are here too; none
// of them runs, since no window or screen is ever made.
#include "tools/lib/demo/demo_readers.h"

#include "qmxhooks.h"
#include "wqmxres.h"
#include "wresfile.h"

#include "host/system/paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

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
void ErrorMsg(const char* text) { std::fprintf(stderr, "mkdemo: %s\n", text); }
char* GetDataPath()
{
    static char path[] = "C:\\";
    return path;
}
const SHELLBUILD& ShellBuild()
{
    return kPreschoolShell;
}

namespace demo {

int olderLibrarySoundFile(uint16_t id)
{
    return FindSoundDLL(int16_t(id));
}

OlderLibraryContainer::OlderLibraryContainer(const std::string& hostPath)
{
    const auto windowsPath =
        host::paths().toWindows(std::filesystem::absolute(hostPath).lexically_normal().string());
    if (windowsPath)
        handle_ = xLoadLibrary(windowsPath->c_str());
}

OlderLibraryContainer::~OlderLibraryContainer()
{
    if (handle_)
        xFreeLibrary(handle_);
}

std::optional<std::vector<uint8_t>> OlderLibraryContainer::load(const std::string& type, uint16_t id) const
{
    if (!handle_ || type.size() < 3 || type.size() > 4)
        return std::nullopt;
    const int16_t found = xFindResource(handle_, int16_t(id), type.c_str());
    HGLOBAL block = found ? xLoadResource(handle_, found) : nullptr;
    if (!block)
        return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(xLockResource(block));
    std::vector<uint8_t> bytes(data, data + xSizeResource(block));
    xFreeResource(block);
    return bytes;
}

} // namespace demo
