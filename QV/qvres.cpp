// The launcher's resource files and their search.
#include "qvres.h"

#include "qvcheck.h"

#include "asequtil.h"
#include "lipsutil.h"
#include "resutil.h"
#include "wapplic.h"
#include "windlog.h"
#include "wscreen.h"
#include "wsndfile.h"

#include "formats/nc1.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"

#include <cstdlib>
#include <cstring>
#include <string>

int16_t resFileTable[kMaxResFiles];
int16_t resFileCount;

namespace {

// -1: 255 to the parent, as the library ends when its data cannot be read.
constexpr int kExitMissingData = -1;

// Tears down the animations, the cache, the files and the screen buffer
// and ends the process; the runtime's exit handlers still run.
[[noreturn]] void endWithoutData()
{
    smEnd();
    CloseAnim();
    QMXCloseResource();
    while (resFileCount > 0)
        resCloseFile(resFileTable[resFileCount - 1]);
    TermVScreen();
    std::exit(kExitMissingData);
}

// Dialog 4011: true for Retry; Exit ends the program. An end under way (a
// logout, the display's end, also one that closed the dialog) is no answer:
// false, the resource stays missing, and the loop ends the program with the
// end's code.
bool retryUnreadable()
{
    const auto answer = host::answerUnlessEnding([] { return DoSystemDialog(kDlgCDUnreadable); });
    if (!answer)
        return false;
    if (*answer == 1)
        return true;
    endWithoutData();
}

// The four type characters as the log shows them.
std::string typeText(const char* type)
{
    std::string text;
    for (int i = 0; i < 4 && type[i]; ++i)
        text += type[i];
    return text;
}

// Unpacks NC1 data in place of the stored block. False for damaged data
// (the block is then freed); data without the signature, or a block that
// cannot be had, stay as stored.
bool unpackLoaded(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    const auto* bytes = static_cast<const uint8_t*>(*data);
    const uint32_t size = xSizeResource(*handle);
    if (!formats::isNC1(bytes, size))
        return true;
    const std::vector<uint8_t> unpacked = formats::unpackNC1(bytes, size);
    if (unpacked.empty()) {
        host::logEvent("resource-error", "NC1 " + typeText(type) + " " + std::to_string(number));
        resUnload(*data);
        *handle = nullptr;
        *data = nullptr;
        return false;
    }
    HGLOBAL mem = xGlobalAlloc(uint32_t(unpacked.size()));
    void* into = xLockResource(mem);
    if (!into)
        return true;
    std::memcpy(into, unpacked.data(), unpacked.size());
    resUnload(*data);
    *handle = mem;
    *data = into;
    return true;
}

} // namespace

int16_t resOpenFile(const char* name)
{
    if (!name || resFileCount >= kMaxResFiles)
        return 0;
    const std::string path = std::string(GetResourcePath()) + "SGRSC\\" + name + ".RSC";
    for (;;) {
        if (const int16_t handle = xLoadLibrary(path.c_str())) {
            resFileTable[resFileCount++] = handle;
            return handle;
        }
        // 3099: button 2 is Retry, 1 Exit; closed (Escape, the close box:
        // id 2) it looks again. A dialog nobody can answer is Exit, as
        // Retry would ask for ever. An end under way gives nothing up: the
        // screen goes on without the file until the loop ends the program.
        const auto answer = host::answerUnlessEnding([] { return DoSystemDialog(kDlgCDNotFound); });
        if (!answer)
            return 0;
        if (*answer == 1 || *answer == kDialogFailed) {
            gQuitFlag = 1;
            return 0;
        }
    }
}

void resCloseFile(int16_t handle)
{
    for (int i = 0; i < resFileCount; ++i) {
        if (resFileTable[i] != handle)
            continue;
        xFreeLibrary(handle);
        std::memmove(&resFileTable[i], &resFileTable[i + 1], sizeof resFileTable[0] * size_t(resFileCount - i - 1));
        resFileTable[--resFileCount] = 0;
        return;
    }
}

void OpenDLLs()
{
}

void CloseDLLs()
{
}

void resLoad(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    sndDoTimeSlice();
    while (resLoadNX(type, number, handle, data) == kResLoaded && !unpackLoaded(type, number, handle, data)) {
        // Damaged: unreadable, as a resource the files do not hold.
        if (!retryUnreadable())
            break;
    }
    sndDoTimeSlice();
}

int16_t resLoadNX(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    if (!data || !handle || !type)
        return kResMissing;
    *handle = nullptr;
    *data = nullptr;
    for (int pass = 1;; ++pass) {
        if (xLoadFromFirst(resFileTable, resFileCount, type, number, handle, data))
            return kResLoaded;
        if (pass == 2) {
            if (!gMemoryProbe(xProbeBytes(number))) {
                SoundStop();
                smEnd();
                cContinueDialog(kDlgNoMemory);
                endWithoutData();
            }
        } else if (pass >= 3 && !retryUnreadable()) {
            return kResMissing;
        }
    }
}

int16_t resUnload(void* data)
{
    HGLOBAL mem = xGlobalHandle(data);
    if (!mem)
        return kResNotFreed;
    xUnlockResource(mem);
    xFreeResource(mem);
    return kResLoaded;
}

bool resHolds(const char* type, int16_t number)
{
    for (int i = 0; i < resFileCount; ++i)
        if (type && xFindResource(resFileTable[i], number, type))
            return true;
    return false;
}
