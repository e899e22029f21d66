// Scene pictures and palettes, the palette copies, the backdrop's fill and
// the two cell dissolves, on a headless stage in the test program.
#include "Assessment/dissolve.h"
#include "Assessment/stageeffects.h"

#include "omcanvs.h"
#include "omcolor.h"
#include "omistreammem.h"
#include "ompicurl.h"
#include "tests/assessment/stagefixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using assessmenttest::rampPalette;
using assessmenttest::solidAnimation;

class StageEffectsTest : public assessmenttest::StageTest {
protected:
    // A backdrop of one colour, shown in the window and the off-screen canvas.
    void backdrop(uint8_t color)
    {
        picture_ = solidAnimation(640, 480, color);
        world().setBackdrop(new OMPictureURL(OMRect(0, 0, 640, 480),
                                             new OMIStreamMem(int32_t(picture_.size()), picture_.data())));
        stage_->run(2);
    }
    uint32_t backdropPixel(int32_t x, int32_t y)
    {
        return static_cast<OMMemCanvas*>(world().getBackdrop()->getBackgroundCanvas())->getPixels().pixel(x, y);
    }
    // The cells of the window that are not all of one value.
    std::set<std::pair<int, int>> cellsNotAll(uint32_t value)
    {
        std::set<std::pair<int, int>> cells;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (stage_->shown(x, y) != value)
                    cells.insert({x / 20, y / 15});
        return cells;
    }
    std::vector<uint8_t> picture_;
};

TEST(DissolveTest, TheRegisterVisitsEveryStateOnceAndReturnsTo576)
{
    std::set<uint16_t> seen;
    uint16_t state = kDissolveStart;
    int steps = 0;
    do {
        state = dissolveStep(state);
        seen.insert(state);
        ++steps;
    } while (state != kDissolveStart && steps < 5000);
    EXPECT_EQ(steps, 1023);
    EXPECT_EQ(seen.size(), 1023u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 1023);
}

TEST_F(StageEffectsTest, FadeToBlackDrawsStraightToTheWindow)
{
    backdrop(30);
    trinkettest::BoxTrinket* box = stage_->box("box", OMRect(300, 200, 340, 240), 40);
    stage_->run(2);
    ASSERT_EQ(stage_->shown(310, 210), 40u);

    dissolveStageToBlack(&world(), 12);
    EXPECT_EQ(dissolveState(), kDissolveStart);
    // Black everywhere but the two cells the register never draws: state 0
    // at the top left and 576 at column 0, row 18; the trinket too.
    const std::set<std::pair<int, int>> undrawn = {{0, 0}, {0, 18}};
    EXPECT_EQ(cellsNotAll(0), undrawn);
    EXPECT_EQ(stage_->shown(0, 0), 30u);
    EXPECT_EQ(stage_->shown(19, 284), 30u);
    // The off-screen canvas keeps the picture until the stage's update; the
    // backdrop holds colour 12 inside its black frame.
    EXPECT_EQ(stage_->offscreen(320, 100), 30u);
    EXPECT_EQ(backdropPixel(320, 100), 12u);
    stage_->run(2);
    EXPECT_EQ(stage_->shown(5, 5), 12u);
    EXPECT_EQ(stage_->shown(310, 210), 40u);
    EXPECT_EQ(stage_->offscreen(320, 100), 12u);
    delete box;
}

TEST_F(StageEffectsTest, FadeFromBlackShowsTheBackdropAlone)
{
    backdrop(30);
    trinkettest::BoxTrinket* box = stage_->box("box", OMRect(300, 200, 340, 240), 40);
    stage_->run(2);
    stage_->paintWindow(0);

    dissolveStageFromBackdrop(&world());
    EXPECT_EQ(dissolveState(), kDissolveStart);
    const std::set<std::pair<int, int>> undrawn = {{0, 0}, {0, 18}};
    // The backdrop's colour in every drawn cell, the trinket's place too.
    std::set<std::pair<int, int>> cells;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            if (stage_->shown(x, y) != 30u)
                cells.insert({x / 20, y / 15});
    EXPECT_EQ(cells, undrawn);
    // The next update draws the trinket over it.
    stage_->run(2);
    EXPECT_EQ(stage_->shown(310, 210), 40u);
    EXPECT_EQ(stage_->shown(5, 5), 30u);
    delete box;
}

TEST_F(StageEffectsTest, BlackScreenFillsTheBackdrop)
{
    // Nothing before a scene.
    fillBackdrop(&world(), 0);
    dissolveStageFromBackdrop(&world());
    backdrop(30);
    struct Case {
        int32_t index;
        uint32_t inside;
    } cases[] = {{0, 0}, {77, 77}, {-4, 0}, {300, 0}};
    for (const Case& c : cases) {
        fillBackdrop(&world(), c.index);
        EXPECT_EQ(backdropPixel(320, 240), c.inside) << c.index;
        // Marked for redrawing: the next update shows it.
        EXPECT_EQ(stage_->offscreen(320, 240), 30u);
        stage_->run(2);
        EXPECT_EQ(stage_->shown(320, 240), c.inside) << c.index;
        fillBackdrop(&world(), 30);
        stage_->run(2);
    }
}

