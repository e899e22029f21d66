#pragma once
// What the engine asks the system about time, the screen, the mouse and the
// keyboard.
#include <cstdint>

#include "omrect.h"

// Ticks of a sixtieth of a second, from the millisecond timer; wraps with it.
uint32_t getTicks();
// The multimedia timer's milliseconds.
uint32_t getMilliseconds();
// (0, 0, width, height) of the primary screen for a screen number below 1,
// else the empty rectangle.
OMRect getScreenRect(int screen);
// Bits per pixel of the screen: 4 for 4 planes of 1 bit, 0 for other
// multi-plane formats.
int getColorDepth();
// The pointer's screen position now. When buttons is given it gets bit 0 for
// the right button, bit 1 for the middle and bit 2 for the left one.
OMPoint getMouseState(uint32_t* buttons);
// 1 while the Control key is down now, else 0.
int isControlKeyPressed();
