// The studio cursors on a headless stage: the arrow's hot spot from its two
// frames and its reach (every trinket, the defaults, the bare stage), the
// wait cursor only once start-up has finished, the system cursor shown and
// hidden once each way, and the pointer placed in screen coordinates.
#include "Creative/studiocursors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Creative/studioanimations.h"
#include "Creative/studiomain.h"
#include "host/system/input_state.h"
#include "host/system/screen.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "ompalurl.h"
#include "omtcursor.h"
#include "omtworld.h"
#include "tests/creative/creativetest.h"
#include "tests/trinkets/trinkettest.h"

namespace {

using creativetest::aseq;

std::vector<tools::ContainerResource> cursors()
{
    return {
        // Frame 2 stands 5 right and 7 down of frame 1: the hot spot.
        {"ASEQ", 9, "", aseq({{0, 0, 0}, {5, 7, 1}}, {30, 31})},
        // Frame 2 where frame 1 stands: the hot spot is the corner.
        {"ASEQ", 8, "", aseq({{3, 4, 0}, {3, 4, 1}}, {32, 33})},
        {"ASEQ", 2, "", aseq({{0, 0, 0}}, {34})},
    };
}

// Leaves the cursors and the start-up flag as a new program has them.
void resetCursors()
{
    studioRunning = true;
    releaseCursors();
    // Undoes a hide that a test may have left behind, before the flag below is overwritten.
    showSystemCursor();
    studioRunning = false;
    // The flag is set by hand and not through hideSystemCursor: a new program believes the cursor
    // hidden while the system still shows it, and the show and hide test starts from that
    // mismatch.
    systemCursorHidden = true;
    // The default cursor is static, so without this a trinket made by a later test would be given
    // a cursor that has been released.
    OMTrinket::setDefaultCursor(nullptr, false);
}

class StudioCursorsTest : public ::testing::Test {
protected:
    void SetUp() override { createAnimationRegistry(); }
    // Runs while the stage still exists, so the cursors are taken from its trinkets before those
    // are destroyed.
    void TearDown() override
    {
        resetCursors();
        creativetest::restoreAnimationDefaults();
    }

