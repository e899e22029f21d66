// The trinket base: attributes and stacking, the move constraint with its
// hold and pay-out, snapping, copies, and the base script interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "omtrinket.h"
#include "omtworld.h"
#include "trinkettest.h"

namespace {

using trinkettest::BoxTrinket;
using trinkettest::Stage;

TEST(OMTrinketTest, AttributesEraseOnlyWhenSomethingChanges)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(10, 20, 110, 70));
    // A new box still has to be drawn. The pass leaves it clean, so that a dirty state seen later
    // can only come from the setters.
    stage.run(1);
    // Both calls give the values the box already has, so neither may mark it dirty nor add to the
    // region to restore.
    a->setX(10);
    a->setPosition(10, 20);
    EXPECT_EQ(a->drawState(), OMTrinket::kClean);
    EXPECT_FALSE(stage.world().getRestoreRegion().isSet());
    a->setY(25);
    // Setting y moves the whole rectangle: top and bottom both go down by 5 and the height of 50
    // stays.
    EXPECT_EQ(a->getBounds(), OMRect(10, 25, 110, 75));
    EXPECT_EQ(a->drawState(), OMTrinket::kDirty);
    EXPECT_EQ(stage.world().getRestoreRegion().boundingBox(), OMRect(10, 20, 110, 70)) << "the old place";
    OMScriptResult text;
    a->stateString(text);
    EXPECT_STREQ(text.text(), "10 25 110 75");
    // An attribute number the trinket does not know is ignored and leaves the bounds alone.
    a->setAttribute(99, 1);
    EXPECT_EQ(a->getBounds(), OMRect(10, 25, 110, 75));
}

TEST(OMTrinketTest, ZOrderAndItsLimits)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    BoxTrinket* b = stage.box("b", OMRect(0, 0, 10, 10));
    // The index counts from the back, so of two boxes with equal z the later one has the higher
    // index.
    EXPECT_EQ(a->indexOf(), 0);
    EXPECT_EQ(b->indexOf(), 1);
    // Values above 32764 are cut to it, which keeps the numbers over it for the top layers.
    a->setZ(40000);
    EXPECT_EQ(a->getZ(), 32764);
    EXPECT_EQ(a->indexOf(), 1) << "in front of b";
    EXPECT_EQ(b->indexOf(), 0);
    EXPECT_EQ(stage.world().getHighestZ(), 32764);
    b->toFront();
    EXPECT_EQ(b->getZ(), 32764) << "never 32765";
    EXPECT_EQ(b->indexOf(), 1) << "moved in front of its equals";
    b->setTopLayer(2);
    // Layer 2 lies at 32767, above what setZ and toFront can reach. It stays out of the world's
    // highest z, or the next toFront would start from there.
    EXPECT_EQ(b->getZ(), 32767);
    EXPECT_EQ(stage.world().getHighestZ(), 32764) << "the z range is not widened";
    a->toBack();
    // One below the lowest z so far, which was 0.
    EXPECT_EQ(a->getZ(), -1);
    EXPECT_EQ(stage.world().getLowestZ(), -1);
    EXPECT_EQ(a->indexOf(), 0);
    // No z is below the lowest of 32 bits, which a script can give.
    a->setZ(INT32_MIN);
    // One below INT32_MIN would overflow, so toBack stops there and b ends up sharing a's z.
    b->toBack();
    EXPECT_EQ(b->getZ(), INT32_MIN);
    EXPECT_EQ(stage.world().getLowestZ(), INT32_MIN);
}

TEST(OMTrinketTest, HidingForgetsTheFlyOverAndShowingMarksDirty)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    stage.run(1);
    // Set by hand, with no mouse involved. The pointer is shared by all trinkets, so hiding has to
    // clear it.
    OMTrinket::setFlyOverTrinket(a);
    a->hide();
    EXPECT_EQ(OMTrinket::getFlyOverTrinket(), nullptr);
    stage.run(1);
    // The pixel changes only when a pass has drawn: it reads 255 with the box hidden and 20 once
    // it is back.
    EXPECT_EQ(stage.shown(5, 5), 255u);
    a->show();
    EXPECT_EQ(a->drawState(), OMTrinket::kDirty);
    stage.run(1);
    EXPECT_EQ(stage.shown(5, 5), 20u);
}

