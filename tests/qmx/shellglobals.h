#pragma once
// The library's shell and screen globals as a fresh program has them, for
// tests that run a program more than once in a process.
#include "frame.h"
#include "wapplic.h"
#include "wscreen.h"

namespace shelltest {

inline void resetShellGlobals()
{
    gWnd = nullptr;
    gInstance = nullptr;
    gCmdLine = 0;
    gQuitFlag = 0;
    gActive = 0;
    gSigninFlag = 0;
    gTimerSpeed = 0;
    gWaitFlag = 0;
    gCurrEvent = 0;
    gEventCode = 0;
    gKeyEvent = 0;
    gKeyControl = 0;
    gSoundInfo = 0;
    gSkip = 0;
    gMouseX = gMouseY = 0;
    gXOffset = gYOffset = gPrevXOffset = gPrevYOffset = 0;
    gVersion = 0;
    gFont = 0;
    gUseWING = gUseDib = gDevBmp = gBitBltFlag = gNumColors = 0;
    gClipLeft = gClipTop = gClipRight = gClipBottom = 0;
}

} // namespace shelltest