    trinkettest::Stage stage;
    creativetest::OpenContainer container{cursors()};
};

TEST_F(StudioCursorsTest, TheArrowsHotSpotComesFromItsTwoFramesAndItReachesEveryTrinket)
{
    // One box is made before the cursor and one after, because they get it in two ways: existing
    // trinkets are updated, new ones take the default.
    trinkettest::BoxTrinket* before = stage.box("before", OMRect(10, 10, 50, 50));
    setStudioCursor(9);
    ASSERT_NE(studioCursor, nullptr);
    EXPECT_EQ(studioCursorId, 9);
    // The hot spot is the second frame's position less the first's: 5 - 0 and 7 - 0.
    EXPECT_EQ(studioCursor->getHotSpot().x(), 5);
    EXPECT_EQ(studioCursor->getHotSpot().y(), 7);
    EXPECT_EQ(studioCursor->getAnimation()->getLastShown(), 0) << "it rests on frame 1";
    EXPECT_EQ(before->getCursor(), studioCursor);
    EXPECT_EQ(before->getDragCursor(), studioCursor);
    EXPECT_EQ(OMTrinket::getDefaultFlyCursor(), studioCursor);
    EXPECT_EQ(OMTrinket::getDefaultDragCursor(), studioCursor);
    EXPECT_EQ(OMTrinket::getDefaultCursor(), studioCursor);
    EXPECT_EQ(stage.world().getMovedOnly(), 1);
    trinkettest::BoxTrinket* after = stage.box("after", OMRect(60, 10, 90, 50));
    EXPECT_EQ(after->getCursor(), studioCursor);

    OMTAnimCursor* arrow = studioCursor;
    setStudioCursor(9);
    EXPECT_EQ(studioCursor, arrow) << "the same number changes nothing";

    setStudioCursor(8);
    EXPECT_NE(studioCursor, nullptr);
    // Both frames stand at 3, 4, so the difference is 0, 0; the frames' own position does not
    // count.
    EXPECT_EQ(studioCursor->getHotSpot().x(), 0);
    EXPECT_EQ(studioCursor->getHotSpot().y(), 0);
    // Replacing the arrow must repoint trinkets that held the old one.
    EXPECT_EQ(before->getCursor(), studioCursor);

    releaseCursors();
    EXPECT_EQ(studioCursor, nullptr);
    // Release clears the cursor from trinkets and defaults alike, so nothing keeps a pointer to
    // it.
    EXPECT_EQ(before->getCursor(), nullptr);
    EXPECT_EQ(OMTrinket::getDefaultFlyCursor(), nullptr);
}

TEST_F(StudioCursorsTest, TheWaitCursorComesOnlyAfterStartUp)
{
    setStudioCursor(9);
    ASSERT_EQ(OMWindow::getActiveWindow(), &stage.world());
    // With studioRunning still false the call changes nothing: no wait cursor is made and the
    // system cursor's flag stays as it was.
    showWaitCursor();
    EXPECT_FALSE(waitCursorShown);
    EXPECT_EQ(waitCursor, nullptr);
    EXPECT_TRUE(systemCursorHidden);

    studioRunning = true;
    showWaitCursor();
    EXPECT_TRUE(waitCursorShown);
    ASSERT_NE(waitCursor, nullptr);
    EXPECT_EQ(stage.world().getCanvas()->getCursor(), waitCursor);
    EXPECT_FALSE(systemCursorHidden);
    OMTAnimCursor* shown = waitCursor;
    showWaitCursor();
    // Asking again while it is up keeps the same object, so repeated calls need no matching number
    // of hides.
    EXPECT_EQ(waitCursor, shown);

    hideWaitCursor();
    EXPECT_FALSE(waitCursorShown);
    EXPECT_EQ(waitCursor, nullptr);
    // Hiding puts the arrow back on the canvas, which is why the test sets cursor 9 first.
    EXPECT_EQ(stage.world().getCanvas()->getCursor(), studioCursor);
}

TEST_F(StudioCursorsTest, TheSystemCursorIsShownAndHiddenOnceEachWay)
{
    // The host keeps a count of shows and hides, not a plain on or off. Comparing it at the end
    // proves that the doubled calls added nothing to it.
    const int count = host::cursorShowCount();
    // The flag already says hidden, so this call does nothing and the real cursor stays visible.
    hideSystemCursor();
    EXPECT_FALSE(OMCursor::isHidden()) << "hidden at start as far as the program knows";
    showSystemCursor();
    showSystemCursor();
    EXPECT_FALSE(systemCursorHidden);
    hideSystemCursor();
    hideSystemCursor();
    EXPECT_TRUE(systemCursorHidden);
    EXPECT_TRUE(OMCursor::isHidden());
    showSystemCursor();
    EXPECT_FALSE(OMCursor::isHidden());
    EXPECT_EQ(host::cursorShowCount(), count);
}

// An 800 x 600 screen with the stage in its middle, as start-up places it.
class StudioPointerTest : public ::testing::Test {
protected:
    StudioPointerTest()
    {
        // The screen format comes before the application that opens on it. The stage is centred:
        // (800 - 640) / 2 is 80 and (600 - 480) / 2 is 60, which are the offsets the pointer test
        // relies on.
        host::setScreenFormat(host::ScreenFormat{800, 600, 8, 1});
        app_ = std::make_unique<OMApp>(2, OMRect(0, 0, 800, 600), 8);
        world_ = std::make_unique<OMTrinketWorld>(OMRect(80, 60, 720, 540), new OMPaletteURL, 0);
        world_->show();
        world_->activate();
        createAnimationRegistry();
    }
    ~StudioPointerTest() override
    {
        // Teardown runs backwards: cursors while the world still has trinkets and a canvas, then
        // the world before its application, and the screen format last, so that other tests get
        // the usual screen.
        resetCursors();
        creativetest::restoreAnimationDefaults();
        world_.reset();
        app_.reset();
        host::resetScreenFormat();
    }

    uitest::HeadlessWorld headless_;
    creativetest::OpenContainer container_{cursors()};
    creativetest::EventLog events_;
    std::unique_ptr<OMApp> app_;
    std::unique_ptr<OMTrinketWorld> world_;
};

TEST_F(StudioPointerTest, ThePointerGoesToTheStagePointOnTheScreenAndTheArrowFollows)
{
    // Before the arrow exists only the pointer moves.
    setMousePosition(10, 20);
    // Stage point 10, 20 plus the stage's corner at 80, 60 gives 90, 80 on the screen.
    EXPECT_EQ(host::asyncMousePosition().x, 90);
    EXPECT_EQ(host::asyncMousePosition().y, 80);

    setStudioCursor(9);
    setMousePosition(100, 200);
    EXPECT_EQ(host::asyncMousePosition().x, 180);
    EXPECT_EQ(host::asyncMousePosition().y, 260);
    // The arrow is placed in stage coordinates, less its hot spot: 100 - 5 is 95 and 200 - 7 is
    // 193. Its tip therefore sits on the point asked for.
    EXPECT_EQ(studioCursor->getAnimation()->getX(), 95);
    EXPECT_EQ(studioCursor->getAnimation()->getY(), 193);
    // Each call logs one pointer event, in screen coordinates; setting the cursor in between adds
    // none.
    EXPECT_EQ(events_.lines("pointer"), (std::vector<std::string>{"pointer 90 80", "pointer 180 260"}));
}

} // namespace
