#pragma once
// Functions and globals of the library's modules built later (and the
// program's hooks), which the modules built so far call already. Until each
// module exists, a stand-in in SRC/STANDIN takes its place: it records its
// calls in order and does nothing else unless said. The module that takes a
// stand-in's place deletes its file there and moves the declarations to its
// own header; a program that defines a hook itself replaces its stand-in.
#include "host/system/program.h"
#include "host/ui/message.h"

#include <cstdint>
#include <string>
#include <vector>

// --- Built: the application shell, the screen buffer and the program's
// hooks. The stand-ins of the program's ErrorMsg (recorded as
// "ErrorMsg <text>", written to the host event log and to the error output)
// and FullCDPath stay until a program defines them.
#include "qmxhooks.h"
#include "wapplic.h"
#include "wscreen.h"

// --- ASEQUTIL: loaded animations.
void InitAnim();
void CloseAnim();

// --- FRAME, GRAPHHI: the clip rectangle (buffer coordinates, left and top
// inclusive) and the drawn cursor object.
extern int16_t gClipLeft;
extern int16_t gClipTop;
extern int16_t gClipRight;
extern int16_t gClipBottom;
// Stand-in: recorded; the clip becomes the whole buffer, as the module's does.
void cClearClip();
void cRemoveCursorAO();

// --- QMXFONT: bitmap fonts.
// Stand-in: recorded as "fntNew <number>"; font index 0.
int16_t fntNew(int16_t number);
// Stand-in: recorded as "fntDispose <index>".
void fntDispose(int16_t index);

// --- WSNDFILE, WAVEUTIL: the sound pump, the mixer's start and end.
void sndDoTimeSlice();
// Stand-in: recorded; 1.
int16_t smQuerySoundHardware();
void smInit();
void smEnd();

// --- LIPSUTIL: the lip-sync buffer, the effects' stop and the sound switch.
void SetupLIPS();
void ClearLIPS();
void SoundStop();
void SoundToggle();

// --- Printing the stage (WAPPLIC's print entry).
// Stand-in: recorded as "DoPrint <part>".
void DoPrint(int16_t nPartScreen);

// --- The record of stand-in calls ("smEnd", "CloseAnim", ...), oldest
// first. It keeps the latest few thousand calls.
std::vector<std::string>& standInCalls();
void standInCall(std::string call);
