// Trinket cursors on the headless stage: the hot spot, the picture and the
// arrow swapping at the clip rectangle's edge, the global hide, following
// the world's mouse moves while current, deactivation redrawing the stage
// without the picture, the resource id's sign, and a cursor without
// animation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/cursor.h"
#include "omanimation.h"
#include "omcursor.h"
#include "omistream.h"
#include "omprofile.h"
#include "omtcursor.h"
#include "tests/enginetest.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/aseq_writer.h"

namespace {

std::vector<uint8_t> gBlock;
std::vector<int> gAsked;

std::vector<uint8_t> pictureBlock(int colour)
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    d.sequences = {{{0, 0, -4, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}}};
    d.images = {{4, 4, std::vector<int>(16, colour)}};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

OMIStream* serveBlock(int16_t id)
{
    gAsked.push_back(id);
    return new OMIStreamMem(int32_t(gBlock.size()), gBlock.data());
}

bool arrowShown()
{
    return host::cursorShowCount() >= 0;
}

class TrinketCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        OMAnimation::setUseASEQPosition(0);
        gBlock = pictureBlock(77);
        gAsked.clear();
    }
    void TearDown() override
    {
        OMCursor::showCursor();
        OMAnimation::setSourceHook(nullptr);
        OMAnimation::setUseASEQPosition(1);
    }
    OMTAnimCursor* make()
    {
        return new OMTAnimCursor(new OMIStreamMem(int32_t(gBlock.size()), gBlock.data()), &stage.world());
    }
    OMPoint corner(OMTAnimCursor* c) { return OMPoint(c->getAnimation()->getX(), c->getAnimation()->getY()); }

    trinkettest::Stage stage{"pass 2 move 200 150\n"};
};

TEST_F(TrinketCursor, FollowsItsHotSpotAndSwapsWithTheArrowAtTheEdge)
{
    std::unique_ptr<OMTAnimCursor> cursor(make());
    ASSERT_NE(cursor->getAnimation(), nullptr);
    EXPECT_EQ(cursor->indexOf(), -1) << "the animation stands in the world for it";
    EXPECT_EQ(cursor->isVisible(), 0);
    cursor->setHotSpot(OMPoint(5, 7));
    cursor->moveTo(OMPoint(100, 100), true);
    EXPECT_EQ(corner(cursor.get()).x(), 95);
    EXPECT_EQ(corner(cursor.get()).y(), 93);
    EXPECT_EQ(cursor->isVisible(), 1);
    EXPECT_FALSE(arrowShown());

    const struct {
        OMPoint point;
        int picture;
        bool arrow;
    } moves[] = {
        {OMPoint(700, 100), 0, true},   // past the stage's right edge
        {OMPoint(639, 479), 1, false},  // back on its last pixel
        {OMPoint(-1, 10), 0, true},
        {OMPoint(50, 50), 1, false},
    };
    for (const auto& m : moves) {
        cursor->moveTo(m.point, false);
        EXPECT_EQ(cursor->isVisible(), m.picture) << m.point.x() << "," << m.point.y();
        EXPECT_EQ(arrowShown(), m.arrow) << m.point.x() << "," << m.point.y();
        EXPECT_EQ(corner(cursor.get()).x(), m.point.x() - 5);
        EXPECT_EQ(corner(cursor.get()).y(), m.point.y() - 7);
    }
}

