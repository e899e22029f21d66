// Animated objects on the screen buffer: the control codes of the steps,
// the once-per-frame update (what is redrawn, in which order, and which
// rectangles go to the window), the trail of gDeltaAnim, the rectangle
// functions, the background picture, the cursor object and the image list.
#include "animtest.h"
#include "shelltest.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"

using namespace shelltest;
using namespace animtest;

namespace {

// The value the tests expect where the black background shows. The pictures and fills here use
// other values, so a pixel tells which of them it came from.
constexpr uint8_t kBlack = 255;

// Fixture for tests that draw into one shared buffer: the stage in rows 0 to 479 and the
// background half from row 480, which erasing copies from. The animation state is global, so a
// test that calls open() more than once must empty the list, free the images and close the pool in
// between.
class AnimatedObjectTest : public ShellTest {
protected:
    // The screen comes first because the black background is drawn into it and then read back. The
    // trace is cleared last, so a test sees only the calls it causes itself.
    void open(const std::vector<tools::ContainerResource>& resources)
    {
        openScreen(Buffer::Dib);
        openData(resources);
        InitAnim();
        BlackBackground();
        GetBackgroundScreen();
        QMXTraceCalls().clear();
    }

    void TearDown() override
    {
        // The list is emptied before the images go, since its objects still refer to them. These
        // globals outlive a test, so whatever is not reset here would reach the next one.
        gAnimCount = 0;
        cFreeImages();
        cRemoveCursorAO();
        CloseAnim();
        gBackgroundRes = gPaletteRes = gBackgroundUpdate = gOffsetDX = gOffsetDY = 0;
        gCursorIndx = gCursorDraw = gCursorX = gCursorY = 0;
        gCursorType = 0;
        gDeltaAnim = 0;
        gDrawProc = nullptr;
        for (ACT& object : gObject)
            object = ACT{};
        ShellTest::TearDown();
    }

    static tools::ContainerResource aseq(uint16_t id, const tools::AseqDescription& d)
    {
        return {"ASEQ", id, "", block(d)};
    }

    // The update's draws and shows, as "draw N" and "show XL YT XR YB".
    static std::vector<std::string> drawsAndShows()
    {
        // Both prefixes are ten characters long with their space, so substr(10) leaves just the
        // arguments. Clearing the trace means each call returns only what happened since the last
        // one.
        std::vector<std::string> out;
        for (const std::string& call : QMXTraceCalls()) {
            if (call.rfind("cDrawAnim ", 0) == 0)
                out.push_back("draw " + call.substr(10));
            else if (call.rfind("cViewAnim ", 0) == 0)
                out.push_back("show " + call.substr(10));
        }
        QMXTraceCalls().clear();
        return out;
    }

