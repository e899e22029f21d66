// WQMXRES: the seven data files and the search through them. A resource
// that none of them yields is searched for twice, then memory is probed,
// then the user is asked for the CD; giving up ends the program.
#include "wqmxres.h"

#include "asequtil.h"
#include "lipsutil.h"
#include "qmxhooks.h"
#include "resutil.h"
#include "wapplic.h"
#include "windlog.h"
#include "wscreen.h"
#include "wsndfile.h"

#include "host/system/ending.h"
#include "host/system/paths.h"

#include <cstdio>
#include <cstdlib>

const char* const DLLName[kDataFileCount] = {"GRAPHIC", "SPEECH", "SOUNDS", "MUSIC",
                                             "GRAPHNEW", "MOVIES", "ZNTRES"};
int16_t DLLInfo[kDataFileCount];
char FilePath[260];

namespace {

// Exit code of a program that cannot read its data (-1, 255 to the parent).
constexpr int kExitMissingData = -1;

// FilePath = folder + "DATAPW\" + name + extension; false when it does not fit.
bool makeFilePath(const char* folder, const char* name, const char* extension)
{
    const int n = std::snprintf(FilePath, sizeof FilePath, "%sDATAPW\\%s%s", folder, name, extension);
    return n > 0 && size_t(n) < sizeof FilePath;
}

bool opensForReading(const char* path)
{
    std::FILE* file = host::openFile(path, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// The first of the CD's .DAT and .DLL, then the current folder's, that
// opens, opened as a container; 0 when none opens or it is not a container.
int16_t openDataFile(int index)
{
    for (const char* folder : {static_cast<const char*>(FullCDPath), ""})
        for (const char* extension : {".DAT", ".DLL"})
            if (makeFilePath(folder, DLLName[index], extension) && opensForReading(FilePath))
                return xLoadLibrary(FilePath);
    return 0;
}

// Releases animations, cache, screen buffer, data files and the lip-sync
// buffer, and ends the process; the runtime's exit handlers still run.
[[noreturn]] void releaseAndExit()
{
    CloseAnim();
    QMXCloseResource();
    TermVScreen();
    WinCleanUp();
    ClearLIPS();
    std::exit(kExitMissingData);
}

// Opens the seven files; false when the user gave up on one with Exit on
// dialog 3099, the later ones left unopened.
bool openDataFiles()
{
    for (int16_t& handle : DLLInfo)
        handle = 0;
    for (int i = 0; i < kDataFileCount; ++i) {
        while (!(DLLInfo[i] = openDataFile(i))) {
            // 3099: button 1 is Exit, 2 is Retry (the dialog closed too). A
            // dialog that cannot be shown counts as Exit: nobody can ever
            // answer it, and as a Retry it would ask again for ever. An end
            // under way (a logout, the display's end, also one that closed
            // the dialog) asks nothing: the program ends with its code.
            const auto answer = host::answerUnlessEnding([] { return DoSystemDialog(kDlgCDNotFound); });
            if (!answer || *answer == 1 || *answer == kDialogFailed)
                return false;
        }
    }
    return true;
}

[[noreturn]] void resourceNotFound(const char* type, int16_t number)
{
    char text[64];
    std::snprintf(text, sizeof text, "Resource not found %.4s %d.", type, number);
    ErrorMsg(text);
    smEnd();
    releaseAndExit();
}

} // namespace

const SHELLBUILD kPreschoolShell = {.className = "QMXNUV2",
                                    .title = nullptr,
                                    .defaultFont = true,
                                    .printKey = true,
                                    .taskBar = true,
                                    .menuMessages = false,
                                    .openDataFiles = OpenDLLs,
                                    .closeDataFiles = CloseDLLs,
                                    .loadResource = resLoad,
                                    .unloadResource = resUnload,
                                    .holdsResource = resHolds,
                                    .letterAnswers = false,
                                    .animPoolSize = 150,
                                    .soundFile = SoundDLL,
                                    .soundPlayer = nullptr,
                                    .soundOffSound = 1238,
                                    .soundInPlayerRecord = true};

void OpenDLLs()
{
    if (!openDataFiles())
        gQuitFlag = 1;
}

void CloseDLLs()
{
    for (int i = kDataFileCount - 1; i >= 0; --i) {
        if (DLLInfo[i])
            xFreeLibrary(DLLInfo[i]);
        DLLInfo[i] = 0;
    }
}

void resLoad(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    sndDoTimeSlice();
    resLoadNX(type, number, handle, data);
    sndDoTimeSlice();
}

int16_t resLoadNX(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    if (data)
        *data = nullptr;
    if (!data || !handle || !type)
        return kResNotFound;
    for (int pass = 1;; ++pass) {
        if (xLoadFromFirst(DLLInfo, kDataFileCount, type, number, handle, data))
            return kResFound;
        if (pass == 1)
            continue;
        if (pass == 2) {
            if (!gMemoryProbe(xProbeBytes(number))) {
                smEnd();
                cContinueDialog(kDlgNoMemory);
                releaseAndExit();
            }
            continue;
        }
        // 4011: button 1 is Retry, 2 is Exit (the dialog closed too). Retry
        // reopens the data files, so that a CD put back in is read again;
        // the effect channel streams from them and is stopped first. Giving
        // up on a file there (Exit on 3099) is the same Exit: the program
        // cannot go on without it. An end under way is no answer: the
        // resource stays missing and the loop ends the program in order.
        const auto answer = host::answerUnlessEnding([] { return DoSystemDialog(kDlgCDUnreadable); });
        if (!answer)
            return kResNotFound;
        if (*answer != 1)
            resourceNotFound(type, number);
        smKillAllSounds();
        CloseDLLs();
        if (!openDataFiles()) {
            if (host::endingUnderway())
                return kResNotFound;
            resourceNotFound(type, number);
        }
    }
}

bool resHolds(const char* type, int16_t number)
{
    for (int16_t file : DLLInfo)
        if (file && type && xFindResource(file, number, type))
            return true;
    return false;
}

int16_t resUnload(HGLOBAL handle)
{
    if (!handle)
        return kResNullHandle;
    xUnlockResource(handle);
    xFreeResource(handle);
    return 0;
}

namespace {

struct NumberRange {
    int16_t first;
    int16_t last;
};

constexpr NumberRange kMusicRanges[] = {
    {11101, 11114}, {12701, 12717}, {16601, 16626}, {19201, 19210},
    {24301, 24322}, {25201, 25495}, {29001, 29007},
};
constexpr NumberRange kSpeechRanges[] = {
    {10500, 10999}, {12600, 12699}, {16100, 16199}, {18100, 18299}, {20000, 21199},
    {22000, 22399}, {22500, 22520}, {23100, 23399}, {24100, 24299}, {25501, 25502},
};
constexpr int16_t kMusicFrom = 30000;

template <size_t N>
bool inRanges(const NumberRange (&ranges)[N], int16_t number)
{
    for (const NumberRange& range : ranges)
        if (number >= range.first && number <= range.last)
            return true;
    return false;
}

} // namespace

int16_t SoundDLL(int16_t number)
{
    return DLLInfo[FindSoundDLL(number)];
}

int16_t FindSoundDLL(int16_t number)
{
    int16_t file = kSoundsFile;
    if (number >= kMusicFrom || inRanges(kMusicRanges, number))
        file = kMusicFile;
    if (inRanges(kSpeechRanges, number))
        file = kSpeechFile;
    return file;
}
