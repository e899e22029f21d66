// The studio backdrop on a headless stage: the first picture of its ASEQ
// stream, a picture loaded over it, saved areas popped newest first, the
// copy inside a region only, and background clicks switched off.
#include "Creative/studiobackdrop.h"

#include <gtest/gtest.h>

#include <vector>

#include "omcanvs.h"
#include "omistream.h"
#include "omregion.h"
#include "tests/creative/creativetest.h"
#include "tests/trinkets/trinkettest.h"

namespace {

using creativetest::aseq;

// A stream over a one-picture block of one colour, the whole stage's size
// (streams over memory read the caller's bytes: kept per test).
class Pictures {
public:
    OMIStream* picture(int colour, int w = 640, int h = 480)
    {
        blocks_.push_back(aseq({{0, 0, 0}}, {colour}, w, h));
        // The stream points into the block. When blocks_ grows, the inner vectors are moved and
        // keep their buffers, so streams handed out earlier stay valid.
        return new OMIStreamMem(int32_t(blocks_.back().size()), blocks_.back().data());
    }

private:
    std::vector<std::vector<uint8_t>> blocks_;
};

uint32_t pixel(OMCanvas* canvas, int32_t x, int32_t y)
{
    // The cast is unchecked: pass only canvases that really are OMMemCanvas objects.
    return static_cast<OMMemCanvas*>(canvas)->getPixels().pixel(x, y);
}

class StudioBackdropTest : public ::testing::Test {
protected:
    // Declared before the stage so that it is destroyed after it: a backdrop given to the stage's
    // world may still hold a stream over these bytes.
    Pictures pictures;
    trinkettest::Stage stage;
};

TEST_F(StudioBackdropTest, ShowsItsFirstPictureAndLoadsAnotherOverIt)
{
    // The picture is only 20 by 10, yet the canvas takes the size of the rectangle. The pixels
    // checked are the picture's first and last corners.
    StudioBackdrop backdrop(OMRect(0, 0, 640, 480), pictures.picture(30, 20, 10));
    OMCanvas* canvas = backdrop.getBackgroundCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getWidth(), 640);
    EXPECT_EQ(canvas->getHeight(), 480);
    EXPECT_EQ(pixel(canvas, 0, 0), 30u);
    EXPECT_EQ(pixel(canvas, 19, 9), 30u);
    backdrop.loadBackground(pictures.picture(40));
    EXPECT_EQ(backdrop.getBackgroundCanvas(), canvas) << "one canvas from screen to screen";
    EXPECT_EQ(pixel(canvas, 0, 0), 40u);
    EXPECT_EQ(pixel(canvas, 639, 479), 40u);
}

TEST_F(StudioBackdropTest, SavedAreasComeBackNewestFirst)
{
    StudioBackdrop backdrop(OMRect(0, 0, 640, 480), pictures.picture(40));
    OMCanvas* canvas = backdrop.getBackgroundCanvas();
    // Three colours trace the order: 40 is saved in the first square, 50 in the second, then 60
    // covers everything. Each load must come after the save before it, or the saved area would
    // hold the wrong colour.
    backdrop.saveArea(OMRect(0, 0, 4, 4));
    backdrop.loadBackground(pictures.picture(50));
    backdrop.saveArea(OMRect(2, 2, 6, 6));
    EXPECT_EQ(backdrop.getSnapshotCount(), 2);
    backdrop.loadBackground(pictures.picture(60));

    backdrop.restoreArea();
    // Point 3, 3 lies in both squares, so it turns 50 with the first restore and 40 with the
    // second. Point 5, 5 is in the later square alone and stays 50, while 6, 6 is in neither, as
    // right and bottom edges are exclusive.
    EXPECT_EQ(pixel(canvas, 3, 3), 50u);
    EXPECT_EQ(pixel(canvas, 1, 1), 60u);
    backdrop.restoreArea();
    EXPECT_EQ(pixel(canvas, 1, 1), 40u);
    EXPECT_EQ(pixel(canvas, 3, 3), 40u);
    EXPECT_EQ(pixel(canvas, 5, 5), 50u);
    EXPECT_EQ(pixel(canvas, 6, 6), 60u);
    EXPECT_EQ(backdrop.getSnapshotCount(), 0);
    // A restore with no area left has to return quietly; the test passes if this call does.
    backdrop.restoreArea();
}

TEST_F(StudioBackdropTest, DrawsOnlyInsideTheRegion)
{
    StudioBackdrop backdrop(OMRect(0, 0, 640, 480), pictures.picture(70));
    OMMemCanvas target(640, 480, 8, 1);
    // The fill colour 7 marks pixels the backdrop has not touched. The region covers 2 to 4 each
    // way, so 5, 5 must still be 7.
    target.clear(OMColor(int32_t(7)));
    const OMRegion region(OMRect(2, 2, 5, 5));
    OMRect drawn;
    backdrop.drawBackground(&target, region, drawn);
    EXPECT_EQ(pixel(&target, 2, 2), 70u);
    EXPECT_EQ(pixel(&target, 4, 4), 70u);
    EXPECT_EQ(pixel(&target, 5, 5), 7u);
    EXPECT_EQ(pixel(&target, 1, 3), 7u);
}

TEST_F(StudioBackdropTest, WithClicksOffThePictureFiresNoBackgroundLink)
{
    auto* backdrop = new StudioBackdrop(OMRect(0, 0, 640, 480), pictures.picture(80));
    stage.world().setBackdrop(backdrop);
    trinkettest::Log clicks;
    trinkettest::Entry entry(&clicks, "bg.down");
    const OMMethodLink<trinkettest::Entry> link(&entry, &trinkettest::Entry::firePoint, 0);
    backdrop->setMouseDownLink(&link);

    // The link is already set, so an empty log is due to the mask and not to a missing link.
    backdrop->setSuppressMask(OMPaletteURL::kSuppressMouseDown);
    stage.world().routeMouseDown(OMPoint(300, 200));
    // The release completes the first press, so the press after the mask is cleared starts from a
    // clean state.
    stage.world().routeMouseUp(OMPoint(300, 200));
    EXPECT_TRUE(clicks.lines.empty());
    backdrop->clearSuppressMask(OMPaletteURL::kSuppressMouseDown);
    stage.world().routeMouseDown(OMPoint(300, 200));
    // The same point now reaches the link, which shows that the mask only held it back and did not
    // remove it.
    EXPECT_EQ(clicks.lines, (std::vector<std::string>{"bg.down 300,200"}));
}

} // namespace