TEST_F(StageEffectsTest, SceneShowsThePictureAndItsPalette)
{
    files_->pictures({{"QVGB", 100, {}, tools::writeQvgb(rampPalette(9))},
              {"ASEQ", 100, {}, solidAnimation(640, 480, 120)},
              {"QVGB", 101, {}, tools::writeQvgb(rampPalette(200))},
              {"ASEQ", 101, {}, solidAnimation(320, 240, 130)}});
    ASSERT_EQ(sceneNumber("IntroScene"), 100);
    EXPECT_EQ(sceneNumber("NoScene"), 0);
    EXPECT_EQ(sceneNumber("NoSuchKey"), 0);
    EXPECT_EQ(sceneNumber("0"), 0);
    EXPECT_EQ(sceneNumber("65637"), 101);

    // The first scene makes the backdrop.
    showScene(&world(), sceneNumber("IntroScene"));
    ASSERT_NE(dynamic_cast<OMPictureURL*>(world().getBackdrop()), nullptr);
    EXPECT_EQ(stagePalette()[5].getBlue(), 9 << 8);
    EXPECT_EQ(stagePalette()[5].getRed(), 5 << 8);
    OMColor shown[256];
    world().getCanvas()->getPalette(shown);
    EXPECT_EQ(shown[100].getRed(), 100 << 8);
    EXPECT_EQ(shown[100].getBlue(), 9 << 8);
    stage_->run(2);
    EXPECT_EQ(stage_->shown(600, 400), 120u);

    // A later one draws into it: the smaller picture over the corner.
    OMPaletteURL* backdrop = world().getBackdrop();
    showScene(&world(), 101);
    EXPECT_EQ(world().getBackdrop(), backdrop);
    EXPECT_EQ(stagePalette()[5].getBlue(), 200 << 8);
    stage_->run(2);
    EXPECT_EQ(stage_->shown(10, 10), 130u);
    EXPECT_EQ(stage_->shown(600, 400), 120u);
}

TEST_F(StageEffectsTest, NoSceneLeavesTheStageAsItWas)
{
    files_->pictures({{"QVGB", 100, {}, tools::writeQvgb(rampPalette(9))}});
    showScene(&world(), sceneNumber("NoSuchKey"));
    showScene(&world(), sceneNumber("0"));
    EXPECT_EQ(dynamic_cast<OMPictureURL*>(world().getBackdrop()), nullptr);
    // copyPal needs a scene.
    copyPalette(&world(), 100, 0, 255, 0);
    EXPECT_NE(stagePalette()[5].getBlue(), 9 << 8);
}

TEST_F(StageEffectsTest, CopyPalCopiesARangeOfEntries)
{
    files_->pictures({{"QVGB", 100, {}, tools::writeQvgb(rampPalette(9))},
              {"ASEQ", 100, {}, solidAnimation(640, 480, 120)},
              {"QVGB", 7, {}, tools::writeQvgb(rampPalette(77))}});
    showScene(&world(), 100);
    stage_->run(2);

    // Entries 20-29 of palette 7 to 50-59.
    copyPalette(&world(), 7, 20, 29, 50);
    EXPECT_EQ(stagePalette()[49].getBlue(), 9 << 8);
    EXPECT_EQ(stagePalette()[50].getRed(), 20 << 8);
    EXPECT_EQ(stagePalette()[50].getBlue(), 77 << 8);
    EXPECT_EQ(stagePalette()[59].getRed(), 29 << 8);
    EXPECT_EQ(stagePalette()[60].getBlue(), 9 << 8);
    OMColor shown[256];
    world().getCanvas()->getPalette(shown);
    EXPECT_EQ(shown[55].getBlue(), 77 << 8);

    // Ranges reaching outside 0-255 copy only the entries inside.
    copyPalette(&world(), 100, 0, 255, 0);
    copyPalette(&world(), 7, -5, 4, 250);
    EXPECT_EQ(stagePalette()[255].getRed(), 0);
    EXPECT_EQ(stagePalette()[255].getBlue(), 77 << 8);
    EXPECT_EQ(stagePalette()[254].getBlue(), 9 << 8);
    copyPalette(&world(), 7, 250, 400, -3);
    EXPECT_EQ(stagePalette()[0].getRed(), 253 << 8);
    EXPECT_EQ(stagePalette()[2].getRed(), 255 << 8);
    EXPECT_EQ(stagePalette()[3].getBlue(), 9 << 8);

    // first > last copies nothing, but the stage palette is still applied
    // and the stage redrawn.
    OMColor grey[256];
    for (OMColor& c : grey)
        c = OMColor(0x8000, 0x8000, 0x8000);
    world().setPalette(grey, false);
    copyPalette(&world(), 7, 30, 20, 0);
    world().getCanvas()->getPalette(shown);
    EXPECT_EQ(shown[100].getRed(), 100 << 8);
    EXPECT_TRUE(world().getNeedsUpdate());
}

} // namespace
