// Screen transitions: the dissolve's 16 steps copy every pixel of a full and
// a partial rectangle exactly once; the dissolve shows each step 33 ms apart
// with the sound pumped, leaves late steps out and always shows the last
// picture; the irises' clip regions and shown rectangles step by step, and
// a mouse press that stops either at once. A procedure in front of the
// library's records each screen copy as the window paints it.
#include "shelltest.h"

#include "transitn.h"

#include "host/system/input_state.h"
#include "host/ui/virtual_time.h"

#include <cstring>
#include <functional>

using namespace shelltest;

namespace {

// A rectangle of the stage: x, y, width, height.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

// One screen copy as the window painted it.
struct Paint {
    uint32_t time = 0;
    // The copied rectangle.
    Box rect;
    // The window context's clip, in window coordinates; none: no clip.
    std::optional<host::Region> clip;
    // Sound pumps before it.
    int pumps = 0;
};

std::vector<Paint> gPaints;
std::function<void(const Paint&)> gOnPaint;

host::LRESULT recordingProcedure(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    if (message == host::WM_PAINT && hScrnDC) {
        Paint p;
        p.time = host::clock().milliseconds();
        const host::RegionRect box = host::getUpdateRegion(hwnd).extents();
        p.rect = Box{box.left - gXOffset, box.top - gYOffset, box.right - box.left, box.bottom - box.top};
        host::Region clip;
        if (host::getClipRegion(hScrnDC, clip))
            p.clip = clip;
        p.pumps = int(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "sndDoTimeSlice"));
        gPaints.push_back(p);
        if (gOnPaint)
            gOnPaint(p);
    }
    return MainWndProc(hwnd, message, wParam, lParam);
}

class TransitionTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        openScreen(Buffer::WinGTopDown, 640, 480, 8, recordingProcedure);
        forget();
    }

    void TearDown() override
    {
        gOnPaint = nullptr;
        gPaints.clear();
        host::resetAsyncInput();
        ShellTest::TearDown();
    }

    static void forget()
    {
        gPaints.clear();
        QMXTraceCalls().clear();
    }

    static std::vector<Box> rects(size_t from, size_t to)
    {
        std::vector<Box> out;
        for (size_t i = from; i < to && i < gPaints.size(); ++i)
            out.push_back(gPaints[i].rect);
        return out;
    }

    // The first paint of each iris step from paint from on: steps are 40 ms
    // apart, a step's paints come at one time.
    static std::vector<size_t> firstPaintsOfSteps(size_t from)
    {
        std::vector<size_t> out;
        for (size_t i = from; i < gPaints.size(); ++i)
            if (i == from || gPaints[i].time != gPaints[i - 1].time)
                out.push_back(i);
        return out;
    }

    // The ellipse of radius r around (x, y) of the stage, on the window.
    static host::Region circle(int x, int y, int r)
    {
        host::Region region;
        region.setEllipse(x - r + gXOffset, y - r + gYOffset, x + r + gXOffset, y + r + gYOffset);
        return region;
    }

    // Each buffer pixel's own value, never 0: row and column mixed.
    static uint8_t source(int x, int y) { return uint8_t(1 + (x * 7 + y * 13) % 255); }

    // The background half holds the source pattern, the working half 0.
    static void fillBuffer()
    {
        const VSCREENROWS rows = LockVScreen();
        ASSERT_NE(rows.row0, nullptr);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                rows.row(y)[x] = y >= kBackgroundTop ? source(x, y) : 0;
        UnlockVScreen();
    }

    // Pixels of the destination that hold their source's value.
    static int copied(int srcX, int srcY, int width, int height, int dstX, int dstY)
    {
        int n = 0;
        const VSCREENROWS rows = LockVScreen();
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                n += rows.row(dstY + r)[dstX + c] == source(srcX + c, srcY + r);
        UnlockVScreen();
        return n;
    }
};

TEST_F(TransitionTest, SixteenStepsCopyEveryPixelOnce)
{
    const struct {
        int16_t srcX, srcY, width, height, dstX, dstY;
    } rows[] = {
        {0, 480, 640, 480, 0, 0},
        {240, 480, 400, 480, 240, 0},
        {13, 500, 37, 21, 600, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        // How often each pixel of the working half was written.
        std::vector<int> writes(size_t(kScreenWidth) * kBackgroundTop);
        std::vector<uint8_t> firstColumns;
        for (int16_t step = 0; step < 16; ++step) {
            fillBuffer();
            dissolve_step(row.srcX, row.srcY, row.width, row.height, row.dstX, row.dstY, step);
            const VSCREENROWS rowsOf = LockVScreen();
            for (int y = 0; y < kBackgroundTop; ++y)
                for (int x = 0; x < kScreenWidth; ++x)
                    if (rowsOf.row(y)[x] != 0) {
                        EXPECT_EQ(rowsOf.row(y)[x], source(x - row.dstX + row.srcX, y - row.dstY + row.srcY));
                        ++writes[size_t(y) * kScreenWidth + size_t(x)];
                    }
            // The pattern moves from row to row: the first column of the
            // step's walk in the first two rows.
            if (step == 0 && row.width >= 16) {
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 16; ++c)
                        if (rowsOf.row(row.dstY + r)[row.dstX + c] != 0)
                            firstColumns.push_back(uint8_t(c));
            }
            UnlockVScreen();
        }
        for (int y = 0; y < kBackgroundTop; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= row.dstX && x < row.dstX + row.width && y >= row.dstY &&
                                    y < row.dstY + row.height;
                ASSERT_EQ(writes[size_t(y) * kScreenWidth + size_t(x)], inside ? 1 : 0) << x << ", " << y;
            }
        // Step 0 starts at 13: row 0 takes column DissolveTable[13] = 12,
        // row 1 DissolveTable[12] = 9 (within the first 16 when the
        // rectangle is that wide).
        if (row.width >= 16) {
            EXPECT_EQ(firstColumns, (std::vector<uint8_t>{12, 9}));
        }
    }
}

