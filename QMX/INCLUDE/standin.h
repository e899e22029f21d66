#pragma once
// Functions and globals of the library's modules built later (and the
// program's hooks), which the modules built so far call already. Until each
// module exists, a stand-in in SRC/STANDIN takes its place: it records its
// calls in order and does nothing else unless said. The module that takes a
// stand-in's place deletes its file there and moves the declarations to its
// own header; a program that defines a hook itself replaces its stand-in.
#include "dlghost.h"
#include "host/system/program.h"
#include "host/ui/message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- WAPPLIC: the application shell.
// Run state of the main loop: 0 running, 1 quit requested, -1 quit.
extern int16_t gQuitFlag;
extern host::HWND gWnd;
extern host::Instance* gInstance;
// Stand-in: recorded, then CloseDLLs, as the shell's does.
void WinCleanUp();

// --- The program's hooks.
// The CD's root path with a trailing backslash; empty when not found.
extern char FullCDPath[260];
// Stand-in: recorded as "ErrorMsg <text>", written to the host event log
// and to the error output.
void ErrorMsg(const char* text);

// --- WSCREEN: the screen buffer.
void TermVScreen();

// --- ASEQUTIL: loaded animations.
void CloseAnim();

// --- WSNDFILE, WAVEUTIL: the sound pump and the sound's end.
void sndDoTimeSlice();
void smEnd();

// --- LIPSUTIL: the lip-sync buffer.
void ClearLIPS();

// --- The record of stand-in calls ("smEnd", "dialog 4011", ...), oldest
// first. It keeps the latest few thousand calls.
std::vector<std::string>& standInCalls();
void standInCall(std::string call);

// --- The dialog box stand-in (dlghost.h): a dialog of a fixed size on a
// fixed desktop. It sends the init message, then clicks the control the
// answer gives, again while the dialog stays open (at most 100 clicks,
// then kDialogFailed). Each dialog is recorded as "dialog <number>" and
// written to the host event log with the ids clicked and the result.
struct DLGWINDOW {
    int16_t number = 0;
    host::RECT rect;
    bool ended = false;
    host::LRESULT result = 0;
};

// The id to click in dialog number. Empty: the way out of the dialog
// (Exit in 3099, 4010 and 4011, else Escape), never a retry.
using DialogAnswer = std::function<int(int16_t number)>;
void setDialogAnswers(DialogAnswer answer);
void setStandInDesktop(const host::RECT& desktop);
void setStandInDialogSize(int32_t width, int32_t height);
// Back to the default answers, a 640 x 480 desktop and a 320 x 160 dialog.
void resetDialogStandIn();
