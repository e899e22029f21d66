#pragma once
// The hooks of a program built on the library: functions and globals the
// program defines and the library calls or reads (the preschool program and
// the sign-in launcher each supply them), and the settings that tell the
// two programs' builds of the shell apart.
#include "qmxtypes.h"
#include "wresfile.h"

#include "formats/user_info.h"

#include <cstdint>

// The player's record.
using formats::USER_INFO;

// An effects player of the program's own: SoundStart, SoundStop and
// SoundTest go to it in place of the library's sound list on the mixer, and
// the library's sound pump (sndDoTimeSlice: the event poll, resource loads)
// pumps it too.
struct SOUNDPLAYER {
    void (*start)(int16_t number);
    void (*stop)();
    int16_t (*test)();
    // Null: the player needs no pump.
    void (*pump)();
};

// Non-zero when the WinG library is installed (WING32.DLL in the system
// folder).
int16_t CheckWINGDLL();
// The program's start-up checks; 0 ends the program at once. Sets the
// screen-buffer choice (gUseWING, gUseDib, gDevBmp, gNumColors) and the CD
// path.
int16_t CheckSystem();
// Once per frame: waits for the frame time, keeping its first event in
// gEventCode.
void PollEventQueue();
// After each PollEventQueue: dispatches the frame's event, runs one idle step.
void ProcessEvent();
// A quit request (close command, menu command 1002): sets gQuitFlag to 1 or
// -1.
void CheckTerminate();
// The session ends while a nested loop runs inside the program's code (a
// dialog's or an alert's): the player's data is written now, and nothing is
// torn down; the main loop's termination, once the loops have unwound,
// writes nothing again.
void EndSessionSave();
// The first screen's start function.
void LogoDriver();
// The program's slot for the next screen.
extern QMXPROC gMainNewProc;
// The current screen's key handler, or null.
extern QMXPROC gKeyboardHandler;
// Read by the cursor object: 0 the drawn cursor may show, -1 the busy cursor.
extern int16_t gCursorType;
// The signed-in player's record, or null.
extern USER_INFO* gUser;
// Marks the player record as changed.
void MarkPlayerRec();
void SetWatchCursor();
void SetArrowCursor();
// Restarts the frame clock.
void ResetTimer();
// Shows a fatal or diagnostic text to the user.
void ErrorMsg(const char* text);
// The folder of the player files, ending in a backslash.
char* GetDataPath();
// The CD's root path with a trailing backslash; empty when not found.
extern char FullCDPath[260];

// Where the programs' builds of the library differ: the preschool program's
// values are the library's; the launcher runs the same code with its own.
struct SHELLBUILD {
    // Window class, which with the title keeps a second copy from starting.
    const char* className;
    // Window title; null: string resource 3999 of the program.
    const char* title;
    // Font 1014 is loaded into gFont around the main loop.
    bool defaultFont;
    // F2 prints the stage.
    bool printKey;
    // HandleTaskBar shows the taskbar; else it does nothing.
    bool taskBar;
    // The window procedure handles WM_INITMENU (Move enabled only while
    // iconic) and passes WM_COMMAND to DoMenu.
    bool menuMessages;
    // The data files WinSetup opens and WinCleanUp closes.
    void (*openDataFiles)();
    void (*closeDataFiles)();
    // The resource search the cache and the palettes load through (the
    // program's resLoad: handle and data out, both null when not found), and
    // the release of what it loaded.
    void (*loadResource)(const char* type, int16_t number, HGLOBAL* handle, void** data);
    int16_t (*unloadResource)(HGLOBAL handle);
    // Whether an open data file holds the resource, asked before a load
    // that may fail quietly; null: the build cannot tell, loads go ahead.
    bool (*holdsResource)(const char* type, int16_t number);
    // cYNDialog answers 'y' or 'n' ('c' or 'r' for dialogs 3200 to 3300)
    // in place of 1 or 2.
    bool letterAnswers;
    // Records of the loaded-animation pool.
    int16_t animPoolSize;
    // The container holding WAVE number for the mixer's effect channel (0:
    // none); null: the build plays no effects on the mixer.
    int16_t (*soundFile)(int16_t number);
    // The effects player; null: the library's own.
    const SOUNDPLAYER* soundPlayer;
    // SoundToggle: the sound played as the switch goes off, and whether the
    // switch is kept in the player's record (else only for this run).
    int16_t soundOffSound;
    bool soundInPlayerRecord;
};

// The preschool program's build, with the library's seven data files and
// their search (wqmxres.h); a program that names it links them.
extern const SHELLBUILD kPreschoolShell;
// The launcher's build, with its own data files, search and the question
// whether an open file holds a resource.
constexpr SHELLBUILD LauncherShell(void (*openDataFiles)(), void (*closeDataFiles)(),
                                   void (*loadResource)(const char*, int16_t, HGLOBAL*, void**),
                                   int16_t (*unloadResource)(HGLOBAL),
                                   bool (*holdsResource)(const char*, int16_t) = nullptr,
                                   const SOUNDPLAYER* soundPlayer = nullptr)
{
    return SHELLBUILD{.className = "QMXKEZ2",
                      .title = "Wordmeadow",
                      .defaultFont = false,
                      .printKey = false,
                      .taskBar = false,
                      .menuMessages = true,
                      .openDataFiles = openDataFiles,
                      .closeDataFiles = closeDataFiles,
                      .loadResource = loadResource,
                      .unloadResource = unloadResource,
                      .holdsResource = holdsResource,
                      .letterAnswers = true,
                      .animPoolSize = 100,
                      .soundFile = nullptr,
                      .soundPlayer = soundPlayer,
                      .soundOffSound = 21040,
                      .soundInPlayerRecord = false};
}
// The program's build of the library.
const SHELLBUILD& ShellBuild();