TEST_F(TrinketCursor, CurrentCursorFollowsTheMouseAndHidesWithTheGlobalHide)
{
    OMTAnimCursor* cursor = make();
    // The stage's cursor where no trinket is under the mouse.
    OMTrinket::setDefaultCursor(cursor, true);
    EXPECT_TRUE(cursor->imCurrent());
    ASSERT_NE(stage.world().getMoveHook(), nullptr);
    stage.run(4);
    EXPECT_EQ(corner(cursor).x(), 200);
    EXPECT_EQ(corner(cursor).y(), 150);
    EXPECT_EQ(cursor->isVisible(), 1);
    EXPECT_EQ(stage.offscreen(201, 151), 77u);

    OMCursor::hideCursor();
    EXPECT_EQ(cursor->isVisible(), 0);
    EXPECT_FALSE(arrowShown());
    cursor->moveTo(OMPoint(700, 10), false);
    EXPECT_EQ(cursor->isVisible(), 0);
    EXPECT_FALSE(arrowShown()) << "both stay hidden until the global show";
    cursor->moveTo(OMPoint(200, 150), false);
    OMCursor::showCursor();
    EXPECT_EQ(cursor->isVisible(), 1);
    EXPECT_FALSE(arrowShown());

    // Deactivated, the stage is redrawn without the picture.
    cursor->deactivate();
    EXPECT_EQ(cursor->isVisible(), 0);
    EXPECT_TRUE(arrowShown());
    EXPECT_NE(stage.offscreen(201, 151), 77u);
    cursor->activate();
    EXPECT_EQ(cursor->isVisible(), 1);

    // Another cursor takes over: the move link goes and the picture hides.
    OMCursor arrow;
    OMTrinket::setDefaultCursor(nullptr, false);
    stage.world().getCanvas()->setCursor(&arrow);
    EXPECT_EQ(stage.world().getMoveHook(), nullptr);
    EXPECT_EQ(cursor->isVisible(), 0);
    stage.world().getCanvas()->setCursor(cursor);
    EXPECT_NE(stage.world().getMoveHook(), nullptr);
    // Destroyed while current: uninstalled first.
    delete cursor;
    EXPECT_EQ(OMCursor::getCurrent(), nullptr);
    EXPECT_EQ(stage.world().getMoveHook(), nullptr);

    // A move link the program put in its place stays when the cursor goes.
    cursor = make();
    stage.world().getCanvas()->setCursor(cursor);
    trinkettest::Entry other(&stage.log, "other");
    const OMMethodLink<trinkettest::Entry> otherLink(&other, &trinkettest::Entry::fire);
    stage.world().setMoveHook(&otherLink);
    delete cursor;
    ASSERT_NE(stage.world().getMoveHook(), nullptr);
    EXPECT_EQ(stage.world().getMoveHook()->getTarget(), static_cast<void*>(&other));
    stage.world().setMoveHook(nullptr);
}

TEST_F(TrinketCursor, InstalledWithoutAWindowCanvasItIsAppliedAllTheSame)
{
    // As the trinket dialog installs its cursor: it follows the world's
    // mouse, and in the reporter's build the next cursor change is no
    // fatal error.
    enginetest::ProfileScope reporter(OMProgramProfile::reporter);
    std::unique_ptr<OMTAnimCursor> cursor(make());
    cursor->install(nullptr);
    EXPECT_TRUE(cursor->imCurrent());
    ASSERT_NE(stage.world().getMoveHook(), nullptr);
    EXPECT_EQ(stage.world().getMoveHook()->getTarget(), static_cast<void*>(cursor.get()));
    stage.run(4);
    EXPECT_EQ(corner(cursor.get()).x(), 200);
    EXPECT_EQ(corner(cursor.get()).y(), 150);
    OMCursor arrow;
    arrow.install(nullptr);
    EXPECT_EQ(stage.world().getMoveHook(), nullptr);
    EXPECT_EQ(cursor->isVisible(), 0);
    OMCursor::setCurrent(nullptr);
}

TEST_F(TrinketCursor, ResourceIdsAndMissingAnimations)
{
    OMAnimation::setSourceHook(&serveBlock);
    {
        OMTAnimCursor minus(int16_t(-1), &stage.world());
        OMTAnimCursor plus(int16_t(1), &stage.world());
        EXPECT_EQ(gAsked, (std::vector<int>{1, 1}));
        ASSERT_NE(minus.getAnimation(), nullptr);
        EXPECT_EQ(minus.getAnimation()->getImageCount(), plus.getAnimation()->getImageCount());
        EXPECT_EQ(minus.getAnimation()->isVisible(), 0);
        EXPECT_EQ(minus.getAnimation()->getZ(), OMTrinket::kTopLayerZ + 2);
        minus.setAnimationConstrained(1);
        EXPECT_EQ(minus.isAnimationConstrained(), 1);
    }
    // Without a stream the arrow stays and nothing is passed on.
    OMTAnimCursor none(static_cast<OMIStream*>(nullptr), &stage.world());
    EXPECT_EQ(none.getAnimation(), nullptr);
    none.setHotSpot(OMPoint(2, 2));
    none.moveTo(OMPoint(100, 100), true);
    EXPECT_EQ(none.isVisible(), 0);
    EXPECT_TRUE(arrowShown());
    EXPECT_EQ(none.isAnimationConstrained(), 0);
}

} // namespace
