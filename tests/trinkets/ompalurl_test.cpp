// Background providers: the base provider's white, and the picture
// provider's background canvas with its stack of saved areas.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/drawing/rop.h"
#include "omcanvs.h"
#include "ompalurl.h"
#include "ompicurl.h"
#include "omtworld.h"
#include "trinkettest.h"

namespace {

using trinkettest::Stage;

void fill(OMCanvas* canvas, const OMRect& rect, int index)
{
    canvas->setFilled(1);
    canvas->setFramed(0);
    canvas->setFillColor(OMColor(int32_t(index)));
    canvas->drawRect(rect);
}

// The cast is unchecked, so the canvas passed in must really be an OMMemCanvas, the background
// canvas of a picture included.
uint32_t pixel(OMCanvas* canvas, int32_t x, int32_t y)
{
    return static_cast<OMMemCanvas*>(canvas)->getPixels().pixel(x, y);
}

TEST(OMPaletteURLTest, TheBaseProviderPaintsWhiteAndHoldsNoPicture)
{
    Stage stage;
    OMPaletteURL provider;
    OMMemCanvas canvas(20, 20, 8);
    fill(&canvas, OMRect(0, 0, 20, 20), 3);
    OMRect drawn(1, 2, 3, 4);
    // The right and bottom edges of the region are left out: (5, 5) turns to 255, while (10, 10)
    // keeps the 3 it was filled with.
    EXPECT_EQ(provider.drawBackground(&canvas, OMRegion(OMRect(5, 5, 10, 10)), drawn), 0);
    EXPECT_EQ(pixel(&canvas, 5, 5), 255u);
    EXPECT_EQ(pixel(&canvas, 10, 10), 3u);
    EXPECT_EQ(provider.drawBackground(&canvas, OMRegion(), drawn), 0);
    EXPECT_EQ(provider.getBackgroundCanvas(), nullptr);
    provider.saveArea(OMRect(0, 0, 5, 5));
    provider.restoreArea();
}

class OMPictureURLTest : public testing::Test {
protected:
    Stage stage_;
};

TEST_F(OMPictureURLTest, SavedAreasComeBackLastInFirstOutAndClipped)
{
    OMPictureURL picture(OMRect(0, 0, 100, 80), nullptr);
    OMCanvas* background = picture.getBackgroundCanvas();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getWidth(), 100);
    EXPECT_EQ(background->getHeight(), 80);
    fill(background, OMRect(0, 0, 100, 80), 1);

    // A stamp that reaches past the right edge, then one over it.
    picture.saveArea(OMRect(90, 10, 120, 30));
    EXPECT_EQ(picture.getSnapshotCount(), 1);
    fill(background, OMRect(90, 10, 100, 30), 2);
    // This area overlaps the first stamp. Columns 85 to 89 still hold 1 and columns 90 to 94 hold
    // 2, so one restore has to bring back two different values.
    picture.saveArea(OMRect(85, 15, 95, 25));
    fill(background, OMRect(85, 15, 95, 25), 3);
    // One wholly outside saves nothing and restores nothing.
    picture.saveArea(OMRect(200, 200, 210, 210));
    // The area outside still takes a place on the stack, which keeps saves and restores paired.
    // The first restore below removes that entry and leaves the 3 at (88, 20) alone.
    EXPECT_EQ(picture.getSnapshotCount(), 3);

    picture.restoreArea();
    EXPECT_EQ(pixel(background, 88, 20), 3u);
    picture.restoreArea();
    EXPECT_EQ(pixel(background, 88, 20), 1u);
    EXPECT_EQ(pixel(background, 92, 20), 2u) << "the first stamp is back";
    picture.restoreArea();
    EXPECT_EQ(pixel(background, 92, 20), 1u);
    // The last pixel of the first area once it is cut to the canvas: 90 to 100 across and 10 to 30
    // down.
    EXPECT_EQ(pixel(background, 99, 29), 1u);
    picture.restoreArea();  // empty stack: nothing
    EXPECT_EQ(picture.getSnapshotCount(), 0);
}

TEST_F(OMPictureURLTest, DrawBackgroundCopiesOnlyInsideTheRegion)
{
    OMPictureURL picture(OMRect(0, 0, 60, 60), nullptr);
    fill(picture.getBackgroundCanvas(), OMRect(0, 0, 60, 60), 4);
    OMMemCanvas target(60, 60, 8);
    fill(&target, OMRect(0, 0, 60, 60), 9);
    OMRegion region(OMRect(10, 10, 20, 20));
    region |= OMRegion(OMRect(30, 30, 40, 40));
    OMRect drawn;
    EXPECT_EQ(picture.drawBackground(&target, region, drawn), 0);
    // The reported rectangle is the box around both squares, so it also covers pixels that were
    // not copied, such as (25, 25).
    EXPECT_EQ(drawn, OMRect(10, 10, 40, 40));
    EXPECT_EQ(pixel(&target, 15, 15), 4u);
    EXPECT_EQ(pixel(&target, 35, 35), 4u);
    EXPECT_EQ(pixel(&target, 25, 25), 9u) << "inside the box, outside the region";
    // The rectangle still holds the box from the call before, so an empty region has to reset it.
    EXPECT_EQ(picture.drawBackground(&target, OMRegion(), drawn), 0);
    EXPECT_FALSE(drawn.isSet());
}

TEST_F(OMPictureURLTest, TheWorldRestoresFromThePictureAndCapturesIntoIt)
{
    OMTrinketWorld& world = stage_.world();
    auto* picture = new OMPictureURL(OMRect(0, 0, 640, 480), nullptr);
    fill(picture->getBackgroundCanvas(), OMRect(0, 0, 640, 480), 6);
    world.setBackdrop(picture);
    trinkettest::BoxTrinket* a = stage_.box("a", OMRect(10, 10, 30, 30), 20);
    stage_.run(1);
    EXPECT_EQ(stage_.shown(5, 5), 6u);
    EXPECT_EQ(stage_.shown(15, 15), 20u);
    // The capture writes the stage as shown, box included, into the picture, so the picture's own
    // 6 at (15, 15) becomes 20. Once the box has moved to x 100, that place is repainted from the
    // picture and shows 20.
    world.captureBackground();
    EXPECT_EQ(pixel(picture->getBackgroundCanvas(), 15, 15), 20u);
    a->setX(100);
    stage_.run(1);
    EXPECT_EQ(stage_.shown(15, 15), 20u) << "the captured picture is the background now";
}

} // namespace