TEST_F(TransitionTest, TheDissolveShowsEachStepWithTheSoundPumped)
{
    fillBuffer();
    const uint32_t start = host::clock().milliseconds();
    std::vector<int> progress;
    gOnPaint = [&](const Paint&) { progress.push_back(copied(240, 480, 400, 480, 240, 0)); };
    dissolve(240, 480, 400, 480, 240, 0);
    ASSERT_EQ(gPaints.size(), 16u);
    const int sixteenth = 400 * 480 / 16;
    for (size_t step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(gPaints[step].time, start + 33 * step);
        EXPECT_EQ(gPaints[step].rect, (Box{240, 0, 400, 480}));
        EXPECT_EQ(gPaints[step].pumps, int(step) + 1);
        EXPECT_FALSE(gPaints[step].clip);
        EXPECT_EQ(progress[step], sixteenth * int(step + 1));
    }
    EXPECT_EQ(host::clock().milliseconds(), start + 16 * 33);
    // Input made meanwhile is swallowed: the next two polls give nothing.
    EXPECT_EQ(gSkip, 2);
}

TEST_F(TransitionTest, LateStepsAreNotShownButTheLastPictureIs)
{
    const struct {
        const char* what;
        size_t lateAfter;        // the paint whose copy takes too long
        uint32_t delay;
        std::vector<int> shown;  // the steps shown, 16: once more after the loop
    } rows[] = {
        // Step 3 is shown at 99, with step 4's deadline at 165: a delay of
        // 100 makes steps 4 (165) and 5 (198) late, 67 makes step 4 late.
        {"in the middle", 3, 100, {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"just late", 3, 67, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"on the deadline", 3, 66, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"at the end", 14, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fillBuffer();
        forget();
        size_t paints = 0;
        std::vector<int> progress;
        gOnPaint = [&](const Paint&) {
            progress.push_back(copied(0, 480, 640, 480, 0, 0) / (640 * 480 / 16));
            if (paints++ == row.lateAfter)
                host::virtualClock()->advance(row.delay);
        };
        dissolve(0, 480, 640, 480, 0, 0);
        ASSERT_EQ(progress.size(), row.shown.size());
        for (size_t i = 0; i < progress.size(); ++i) {
            // A shown step shows the steps before it too; the extra picture
            // shows them all.
            EXPECT_EQ(progress[i], std::min(row.shown[i] + 1, 16)) << i;
            EXPECT_EQ(gPaints[i].pumps, int(i) + 1) << i;
        }
        EXPECT_EQ(copied(0, 480, 640, 480, 0, 0), 640 * 480);
    }
}

TEST_F(TransitionTest, CircleOutOpensOnTheWorkingScreen)
{
    const uint32_t start = host::clock().milliseconds();
    EXPECT_EQ(CircleOut(320, 240, 0, 0), 0);
    // Radius 8 to 312, 40 ms apart.
    const std::vector<size_t> stepStarts = firstPaintsOfSteps(0);
    ASSERT_EQ(stepStarts.size(), 39u);
    for (size_t s = 0; s < stepStarts.size(); ++s) {
        const Paint& first = gPaints[stepStarts[s]];
        const int r = 8 * int(s + 1);
        SCOPED_TRACE(r);
        EXPECT_EQ(first.time, start + 40 * s);
        EXPECT_EQ(first.pumps, int(s) + 1);
        ASSERT_TRUE(first.clip);
        EXPECT_TRUE(first.clip->equals(circle(320, 240, r)));
        const size_t end = s + 1 < stepStarts.size() ? stepStarts[s + 1] : gPaints.size();
        EXPECT_EQ(end - stepStarts[s], r < 32 ? 1u : 8u);
    }
    // Under 64 pixels the whole box, one pixel more each way.
    EXPECT_EQ(rects(0, 3), (std::vector<Box>{{312, 232, 17, 17}, {304, 224, 33, 33}, {296, 216, 49, 49}}));
    // At 32 the ring: a = q = 80 / 4 + 2, e = f = 80 / 8 + 2 around
    // (288, 208)-(352, 272).
    EXPECT_EQ(rects(3, 11), (std::vector<Box>{{310, 208, 44, 12},
                                                      {288, 208, 22, 22},
                                                      {330, 208, 22, 22},
                                                      {288, 230, 12, 44},
                                                      {340, 230, 12, 44},
                                                      {288, 250, 22, 22},
                                                      {330, 250, 22, 22},
                                                      {310, 260, 44, 12}}));
    // At 312 the box is cut to the stage's rows: (8, 0)-(632, 480).
    EXPECT_EQ(rects(gPaints.size() - 8, gPaints.size()), (std::vector<Box>{{170, 0, 324, 64},
                                                                                   {8, 0, 162, 126},
                                                                                   {470, 0, 162, 126},
                                                                                   {8, 126, 82, 252},
                                                                                   {550, 126, 82, 252},
                                                                                   {8, 354, 162, 126},
                                                                                   {470, 354, 162, 126},
                                                                                   {170, 416, 324, 64}}));
    EXPECT_EQ(host::clock().milliseconds(), start + 39 * 40);
    host::Region clip;
    EXPECT_FALSE(host::getClipRegion(hScrnDC, clip));
}

TEST_F(TransitionTest, CircleInBlackensTheSidesThenCloses)
{
    fillBuffer();
    const uint32_t start = host::clock().milliseconds();
    EXPECT_EQ(CircleIn(320, 240, 12345, 0), 0);
    // The working screen is black (colour 255, remapped).
    const VSCREENROWS rows = LockVScreen();
    EXPECT_EQ(rows.row(0)[0], gColorTable[255]);
    EXPECT_EQ(rows.row(479)[639], gColorTable[255]);
    EXPECT_EQ(rows.row(240)[320], gColorTable[255]);
    UnlockVScreen();

    // First the strips x < 80 and x >= 560, unclipped, before any step.
    ASSERT_GE(gPaints.size(), 2u);
    EXPECT_EQ(rects(0, 2), (std::vector<Box>{{0, 0, 80, 480}, {560, 0, 80, 480}}));
    EXPECT_FALSE(gPaints[0].clip);
    EXPECT_FALSE(gPaints[1].clip);
    EXPECT_EQ(gPaints[1].pumps, 0);

    // Then radius 240 down to 8: the stage less the circle.
    const host::Region stage(gXOffset, gYOffset, gXOffset + 640, gYOffset + 480);
    const std::vector<size_t> stepStarts = firstPaintsOfSteps(2);
    ASSERT_EQ(stepStarts.size(), 30u);
    for (size_t s = 0; s < stepStarts.size(); ++s) {
        const Paint& first = gPaints[stepStarts[s]];
        const int r = 240 - 8 * int(s);
        SCOPED_TRACE(r);
        EXPECT_EQ(first.time, start + 40 * s);
        EXPECT_EQ(first.pumps, int(s) + 1);
        host::Region expected;
        const host::Region inside = circle(320, 240, r);
        expected.combine(stage, &inside, host::CombineMode::Diff);
        ASSERT_TRUE(first.clip);
        EXPECT_TRUE(first.clip->equals(expected));
    }
    // Radius 240: the box (72, 0)-(568, 480), a = 512 / 4 + 1, q = 496 / 4
    // + 1, e = 512 / 8 + 1, f = 496 / 8 + 1.
    EXPECT_EQ(rects(2, 10), (std::vector<Box>{{201, 0, 258, 63},
                                                      {72, 0, 129, 125},
                                                      {439, 0, 129, 125},
                                                      {72, 125, 65, 250},
                                                      {503, 125, 65, 250},
                                                      {72, 355, 129, 125},
                                                      {439, 355, 129, 125},
                                                      {201, 417, 258, 63}}));
    // Radius 16 and 8: the box alone, as it is.
    EXPECT_EQ(rects(gPaints.size() - 2, gPaints.size()),
              (std::vector<Box>{{296, 216, 48, 48}, {304, 224, 32, 32}}));
    EXPECT_EQ(host::clock().milliseconds(), start + 30 * 40);
    host::Region clip;
    EXPECT_FALSE(host::getClipRegion(hScrnDC, clip));
}

TEST_F(TransitionTest, APressStopsAnIrisAtOnce)
{
    const struct {
        const char* what;
        bool in;
        size_t pressAt;   // the paint during which the button goes down
        size_t paints;    // paints in all
    } rows[] = {
        {"out, first step", false, 0, 1},
        {"out, in the ring", false, 4, 11},
        {"in, on the strips", true, 0, 10},
        {"in, in the first ring", true, 5, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        forget();
        host::resetAsyncInput();
        gOnPaint = [&](const Paint&) {
            if (gPaints.size() == row.pressAt + 1)
                host::setAsyncKeyDown(host::VK_LBUTTON, true);
        };
        const int16_t result = row.in ? CircleIn(320, 240, 0, 0) : CircleOut(320, 240, 0, 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(gPaints.size(), row.paints);
        host::Region clip;
        EXPECT_FALSE(host::getClipRegion(hScrnDC, clip));
    }
}

} // namespace