TEST(OMTrinketTest, NotTouchyAnyMoreReleasesThePress)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    // Captures without a real press, so the idle state below can only come from setTouchy.
    a->captureMouse(true, true);
    a->setTouchy(0);
    EXPECT_EQ(a->getPressState(), OMTrinket::kIdle);
    EXPECT_EQ(stage.world().getHitTrinket(), nullptr);
}

TEST(OMTrinketTest, MovesHoldAtTheClipEdgeAndPayOut)
{
    // A 40-wide trinket in the clip (0, 0, 200, 200): its left runs 0 to 160.
    struct Step {
        int32_t dx;
        int32_t left;
        bool held;
    };
    const Step steps[] = {
        {100, 100, false}, {110, 160, true},  // 50 past the limit
        {-20, 160, true},                     // 20 back: still 30 out
        {-30, 160, false},                    // back at the limit: follows again
        {-10, 150, false}, {-200, 0, true}, {195, 145, false},  // jumps to where it would be
    };
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 50, 40, 90));
    a->setClipRect(OMRect(0, 0, 200, 200));
    // The rows build on each other and must stay in this order. The trinket remembers how far it
    // was pushed past the edge: -200 from 150 would give -50, so it is held at 0 with 50 owed, and
    // 195 then leads to 145.
    for (const Step& s : steps) {
        int32_t dx = s.dx, dy = 0;
        a->offsetBy(dx, dy);
        EXPECT_EQ(a->getX(), s.left) << "after " << s.dx;
        EXPECT_EQ(a->isHeldX(), s.held) << "after " << s.dx;
    }
}

TEST(OMTrinketTest, TheCorralSwitchAndFlagLetMovesPass)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 40, 40));
    a->setClipRect(OMRect(0, 0, 100, 100));
    for (const auto& [corral, corralled, expected] :
         std::vector<std::tuple<int, int, int>>{{1, 1, 60}, {0, 1, 150}, {1, 0, 150}}) {
        // A move is limited only when both the switch and the trinket's own flag are on: 150 then
        // stops at 60, the clip's 100 less the width of 40.
        OMTrinket::setCorralNormalization(corral);
        a->setCorralled(corralled);
        a->setX(0);
        // The first row ends with the trinket held 90 past the limit. Without this the debt would
        // carry over into the next row.
        a->clearHold();
        int32_t dx = 150, dy = 0;
        a->offsetBy(dx, dy);
        EXPECT_EQ(a->getX(), expected) << corral << corralled;
    }
    // The switch is static and would otherwise stay off for later tests.
    OMTrinket::setCorralNormalization(1);
}

TEST(OMTrinketTest, SnappingGoesToTheNearestLineHalfwayDown)
{
    struct Case {
        int32_t left;
        int32_t step;
        int32_t origin;
        int32_t snapped;
    };
    // A tie goes to the smaller coordinate, also below zero: 15 becomes 10 and -15 becomes -20. An
    // origin shifts the lines, so with 5 they lie at 15 and 25 and 23 goes to 25. A step of 0
    // turns snapping off.
    const Case cases[] = {
        {15, 10, 0, 10}, {16, 10, 0, 20}, {-15, 10, 0, -20}, {-16, 10, 0, -20}, {-14, 10, 0, -10},
        {23, 10, 5, 25}, {7, 0, 0, 7},
    };
    Stage stage;
    for (const Case& c : cases) {
        BoxTrinket* a = stage.box("a", OMRect(c.left, 0, c.left + 10, 10));
        // The clip reaches well past the tested positions on both sides, so that it cannot hold a
        // negative result back.
        a->setClipRect(OMRect(-100, -100, 100, 100));
        a->setGrid(c.step, 10, c.origin, 0);
        a->snapToGrid();
        EXPECT_EQ(a->getX(), c.snapped) << c.left;
        delete a;
    }
}

