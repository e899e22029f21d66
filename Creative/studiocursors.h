#pragma once
// The program's mouse cursors: the arrow (an animated cursor from an ASEQ
// resource, whose frames 1 and 2 stand apart by the hot spot), the wait
// cursor shown while a screen is built, the system cursor's visibility and
// the placing of the pointer. All of them are owned here.
#include <cstdint>

class OMTAnimCursor;

// The arrow cursor and its ASEQ number (0 before the first).
extern OMTAnimCursor* studioCursor;
extern int16_t studioCursorId;
// The wait cursor while it is up (none without an active window).
extern OMTAnimCursor* waitCursor;
extern bool waitCursorShown;
// The program has hidden the system cursor (true at start).
extern bool systemCursorHidden;

// Makes ASEQ resource id the cursor of every trinket of the stage (over it
// and while pressed), of the trinkets made later and of the bare stage;
// nothing when it is the cursor already.
void setStudioCursor(int16_t id);
// Once start-up has finished: the wait cursor (ASEQ 2) on the active
// window, and the system cursor shown.
void showWaitCursor();
// Once start-up has finished: the arrow back in place of a wait cursor,
// and the system cursor shown.
void hideWaitCursor();
// Teardown: no trinket and no default keeps the arrow; it and a wait
// cursor still up are deleted.
void releaseCursors();
void showSystemCursor();
void hideSystemCursor();
// Puts the pointer on a point of the stage; the arrow follows at once.
void setMousePosition(int32_t x, int32_t y);
