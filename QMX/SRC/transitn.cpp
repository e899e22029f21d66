// TRANSITN: the dissolve and the two irises. They block the frame loop: the
// pixels go straight into the buffer, only the changed rectangles are shown
// (clipped to the iris on the window's context), and the clock is polled
// between steps while the sound pump keeps the mixer fed.
#include "transitn.h"

#include "wapplic.h"
#include "wscreen.h"
#include "wsndfile.h"

#include "host/drawing/region.h"
#include "host/system/clock.h"
#include "host/ui/legacy_dc.h"

#include <algorithm>

const int8_t InitialStepTable[16] = {13, 11, 6, 10, 3, 1, 15, 0, 12, 5, 7, 2, 4, 14, 9, 8};
const int8_t DissolveTable[16] = {11, 13, 5, 14, 7, 1, 15, 2, 0, 3, 8, 4, 9, 12, 6, 10};

namespace {

constexpr int kSteps = 16;
constexpr int16_t kIrisStep = 8;
// Below this width the iris shows its whole bounding box at once.
constexpr int16_t kRingWidth = 64;

// Whether the clock has reached the time (wrapping as the clock does).
bool reached(uint32_t time)
{
    return int32_t(timerGetMilliSecondCount() - time) >= 0;
}

// Busy-waits for the time: a millisecond's sleep per look under the real
// clock, a millisecond's step of virtual time under the virtual one.
void waitUntil(uint32_t time)
{
    while (!reached(time))
        host::clock().wait(1);
}

// The ring a step of the iris adds, as eight rectangles around the
// bounding box (l, t)-(r, b); grow is 2 opening and 1 closing.
void showRing(int16_t l, int16_t t, int16_t r, int16_t b, int16_t grow)
{
    const int16_t width = int16_t(r - l);
    const int16_t height = int16_t(b - t);
    const int16_t a = int16_t((width + 16) / 4 + grow);
    const int16_t q = int16_t((height + 16) / 4 + grow);
    const int16_t e = int16_t((width + 16) / 8 + grow);
    const int16_t f = int16_t((height + 16) / 8 + grow);
    Copy2Screen(int16_t(l + a), t, int16_t(2 * a), f);
    Copy2Screen(l, t, a, q);
    Copy2Screen(int16_t(r - a), t, a, q);
    Copy2Screen(l, int16_t(t + q), e, int16_t(2 * q));
    Copy2Screen(int16_t(r - e), int16_t(t + q), e, int16_t(2 * q));
    Copy2Screen(l, int16_t(b - q), a, q);
    Copy2Screen(int16_t(r - a), int16_t(b - q), a, q);
    Copy2Screen(int16_t(l + a), int16_t(b - f), int16_t(2 * a), f);
}

// The ellipse of radius r around (x, y) on the window.
host::Region circle(int16_t x, int16_t y, int16_t r)
{
    host::Region region;
    region.setEllipse(x - r + gXOffset, y - r + gYOffset, x + r + gXOffset, y + r + gYOffset);
    return region;
}

void clipWindow(const host::Region* region)
{
    if (hScrnDC)
        host::selectClipRegion(hScrnDC, region);
}

} // namespace

void dissolve_step(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY,
                   int16_t step)
{
    if (step < 0 || step >= kSteps || width <= 0 || height <= 0)
        return;
    // Columns and rows that lie in the buffer at both ends.
    const int32_t left = std::max({0, -int32_t(srcX), -int32_t(dstX)});
    const int32_t right = std::min({int32_t(width), kScreenWidth - int32_t(srcX), kScreenWidth - int32_t(dstX)});
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0) {
        int k = InitialStepTable[step];
        for (int32_t r = 0; r < height; ++r) {
            k = DissolveTable[k];
            const int32_t from = srcY + r;
            const int32_t to = dstY + r;
            if (from < 0 || from >= kScreenHeight || to < 0 || to >= kScreenHeight)
                continue;
            const uint8_t* in = rows.row(from);
            uint8_t* out = rows.row(to);
            // The first column of the walk at or after left.
            for (int32_t c = k + (std::max(0, left - k) + 15) / 16 * 16; c < right; c += 16)
                out[dstX + c] = in[srcX + c];
        }
    }
    UnlockVScreen();
}

