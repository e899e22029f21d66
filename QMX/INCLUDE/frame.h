#pragma once
// FRAME: the clip rectangle, in buffer coordinates (left and top inclusive).
#include <cstdint>

extern int16_t gClipLeft;
extern int16_t gClipTop;
extern int16_t gClipRight;
extern int16_t gClipBottom;
// The clip becomes the whole buffer.
void cClearClip();
