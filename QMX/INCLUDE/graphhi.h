#pragma once
// GRAPHHI: the background picture in the background half of the buffer,
// and the cursor object, an animation drawn over everything at the mouse
// while the program's gCursorType is 0.
#include "animlist.h"

#include <cstdint>

// Background.
extern int16_t gBackgroundRes;      // the picture now in the background half; 0 none
extern int16_t gPaletteRes;         // its palette
extern int16_t gBackgroundUpdate;   // 1 after RestoreBackground
extern int16_t gOffsetDX;           // where the picture's top-left lies on the stage
extern int16_t gOffsetDY;

// The cursor object's animation.
constexpr int16_t kCursorAnimation = 22009;

// A picture (an animation whose cel 0 is the background), centred in the
// background half; a palette (not 0) is set up first and the cursor object
// created with it. Then, with the clip's top at 0, the background half is
// copied to the working half.
void DrawBackgroundScreen(int16_t picture, int16_t palette);
void RestoreBackground();
void BlackBackground();
void RestorePalette();
// 1, and cleared, when gBackgroundUpdate was set.
int16_t UpdateBackground();
void GetBackgroundScreen();
void SetBackgroundScreen();
void ShowBackBuffer();

// Cursor object.
extern ACT gCursorAnim;
extern A* gCursorAO;
// The save area under it, sized for the animation's largest cel.
extern uint8_t* gCursorBuff;
// Its step; 1 = not shown.
extern int16_t gCursorIndx;
extern int16_t gCursorDraw;
extern int16_t gCursorX;
extern int16_t gCursorY;

void cSetupCursorAO(int16_t number);
void cCheckCursor();
void cEraseCursor();
void cDrawCursor();
// Once per frame, from the program's poll.
void cUpdateCursor();
void cSetCursorImage(int16_t n);
void cRemoveCursorAO();
