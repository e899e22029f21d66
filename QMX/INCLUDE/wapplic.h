#pragma once
// WAPPLIC: the application shell. WinMain opens the program's window and
// its screen buffer, resource files and sound, and runs the program's frame
// loop (PollEventQueue, ProcessEvent: qmxhooks.h) until gQuitFlag is -1;
// CheckEvent, polled by that loop, pumps the window's messages and turns
// them into one event code per poll.
#include "qmxhooks.h"

#include "host/system/program.h"
#include "host/ui/cursor.h"
#include "host/ui/message.h"

#include <cstdint>

// Event codes: 0 none; a character; a digit's key code typed with Ctrl; a
// polled key's code (keyMap); kMouseEvent for a button press at gMouseX,
// gMouseY.
constexpr int16_t kMouseEvent = int16_t(0x8000);

// The polled keys in the order they are tested, and their event codes: the
// arrows, then F1 to F9 (F9 gives F8's code).
constexpr int kPolledKeys = 13;
extern const int keyInf[kPolledKeys];
extern const int16_t keyMap[kPolledKeys];

// Menu commands.
enum : int16_t {
    kCmdQuit = 1002,
    kCmdVersion = 1003,
};

// Resources of the program the shell reads.
enum : int16_t {
    kTitleString = 3999,
    kShellCursor = 1001,
    kShellFont = 1014,
};

// Version dialogs: WinG in use, the DIB in use; 2000 to 2003 are valid.
enum : int16_t {
    kVersionWinG = 2000,
    kVersionDib = 2002,
    kVersionLast = 2003,
};

constexpr int16_t kStageWidth = 640;
constexpr int16_t kStageHeight = 480;
// Frame period after WinSetup, in milliseconds.
constexpr int16_t kDefaultTimerSpeed = 115;

extern host::HWND gWnd;
extern host::Instance* gInstance;
extern host::HCURSOR gCursor;
// The last character of the command line (0 when it is empty).
extern int16_t gCmdLine;
// 0 running; 1 quit overlay requested (and the program's other values);
// -1 quit: the main loop ends.
extern int16_t gQuitFlag;
extern int16_t gActive;
extern int16_t gSigninFlag;
extern int16_t gTimerSpeed;
// Extra message-pump passes CheckEvent makes before it returns.
extern int16_t gWaitFlag;
extern int16_t gCurrEvent;
extern int16_t gEventCode;
extern int16_t gKeyEvent;
extern int16_t gKeyControl;
extern int16_t gSoundInfo;
// Polls whose event is swallowed.
extern int16_t gSkip;
extern int16_t gMouseX;
extern int16_t gMouseY;
// The stage's origin in the window's client area, and before the last
// repaint recomputed it.
extern int16_t gXOffset;
extern int16_t gYOffset;
extern int16_t gPrevXOffset;
extern int16_t gPrevYOffset;
extern int16_t gVersion;
extern int16_t gFont;

// Returns 0; after an end asked for from outside (host/system/ending.h) it
// ends the process with that end's exit code instead, once cleaned up.
int WinMain(host::Instance* hInstance, host::Instance* hPrevInstance, const char* lpszCmdLine, int nCmdShow);
host::LRESULT MainWndProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);

// One poll: the event code (16 bits).
int16_t CheckEvent();
// The same poll inside a wait for the clock to reach deadline (frame
// pacing: the frame's end): under the real clock a poll that finds nothing
// sleeps towards the deadline instead of returning at once, and input or a
// sound buffer to refill wakes it. 0: no deadline, as CheckEvent.
int16_t CheckEventUntil(uint32_t deadline);
// Waits until the clock reaches deadline, keeping the sound fed: under the
// real clock it sleeps between sound pumps; under the virtual clock it
// reads the clock as a busy wait does.
void WaitForClock(uint32_t deadline);
// The next two polls give 0.
void ClearEvents();
// 1 while the left, right or middle button is down.
int16_t StillDown();
int16_t Button();
uint32_t timerGetMilliSecondCount();

void DoPaint(host::HWND hwnd);
// Prints the stage, or the part of it the print mode chooses (xCopy2Printer,
// wscreen.h), on one page of the default printer without a dialog. A
// printer that is missing or fails prints nothing and nothing is reported.
void DoPrint(int16_t nPartScreen);
void DoMenu(host::HWND hwnd, int16_t command);
void HandleTaskBar(int16_t State);
void WinSetup();
void WinCleanUp();

// A program's main(): takes the host settings off the command line and
// runs WinMain with the rest, whose last character chooses the screen
// buffer. Returns WinMain's result.
int QMXRunProgram(int argc, char** argv);
