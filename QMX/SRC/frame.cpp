// FRAME: the clip rectangle and the rectangle functions.
#include "frame.h"

#include "qmxtrace.h"
#include "wscreen.h"

#include <algorithm>

// Keeps one clip rectangle for all drawing helpers and does the arithmetic on rectangles. The
// right and bottom edges lie just outside the area, so the width is xR - xL. cClearClip or
// cSetClip sets the four values and cValidateFrame applies them.
int16_t gClipLeft;
int16_t gClipTop;
int16_t gClipRight;
int16_t gClipBottom;

void cClearClip()
{
    QMXTrace("cClearClip");
    gClipLeft = 0;
    gClipTop = 0;
    gClipRight = kScreenWidth;
    gClipBottom = kScreenHeight;
}

void cSetClip(const FRAME* frame)
{
    if (!frame)
        return;
    // Each edge is held within the screen, so the clip cannot reach outside the buffer's visible
    // size.
    gClipLeft = std::clamp<int16_t>(frame->xL, 0, kScreenWidth);
    gClipTop = std::clamp<int16_t>(frame->yT, 0, kScreenHeight);
    gClipRight = std::clamp<int16_t>(frame->xR, 0, kScreenWidth);
    gClipBottom = std::clamp<int16_t>(frame->yB, 0, kScreenHeight);
}

// A frame wholly outside the clip comes out inverted: 330 to 350 against a right edge of 320
// becomes 330 to 320. Callers therefore test FrameEmpty afterwards.
void cValidateFrame(FRAME* frame)
{
    if (!frame)
        return;
    frame->xL = std::max(frame->xL, gClipLeft);
    frame->yT = std::max(frame->yT, gClipTop);
    frame->xR = std::min(frame->xR, gClipRight);
    frame->yB = std::min(frame->yB, gClipBottom);
}

void cSetFrame(FRAME* frame, int16_t xL, int16_t yT, int16_t xR, int16_t yB)
{
    if (frame)
        *frame = FRAME{xL, yT, xR, yB};
}

void cOffsetFrame(FRAME* frame, int16_t dx, int16_t dy)
{
    if (!frame)
        return;
    frame->xL = int16_t(frame->xL + dx);
    frame->xR = int16_t(frame->xR + dx);
    frame->yT = int16_t(frame->yT + dy);
    frame->yB = int16_t(frame->yB + dy);
}

// An empty frame adds nothing, so one at 0,0 does not stretch the result to the corner.
void cUnionFrame(FRAME* out, const FRAME* a, const FRAME* b)
{
    if (!out || !a || !b)
        return;
    if (FrameEmpty(*a))
        *out = *b;
    else if (FrameEmpty(*b))
        *out = *a;
    else
        *out = FRAME{std::min(a->xL, b->xL), std::min(a->yT, b->yT), std::max(a->xR, b->xR), std::max(a->yB, b->yB)};
}

int16_t cFrameSelected(const FRAME* frame, int16_t x, int16_t y)
{
    // Frames less than 2 pixels wide or high cannot be hit.
    if (!frame || frame->xR - frame->xL < 2 || frame->yB - frame->yT < 2)
        return 0;
    return x >= frame->xL && x < frame->xR && y >= frame->yT && y < frame->yB ? 1 : 0;
}

int16_t cFrameOverlap(const FRAME* a, const FRAME* b)
{
    if (!a || !b)
        return 0;
    if (a->xL >= b->xR || a->xR < b->xL || a->yT >= b->yB || a->yB < b->yT)
        return 0;
    return 1;
}
