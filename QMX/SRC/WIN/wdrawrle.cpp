// WDRAWRLE: cels drawn into the screen buffer and remapped at load, and the
// raw pixel functions.
#include "wdrawrle.h"

#include "rlecel.h"
#include "frame.h"
#include "wscreen.h"

#include <algorithm>
#include <cstring>

namespace {

// The columns of [left, right) inside the buffer.
bool columnsInside(int left, int right, int& from, int& to)
{
    // The span is half-open: left -5 and right 3 give from 0 and to 3, so columns 0 to 2. A false
    // result covers empty, reversed and wholly outside spans, and callers must then stop, since to
    // - from would turn into a huge size_t.
    from = std::max(left, 0);
    to = std::min(right, int(kScreenWidth));
    return from < to;
}

bool rowInside(int row)
{
    return row >= 0 && row < kScreenHeight;
}

bool pixelInside(int x, int y)
{
    return x >= 0 && x < kScreenWidth && rowInside(y);
}

} // namespace

void DrawRLEPic(int16_t x, int16_t y, const uint8_t* picture, uint32_t size)
{
    DibDrawRLEPic(x, y, picture, size);
}

void DibDrawRLEPic(int16_t x, int16_t y, const uint8_t* picture, uint32_t size)
{
    const VSCREENROWS rows = LockVScreen();
    // A lock without rows skips the drawing only; the unlock below still runs, so every lock keeps
    // its partner.
    if (rows.row0) {
        RLETARGET target;
        target.row0 = rows.row0;
        target.pitch = rows.pitch;
        // The clip rectangle is cut to the buffer here, so a clip set wider than the screen cannot
        // widen the target.
        target.left = std::max<int>(gClipLeft, 0);
        target.top = std::max<int>(gClipTop, 0);
        target.right = std::min<int>(gClipRight, kScreenWidth);
        target.bottom = std::min<int>(gClipBottom, kScreenHeight);
        RLEDrawCel(target, x, y, picture, size);
    }
    UnlockVScreen();
}

void RecolorRLEPic(uint8_t* picture, uint32_t size)
{
    RLERecolorCel(picture, size, gColorTable);
}

void xSaveArea(const FRAME& frame, uint8_t* area)
{
    if (!area)
        return;
    // The area holds this FRAME, then width bytes per row without padding, so the caller must
    // provide room for the header plus width times height. The header goes in before any early
    // return because xRestoreArea reads it first.
    std::memcpy(area, &frame, sizeof frame);
    const int width = frame.xR - frame.xL;
    int from = 0;
    int to = 0;
    if (width < 1 || !columnsInside(frame.xL, frame.xR, from, to))
        return;
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0) {
        for (int y = frame.yT; y < frame.yB; ++y) {
            // Parts off the screen keep their place in the area but are not written. With xL -2,
            // yT -1 and width 10, screen pixel (0, 0) lands 1 * 10 + 2 = 12 bytes after the
            // header.
            if (rowInside(y))
                std::memcpy(area + sizeof frame + size_t(y - frame.yT) * size_t(width) + size_t(from - frame.xL),
                            rows.row(y) + from, size_t(to - from));
        }
    }
    UnlockVScreen();
}

void xRestoreArea(uint8_t* area)
{
    if (!area)
        return;
    FRAME frame;
    std::memcpy(&frame, area, sizeof frame);
    const int width = frame.xR - frame.xL;
    if (width < 1)
        return;
    int from = 0;
    int to = 0;
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0 && columnsInside(frame.xL, frame.xR, from, to)) {
        for (int y = frame.yT; y < frame.yB; ++y) {
            if (rowInside(y))
                std::memcpy(rows.row(y) + from,
                            area + sizeof frame + size_t(y - frame.yT) * size_t(width) + size_t(from - frame.xL),
                            size_t(to - from));
        }
    }
    UnlockVScreen();
    // Collapsing the stored frame makes the area single-use: a second restore finds width 0 and
    // returns before touching the screen.
    frame.xR = frame.xL;
    frame.yB = frame.yT;
    std::memcpy(area, &frame, sizeof frame);
}

void xPutPixel(int16_t x, int16_t y, uint8_t colour)
{
    if (!pixelInside(x, y))
        return;
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0)
        rows.row(y)[x] = colour;
    UnlockVScreen();
}

uint8_t xGetPixel(int16_t x, int16_t y)
{
    if (!pixelInside(x, y))
        return 0;
    const VSCREENROWS rows = LockVScreen();
    // The 0 for a missing buffer or an outside position looks the same as a pixel of colour 0.
    const uint8_t pixel = rows.row0 ? rows.row(y)[x] : 0;
    UnlockVScreen();
    return pixel;
}

void xSolidBox(const FRAME& frame, int16_t colour)
{
    int from = 0;
    int to = 0;
    if (!columnsInside(frame.xL, frame.xR, from, to))
        return;
    // Only the low byte of colour picks the table entry, so 257 picks entry 1. xPutPixel, by
    // contrast, stores its colour unmapped.
    const uint8_t value = gColorTable[uint8_t(colour)];
    const int top = std::max<int>(frame.yT, 0);
    const int bottom = std::min<int>(frame.yB, kScreenHeight);
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0) {
        for (int y = top; y < bottom; ++y)
            std::memset(rows.row(y) + from, value, size_t(to - from));
    }
    UnlockVScreen();
}

void WINGTransBlt(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY)
{
    if (!gBitPtr || width < 1 || height < 1)
        return;
    CopyBlockRows(WinGRows(), kScreenWidth, kScreenHeight, srcX, srcY, width, height, dstX, dstY);
}