    // The right and bottom edges are exclusive: {0, 470, 10, 500} fills columns 0 to 9 of rows 470
    // to 499.
    static void fill(FRAME f, uint8_t colour)
    {
        for (int y = f.yT; y < f.yB; ++y)
            for (int x = f.xL; x < f.xR; ++x)
                xPutPixel(int16_t(x), int16_t(y), colour);
    }
};

TEST_F(AnimatedObjectTest, ControlCodesTurnTheSequence)
{
    // The step number and left edge that cProcessAnim has put into the object's next state, and
    // the value it returned.
    struct Expected {
        int step;
        int xL;
        int result;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        int16_t start;
        std::vector<Expected> expected;   // after each cProcessAnim and update
    };
    // A step is x change, y change, image or control code, pad; objects start at x 20. In the
    // first row step 1 is skipped and step 2 adds 4, giving 24; then -2 goes back to step 0 and x
    // 20. In the last row x falls by 8 each time, and -5 is met after step 1 with the 4 wide
    // image's right edge at 16, 0 and -16. Only -16 is left of 0, so the third time the image
    // stays, with 1.
    const Row rows[] = {
        {"-500 is passed over; -2 restarts at a picture with -1",
         {{0, 0, 0, 0}, {0, 0, -500, 0}, {4, 0, 0, 0}, {0, 0, -2, 0}},
         0,
         {{2, 24, 0}, {0, 20, -1}, {2, 24, 0}}},
        {"-2 after a control step 0 restarts at 1 with 1",
         {{0, 0, -4, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, -2, 0}},
         1,
         {{2, 22, 0}, {1, 20, 1}, {2, 22, 0}}},
        {"another negative code is stepped over with 1",
         {{0, 0, 0, 0}, {0, 0, -3, 0}, {2, 0, 0, 0}},
         0,
         {{2, 22, 1}}},
        {"the end of the sequence keeps the image, with 1",
         {{0, 0, 0, 0}, {3, 0, 0, 0}},
         0,
         {{1, 23, 0}, {1, 23, 1}, {1, 23, 1}}},
        {"-5 walks on, carrying x, until the right edge is left of 0",
         {{0, 0, 0, 0}, {-8, 0, 0, 0}, {0, 0, -5, 0}, {-16, 0, 0, 0}},
         0,
         {{1, 12, 0}, {0, 4, 0}, {1, -4, 0}, {0, -12, 0}, {1, -20, 0}, {1, -20, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({aseq(10, animation(row.steps, {solid(4, 4, 0x40)}))});
        cLoadImage(10);
        ACT& object = gObject[0];
        cInitImage(&object, aoList[0], 20, 30, row.start);
        cAddAnim(&object);
        for (const Expected& e : row.expected) {
            // The next state is read before cUpdateAnim, so each expected entry stands for one
            // whole frame: process, look, update.
            EXPECT_EQ(cProcessAnim(&object), e.result);
            EXPECT_EQ(object.next->seqPos, e.step);
            EXPECT_EQ(object.next->f.xL, e.xL);
            cUpdateAnim();
        }
        // Every row opens its own data file, so list, images and pool are emptied here; otherwise
        // aoList[0] would still be the previous row's animation.
        gAnimCount = 0;
        cFreeImages();
        CloseAnim();
    }
}

TEST_F(AnimatedObjectTest, TheUpdateRedrawsWhatAMoveTouchedInListOrder)
{
    // The lower object covers 0 to 10 and the upper one 5 to 15, so they share the square from 5
    // to 10; the third touches neither. The gObject indexes 3, 4 and 5 are the numbers in the
    // expected "draw" lines.
    open({aseq(10, animation({{0, 0, 0, 0}}, {solid(10, 10, 0x40)})),
          aseq(11, animation({{0, 0, 0, 0}}, {solid(10, 10, 0x50)}))});
    cLoadImage(10);
    cLoadImage(11);
    ACT* lower = &gObject[3];
    ACT* upper = &gObject[4];
    ACT* apart = &gObject[5];
    cInitImage(lower, aoList[0], 0, 0, 0);
    cInitImage(upper, aoList[1], 5, 5, 0);
    cInitImage(apart, aoList[1], 100, 100, 0);
    for (ACT* object : {lower, upper, apart})
        cAddAnim(object);
    // Everything is placed and shown once; nothing moves after that.
    for (ACT* object : {lower, upper, apart})
        object->curr->cel = -1;
    // The cel of -1 is no image's index, so every object counts as changed in this update. The
    // next update finds nothing changed and must stay silent.
    cUpdateAnim();
    EXPECT_EQ(drawsAndShows(), (std::vector<std::string>{"draw 3", "draw 4", "draw 5", "show 0 0 10 10",
                                                         "show 5 5 15 15", "show 100 100 110 110"}));
    cUpdateAnim();
    EXPECT_TRUE(drawsAndShows().empty());

    // The lower one moves right: it is erased and drawn, the upper one over
    // it, and only the lower one's old and new place goes to the window.
    cSetAnimPos(lower, aoList[0], 0, 2, 0);
    cUpdateAnim();
    // The old place 0 to 10 and the new one 2 to 12 are shown as one rectangle, 0 to 12. The upper
    // object is drawn again because the erase and the redraw went through it, yet it gets no show
    // of its own.
    EXPECT_EQ(drawsAndShows(), (std::vector<std::string>{"draw 3", "draw 4", "show 0 0 12 10"}));
    // Column 0 was vacated, columns 2 and 11 are the moved picture's first and last, (7, 7) lies
    // in both objects and must show the upper one, and (14, 14) lies only in the upper one.
    EXPECT_EQ(xGetPixel(0, 0), kBlack);
    EXPECT_EQ(xGetPixel(2, 0), 0x40);
    EXPECT_EQ(xGetPixel(11, 4), 0x40);
    EXPECT_EQ(xGetPixel(7, 7), 0x50);
    EXPECT_EQ(xGetPixel(14, 14), 0x50);
}

TEST_F(AnimatedObjectTest, WithDeltaAnimAMovedObjectLeavesATrail)
{
    for (int16_t delta : {0, 1}) {
        SCOPED_TRACE(delta);
        open({aseq(10, animation({{0, 0, 0, 0}}, {solid(4, 4, 0x40)}))});
        cLoadImage(10);
        cInitImage(&gObject[0], aoList[0], 0, 0, 0);
        cAddAnim(&gObject[0]);
        gObject[0].curr->cel = -1;
        cUpdateAnim();
        // Set only after the first placing, so the two passes differ in nothing but the move. The
        // object goes from 0 to 20 and is 4 wide, so the old and new places do not overlap.
        gDeltaAnim = delta;
        cSetAnimPos(&gObject[0], aoList[0], 0, 20, 0);
        cUpdateAnim();
        EXPECT_EQ(xGetPixel(0, 0), delta ? 0x40 : kBlack);
        EXPECT_EQ(xGetPixel(20, 0), 0x40);
        gAnimCount = 0;
        cFreeImages();
        CloseAnim();
    }
}

TEST_F(AnimatedObjectTest, AnErasedFrameNeverReadsPastTheBuffer)
{
    open({});
    // Erasing row y copies row y + 480. Rows 470 to 479 therefore take the second fill from rows
    // 950 to 959, while row 480 would need row 960, which the buffer does not have, and keeps the
    // first fill.
    fill({0, 470, 10, 500}, 0x11);
    fill({0, 950, 10, 960}, 0x22);
    const FRAME below{0, 470, 10, 500};
    cEraseAnim(&below);
    EXPECT_EQ(xGetPixel(0, 470), 0x22);
    EXPECT_EQ(xGetPixel(9, 479), 0x22);
    EXPECT_EQ(xGetPixel(0, 480), 0x11);   // its source would lie past row 959
    EXPECT_EQ(xGetPixel(9, 499), 0x11);
}

TEST_F(AnimatedObjectTest, RectangleFunctions)
{
    struct Selected {
        FRAME f;
        int16_t x, y;
        int16_t hit;
    };
    // A frame one pixel wide or high is not hit even on its own pixel. In the larger frame the
    // left and top edges belong to it (10, 10 hits) and the right edge does not (12, 11 misses).
    for (const Selected& s : {Selected{{10, 10, 11, 20}, 10, 15, 0}, Selected{{10, 10, 20, 11}, 15, 10, 0},
                              Selected{{10, 10, 12, 12}, 11, 11, 1}, Selected{{10, 10, 12, 12}, 12, 11, 0},
                              Selected{{10, 10, 12, 12}, 10, 10, 1}, Selected{{10, 10, 12, 12}, 9, 10, 0}})
        EXPECT_EQ(cFrameSelected(&s.f, s.x, s.y), s.hit) << s.f.xL << " " << s.f.xR << " " << s.x;

    struct Overlap {
        FRAME a, b;
        int16_t overlap;
    };
    // The order of the arguments matters: touching edges count when a's right or bottom meets b's
    // left or top, but not the other way round. A gap of one pixel is no overlap.
    for (const Overlap& o : {Overlap{{0, 0, 10, 10}, {10, 0, 20, 10}, 1},    // a's right edge on b's left
                             Overlap{{10, 0, 20, 10}, {0, 0, 10, 10}, 0},    // a's left edge on b's right
                             Overlap{{0, 0, 10, 10}, {0, 10, 10, 20}, 1},    // a's bottom on b's top
                             Overlap{{0, 10, 10, 20}, {0, 0, 10, 10}, 0},
                             Overlap{{0, 0, 10, 10}, {11, 0, 20, 10}, 0},
                             Overlap{{0, 0, 10, 10}, {5, 5, 6, 6}, 1}})
        EXPECT_EQ(cFrameOverlap(&o.a, &o.b), o.overlap) << o.a.xL << " " << o.b.xL << " " << o.b.yT;

    FRAME out;
    // Empty because left equals right, although it is 4 high. A union ignores such a frame: with
    // it counted, the left edge below would be 5 instead of 10, and the right edge 5 instead of 4.
    const FRAME empty{5, 5, 5, 9};
    const FRAME a{0, 0, 4, 4};
    const FRAME b{10, 2, 12, 20};
    cUnionFrame(&out, &empty, &b);
    EXPECT_EQ(out.xL, 10);
    cUnionFrame(&out, &a, &empty);
    EXPECT_EQ(out.xR, 4);
    cUnionFrame(&out, &a, &b);
    EXPECT_EQ((std::vector<int>{out.xL, out.yT, out.xR, out.yB}), (std::vector<int>{0, 0, 12, 20}));

    // The clip is cut to the whole buffer, 640 by 960, so it may reach into the background half
    // and not just the stage.
    const FRAME wide{-10, -10, 700, 1000};
    cSetClip(&wide);
    EXPECT_EQ((std::vector<int>{gClipLeft, gClipTop, gClipRight, gClipBottom}), (std::vector<int>{0, 0, 640, 960}));
    const FRAME clip{10, 20, 30, 40};
    cSetClip(&clip);
    FRAME f{0, 25, 50, 35};
    cValidateFrame(&f);
    EXPECT_EQ((std::vector<int>{f.xL, f.yT, f.xR, f.yB}), (std::vector<int>{10, 25, 30, 35}));
    // Moving does not clip again: the left edge ends at 0 although the clip starts at 10.
    cOffsetFrame(&f, -10, 5);
    EXPECT_EQ((std::vector<int>{f.xL, f.yT, f.xR, f.yB}), (std::vector<int>{0, 30, 20, 40}));
    // The clip is global and would otherwise cut the drawing of later tests.
    cClearClip();
}

TEST_F(AnimatedObjectTest, TheBackgroundIsCentredOverBlackUnlessItIsAsWideAsTheStage)
{
    open({aseq(30, animation({{0, 0, 0, 0}}, {solid(600, 400, 0x60)})),
          aseq(31, animation({{0, 0, 0, 0}}, {solid(640, 400, 0x61)}))});
    // A stripe at the top of the background half, above where a 400 high picture lands. It shows
    // whether the half was blackened before the picture was drawn.
    fill({0, 480, 640, 490}, 0x33);
    DrawBackgroundScreen(30, 0);
    EXPECT_EQ(gBackgroundRes, 30);
    // Half of what the picture leaves free: (640 - 600) / 2 = 20 and (480 - 400) / 2 = 40. The
    // picture thus fills columns 20 to 619 and rows 40 to 439, whose corners are checked in both
    // halves.
    EXPECT_EQ(gOffsetDX, 20);
    EXPECT_EQ(gOffsetDY, 40);
    for (int16_t top : {int16_t(0), kBackgroundTop}) {
        EXPECT_EQ(xGetPixel(19, int16_t(top + 40)), kBlack);
        EXPECT_EQ(xGetPixel(20, int16_t(top + 40)), 0x60);
        EXPECT_EQ(xGetPixel(619, int16_t(top + 439)), 0x60);
        EXPECT_EQ(xGetPixel(620, int16_t(top + 439)), kBlack);
        EXPECT_EQ(xGetPixel(0, top), kBlack);
    }

    fill({0, 480, 640, 490}, 0x33);
    DrawBackgroundScreen(31, 0);
    EXPECT_EQ(xGetPixel(0, 480), 0x33);   // as wide as the stage: not blackened
    EXPECT_EQ(xGetPixel(0, 520), 0x61);
    EXPECT_EQ(xGetPixel(0, 40), 0x61);

    // The same picture again only copies the background half.
    fill({0, 0, 640, 10}, 0x44);
    // The stage's fresh fill in rows 0 to 9 is replaced by the stripe still lying in rows 480 to
    // 489, which shows that the background half was copied over it.
    DrawBackgroundScreen(31, 0);
    EXPECT_EQ(xGetPixel(0, 0), 0x33);
    BlackBackground();
    EXPECT_EQ(gBackgroundRes, 0);
    EXPECT_EQ(xGetPixel(0, 520), kBlack);
    // Each drawing is logged with its picture and palette, the same picture
    // again too; the black background is not.
    const std::string log = hosttest::readText(logPath());
    const size_t first = log.find(" background 30 0\n");
    const size_t second = log.find(" background 31 0\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    // Searching from second + 1 skips the entry already found, so this is the repeated drawing.
    // The next check starts behind that one and must find no further background entry.
    EXPECT_NE(log.find(" background 31 0\n", second + 1), std::string::npos) << log;
    EXPECT_EQ(log.find(" background ", log.find(" background 31 0\n", second + 1) + 1), std::string::npos) << log;
}

TEST_F(AnimatedObjectTest, TheCursorObjectStaysOnTheStage)
{
    open({aseq(kCursorAnimation, animation({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}},
                                           {solid(4, 4, 0x70), solid(10, 8, 0x71)})),
          {"QVGB", 40, "", qvgb(plainColour)},
          aseq(30, animation({{0, 0, 0, 0}}, {solid(640, 480, 0x10)}))});
    // A background with a palette brings the cursor object.
    DrawBackgroundScreen(30, 40);
    ASSERT_NE(gCursorAO, nullptr);
    EXPECT_EQ(gCursorIndx, 1);
    // Step 2 shows the second picture, 10 by 8, so the limits below depend on the size of the
    // current image and not on the first one's 4 by 4.
    cSetCursorImage(2);
    struct Row {
        int16_t mouseX, mouseY;
        int16_t x, y;
    };
    // The far limits are 640 - 10 = 630 and 480 - 8 = 472, negative positions become 0, and a
    // place that fits is kept. In the first row the picture's last pixel is then (639, 479), the
    // stage's last.
    for (const Row& row : {Row{635, 478, 630, 472}, Row{-5, -5, 0, 0}, Row{300, 200, 300, 200}}) {
        SCOPED_TRACE(row.mouseX);
        gMouseX = row.mouseX;
        gMouseY = row.mouseY;
        cUpdateCursor();
        EXPECT_EQ(gCursorX, row.x);
        EXPECT_EQ(gCursorY, row.y);
        EXPECT_EQ(xGetPixel(row.x, row.y), 0x71);
        EXPECT_EQ(xGetPixel(int16_t(row.x + 9), int16_t(row.y + 7)), 0x71);
    }
    // Erased, it leaves the background as it was.
    cEraseCursor();
    EXPECT_EQ(xGetPixel(300, 200), 0x10);
    // A busy cursor type hides it.
    gCursorType = -1;
    cUpdateCursor();
    EXPECT_EQ(xGetPixel(300, 200), 0x10);
}

TEST_F(AnimatedObjectTest, EmptyImageListEntriesKeepTheLaterNumbers)
{
    open({aseq(10, animation({{0, 0, 0, 0}}, {solid(4, 4, 0x40)}))});
    cLoadImage(0);
    cLoadImage(999);   // in no data file: no dialog
    cLoadImage(10);
    cLoadImage(10);
    // Each call takes an entry, found or not, so an animation's index equals its place in the load
    // order. The second load of 10 gets its own entry but shares the record, which counts two
    // uses.
    ASSERT_EQ(aoCount, 4);
    EXPECT_EQ(aoList[0], nullptr);
    EXPECT_EQ(aoList[1], nullptr);
    ASSERT_NE(aoList[2], nullptr);
    EXPECT_EQ(aoList[3], aoList[2]);
    EXPECT_EQ(aoList[2]->UsageCount, 2);
    EXPECT_TRUE(dialogsLogged().empty());
    // The missing one is logged, once; the one found is not.
    const std::string log = hosttest::readText(logPath());
    EXPECT_NE(log.find(" resource-missing ASEQ 999\n"), std::string::npos) << log;
    // The first and the last match are the same place, so the line occurs exactly once.
    EXPECT_EQ(log.find(" resource-missing ASEQ 999\n"), log.rfind(" resource-missing ASEQ 999\n"));
    EXPECT_EQ(log.find("resource-missing ASEQ 10"), std::string::npos) << log;
    // An empty entry gives no object, and adding that object afterwards must leave the list empty.
    // Drawing from an empty entry has no result to check; it only has to return.
    EXPECT_EQ(cInitImage(&gObject[0], aoList[1], 0, 0, 0), nullptr);
    cAddAnim(&gObject[0]);
    EXPECT_EQ(gAnimCount, 0);
    AODrawCel(aoList[0], 0, 0, 0);
    cFreeImages();
    EXPECT_EQ(aoCount, 0);
    // Both uses of the shared record must be given back, one for each entry, before the pool and
    // the resource cache can reach 0.
    EXPECT_EQ(gAoCount, 0);
    EXPECT_EQ(gResourceCount, 0);
}

} // namespace