TEST(OMTrinketTest, SnappingOnlyInsideTheSnapArea)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(15, 0, 25, 10));
    a->setGrid(10, 0, 0, 0);
    a->setSnapArea(OMRect(100, 100, 200, 200));
    a->snapToGrid();
    EXPECT_EQ(a->getX(), 15);
    // The box runs from 15 to 25 and so sticks out of this area, yet it snaps: it need not lie
    // wholly inside.
    a->setSnapArea(OMRect(0, 0, 20, 20));
    a->snapToGrid();
    EXPECT_EQ(a->getX(), 10);
}

TEST(OMTrinketTest, ACopyLiesInFrontOfItsSource)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    a->setZ(3);
    stage.box("b", OMRect(0, 0, 10, 10))->setZ(3);
    auto* copy = new BoxTrinket(*a);
    EXPECT_EQ(copy->getZ(), 3);
    // In front of b as well, not just next to its source: the copy joins the front of the trinkets
    // with z 3.
    EXPECT_EQ(copy->indexOf(), 2);
    ASSERT_NE(copy->getMouseDownLink(), nullptr);
    EXPECT_NE(copy->getMouseDownLink(), a->getMouseDownLink()) << "a clone of the link";
}

TEST(OMTrinketTest, FocusMovesAndTellsTheLoser)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(20, 20, 30, 30));
    BoxTrinket* b = stage.box("b", OMRect(20, 20, 30, 30));
    trinkettest::Entry lost(&stage.log, "a.lost");
    OMMethodLink<trinkettest::Entry> link(&lost, &trinkettest::Entry::fire);
    a->setFocusLostLink(&link);
    a->takeKeyFocus();
    b->takeKeyFocus();
    EXPECT_TRUE(b->hasKeyFocus());
    EXPECT_EQ(stage.log.lines, (std::vector<std::string>{"a.lost"}));
    // Deleting the holder clears the shared focus pointer; the focus does not fall back to a.
    delete b;
    EXPECT_EQ(OMTrinket::getKeyFocus(), nullptr);
}

TEST(OMTrinketTest, TheScriptInterfaceMovesAndReports)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(10, 20, 60, 50));
    a->setClipRect(OMRect(0, 0, 100, 100));
    // The end marker closes the argument list, so leaving out the second value is how a call omits
    // y.
    a->invokeMethod("place", "30", OMScriptArgsEnd);
    EXPECT_EQ(a->getBounds(), OMRect(30, 0, 80, 30)) << "a missing y is 0";
    a->invokeMethod("offset", "5", "5", OMScriptArgsEnd);
    EXPECT_EQ(a->getBounds(), OMRect(35, 5, 85, 35));
    // x would be 85 but the clip allows 50 for a width of 50. For y the number is read past the
    // leading blank and up to the x, so -3 takes 5 to 2.
    a->invokeMethod("offset", "50", " -3x", OMScriptArgsEnd);
    EXPECT_EQ(a->getBounds(), OMRect(50, 2, 100, 32)) << "at most to the clip edge";
    struct Row {
        const char* name;
        const char* set;
        const char* get;
    };
    // Numbers are read leniently: blanks and a plus sign are skipped, reading stops at the first
    // other character, and text without digits gives 0. Setting y to -4 also shows that a
    // property, unlike offset, is not held at the clip edge.
    const Row rows[] = {
        {"x", "7", "7"},      {"y", "  -4", "-4"},  {"z", "12", "12"},      {"visible", "0", "0"},
        {"movable", "abc", "0"}, {"touchy", "3", "3"}, {"tag", "+9z", "9"},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(a->setProperty(r.name, r.set)) << r.name;
        const char* got = a->getProperty(r.name);
        ASSERT_NE(got, nullptr) << r.name;
        EXPECT_STREQ(got, r.get) << r.name;
    }
    EXPECT_STREQ(a->getProperty("width"), "50");
    EXPECT_STREQ(a->getProperty("height"), "30");
    EXPECT_FALSE(a->setProperty("width", "5")) << "read-only";
}

} // namespace
