#pragma once
// FRAME: the clip rectangle and the rectangle functions. The clip is in
// buffer coordinates (0 to 640 by 0 to 960), left and top inclusive; RLE
// cels are drawn within it, and erasing and showing objects keep to it.
#include "qmxtypes.h"

#include <cstdint>

extern int16_t gClipLeft;
extern int16_t gClipTop;
extern int16_t gClipRight;
extern int16_t gClipBottom;

// The clip becomes the whole buffer.
void cClearClip();
// The clip becomes the frame, limited to the buffer.
void cSetClip(const FRAME* frame);
// Limits the frame in place to the clip.
void cValidateFrame(FRAME* frame);
void cSetFrame(FRAME* frame, int16_t xL, int16_t yT, int16_t xR, int16_t yB);
void cOffsetFrame(FRAME* frame, int16_t dx, int16_t dy);
// a empty: b; b empty: a; else the box around both.
void cUnionFrame(FRAME* out, const FRAME* a, const FRAME* b);
// 1 when the frame is at least 2 x 2 pixels and holds the point.
int16_t cFrameSelected(const FRAME* frame, int16_t x, int16_t y);
// 0 when a lies wholly right of, left of, below or above b; rectangles that
// only touch with a's right edge on b's left or a's bottom edge on b's top
// count as overlapping.
int16_t cFrameOverlap(const FRAME* a, const FRAME* b);
// Empty: no width or no height.
inline bool FrameEmpty(const FRAME& f)
{
    return f.xR <= f.xL || f.yB <= f.yT;
}