void dissolve(int16_t srcX, int16_t srcY, int16_t width, int16_t height, int16_t dstX, int16_t dstY)
{
    uint32_t deadline = timerGetMilliSecondCount() + kDissolveStepMs;
    bool lastShown = false;
    for (int step = 0; step < kSteps; ++step) {
        dissolve_step(srcX, srcY, width, height, dstX, dstY, int16_t(step));
        // Late: the clock is past the deadline the step before it set.
        const bool late = step > 0 && int32_t(timerGetMilliSecondCount() - deadline) > 0;
        lastShown = !late;
        if (!late) {
            sndDoTimeSlice();
            Copy2Screen(dstX, dstY, width, height);
        }
        waitUntil(deadline);
        deadline += kDissolveStepMs;
    }
    if (!lastShown) {
        sndDoTimeSlice();
        Copy2Screen(dstX, dstY, width, height);
    }
    ClearEvents();
}

int16_t CircleOut(int16_t x, int16_t y, int16_t limitX, int16_t limitY)
{
    int16_t r = kIrisStep;
    for (;;) {
        sndDoTimeSlice();
        const uint32_t deadline = timerGetMilliSecondCount() + kIrisStepMs;
        const host::Region clip = circle(x, y, r);
        clipWindow(&clip);
        const int16_t l = std::max<int16_t>(0, int16_t(x - r));
        const int16_t t = std::max<int16_t>(0, int16_t(y - r));
        const int16_t rr = std::min<int16_t>(kStageWidth, int16_t(x + r));
        const int16_t b = std::min<int16_t>(kStageHeight, int16_t(y + r));
        if (rr - l < kRingWidth)
            Copy2Screen(l, t, int16_t(rr - l + 1), int16_t(b - t + 1));
        else
            showRing(l, t, rr, b, 2);
        clipWindow(nullptr);
        r = int16_t(r + kIrisStep);
        waitUntil(deadline);
        if (Button())
            return 1;
        if (!(x - r > limitX || y - r > limitY))
            return 0;
    }
}

int16_t CircleIn(int16_t x, int16_t y, int16_t, int16_t limitY)
{
    EraseOffScreen();
    int16_t r = int16_t(y - limitY);
    Copy2Screen(0, 0, int16_t(limitY - y + x), kStageHeight);
    Copy2Screen(int16_t(x + r), 0, int16_t(kStageWidth - (x + r)), kStageHeight);
    const host::Region stage(gXOffset, gYOffset, gXOffset + kStageWidth, gYOffset + kStageHeight);
    for (;;) {
        sndDoTimeSlice();
        const uint32_t deadline = timerGetMilliSecondCount() + kIrisStepMs;
        const host::Region inside = circle(x, y, r);
        host::Region clip;
        clip.combine(stage, &inside, host::CombineMode::Diff);
        clipWindow(&clip);
        const int16_t l = std::max<int16_t>(0, int16_t(x - r - kIrisStep));
        const int16_t t = std::max<int16_t>(0, int16_t(y - r - kIrisStep));
        const int16_t rr = std::min<int16_t>(kStageWidth, int16_t(x + r + kIrisStep));
        const int16_t b = std::min<int16_t>(kStageHeight, int16_t(y + r + kIrisStep));
        if (rr - l < kRingWidth)
            Copy2Screen(l, t, int16_t(rr - l), int16_t(b - t));
        else
            showRing(l, t, rr, b, 1);
        clipWindow(nullptr);
        r = int16_t(r - kIrisStep);
        waitUntil(deadline);
        if (Button())
            return 1;
        if (r < 1)
            return 0;
    }
}
