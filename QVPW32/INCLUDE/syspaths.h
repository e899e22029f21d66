#pragma once
// SYSPATHS: the program's folders and switches settled at start-up, and the
// chaining that starts another program of the suite when this one exits.
// Paths are Windows paths ending in a backslash when not empty.
#include "qmxhooks.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kPathSize = 260;
constexpr size_t kDataPathSize = 512;
constexpr size_t kChainPathSize = 256;

// The current folder at start-up; empty when it does not fit (names below
// it are then relative to the current folder, which is the same place).
extern char FullDataPath[kPathSize];
// The install folder of the creative program (the players' data below it).
extern char gDataPath[kDataPathSize];
// The program started at exit; empty: none.
extern char chainAppPath[kChainPathSize];

// The creative program's title: its section of the INI file and its
// registry key.
constexpr const char* kStudioTitle = "Artlumen";
constexpr const char* kSigninFile = "SGRSC\\qvsignin";
constexpr const char* kStudioProgram = "Creative.exe";
constexpr const char* kAssessmentProgram = "Assessment.exe";

// Start-up steps both programs' CheckSystem take. FullDataPath = the
// current folder and a backslash.
void SetFullDataPath();
// FullCDPath = "CDDrive" of the creative program's section in FullDataPath +
// iniName; else in the Windows drive's root + makerFolder + "\" + iniName,
// and then FullDataPath when it holds the sign-in file with one of the
// extensions (the program runs where its data lies). A backslash ends it.
void FindCDPath(const char* iniName, const char* makerFolder, const char* const* signinExtensions);

// The screen buffer the last command-line character chooses (gUseWING,
// gUseDib, gBitBltFlag, gDevBmp: "1" WinG; "2" a device bitmap, but a DIB
// unless the display has 1 plane of 8 bits and block transfers; "3" a DIB;
// else WinG) and the palette's colours (gNumColors); false for a 16-colour
// display.
bool CheckDisplay();

// The start-up steps both programs take first: FullDataPath and FullCDPath
// (FindCDPath), then Windows 3.1 or later (else dialog 3015) and a display
// of more than 16 colours with the screen buffer chosen (CheckDisplay; else
// dialog 3035). False ends the program.
bool CheckMachine(const char* iniName, const char* makerFolder, const char* const* signinExtensions);

// The sound check's dialog with its check box: false when the user chose
// Exit (or nobody can answer it); on Continue "CheckSound" of the creative
// program's section of iniFile is the box's state, "1" keeping the dialog
// from coming again.
bool soundDialogAccepted(int16_t dialog, const char* iniFile);

// FName (size bytes) = the default value of
// SOFTWARE\Quillmoor\<title>\InstalledPath under HKEY_LOCAL_MACHINE, with a
// backslash; empty when the key or value is missing or does not fit.
void FindFullPath(char* FName, size_t size, const char* DatFileName);

// The folder rule of the players' files: when file f of the users folder
// can be neither read nor made below the data path
// (host::playersFileUsable), the data path is emptied for the rest of the
// run and the users folder of the current folder is used. Asked at the
// start-up read, before the players' lock is taken, so that a change locks
// one folder.
void CheckDataPath(const char* f);

// The exit handler: starts chainAppPath, when set.
void chainToApp();
// Register chainToApp once per run; each names the program started at exit,
// the last one named winning. The last two also end the program.
void launchStudio();
void launchAssessment();
// A name that does not fit chainAppPath starts nothing.
void launchProgram(const char* appPath);
