// OMMultiTrinket on the headless stage: layering by z offsets, dragging the
// group by a child, the corral at the clip's edge, releasing children,
// input forwarded to the group (never a double click), and groups or
// children deleted by a script's handler or a script.
#include "Assessment/ommultitrinket.h"

#include "rvar.h"
#include "tests/assessment/trinketfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class MultiTrinketTest : public assessmenttest::TrinketTest {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        RVarTable::instance().reset();
        group = make<OMMultiTrinket>("OMMultiTrinket");
        ASSERT_TRUE(group);
        events.watch(group, {"mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"}, "group:");
    }
    void TearDown() override
    {
        delete group;
        for (trinkettest::BoxTrinket* box : boxes) {
            RVarTable::instance().dropHolders(box);
            delete box;
        }
        RVarTable::instance().reset();
        TrinketTest::TearDown();
    }
    // A box held by the script variable of its name.
    trinkettest::BoxTrinket* box(const std::string& name, const OMRect& bounds)
    {
        boxes.push_back(stage.box(name, bounds));
        RVarTable::instance().setTrinket(name.c_str(), boxes.back());
        return boxes.back();
    }
    void addTrinket(const char* name, const char* z = "", const char* id = "")
    {
        group->invokeMethod("addTrinket", name, z, id, OMScriptArgsEnd);
    }
    std::string get(const char* property) { return group->getProperty(property); }
    // The log without fly-overs, which depend on where the pointer was.
    Lines takeClicks()
    {
        Lines out;
        for (const std::string& line : take())
            if (line.find(":fly") == std::string::npos)
                out.push_back(line);
        return out;
    }
    void drag(const std::vector<OMPoint>& points)
    {
        mouse.down(points.front().x(), points.front().y());
        for (size_t i = 1; i < points.size(); ++i)
            mouse.move(points[i].x(), points[i].y());
        mouse.up(points.back().x(), points.back().y());
    }
    // The box's script variable lets go of it, and it is deleted.
    void deleteBox(trinkettest::BoxTrinket* b)
    {
        RVarTable::instance().dropHolders(b);
        boxes.erase(std::find(boxes.begin(), boxes.end(), b));
        delete b;
    }

    OMMultiTrinket* group = nullptr;
    std::vector<trinkettest::BoxTrinket*> boxes;
};

TEST_F(MultiTrinketTest, ChildrenStayLayeredByTheirOffsetsWhenTheGroupsZChanges)
{
    trinkettest::BoxTrinket* a = box("a", OMRect(100, 100, 140, 140));
    trinkettest::BoxTrinket* b = box("b", OMRect(120, 100, 160, 140));
    trinkettest::BoxTrinket* c = box("c", OMRect(140, 100, 180, 140));
    // Added in reverse: the offsets alone decide the layers.
    addTrinket("c", "2");
    addTrinket("b", "1", "7");
    addTrinket("a");
    EXPECT_EQ(group->childCount(), 3u);
    EXPECT_EQ(group->findChild(7), b);
    EXPECT_EQ(get("width"), "80");
    EXPECT_EQ(get("height"), "40");

    for (const char* z : {"10", "-5", "300"}) {
        group->setProperty("z", z);
        const int32_t base = std::stoi(z);
        EXPECT_EQ(a->getZ(), base);
        EXPECT_EQ(b->getZ(), base + 1);
        EXPECT_EQ(c->getZ(), base + 2);
        EXPECT_LT(a->indexOf(), b->indexOf());
        EXPECT_LT(b->indexOf(), c->indexOf());
    }
    // Visibility and touchiness reach every child.
    group->setProperty("visible", "0");
    EXPECT_FALSE(a->isVisible() || b->isVisible() || c->isVisible());
    group->setProperty("touchy", "0");
    EXPECT_FALSE(a->isTouchy() || b->isTouchy() || c->isTouchy());
}

TEST_F(MultiTrinketTest, DraggingAChildMovesAMovableGroupAndOnlyThatChildOtherwise)
{
    trinkettest::BoxTrinket* a = box("a", OMRect(100, 100, 140, 140));
    trinkettest::BoxTrinket* b = box("b", OMRect(200, 100, 240, 140));
    addTrinket("a");
    addTrinket("b");
    drag({{110, 110}, {120, 115}, {130, 120}});
    EXPECT_EQ(a->getBounds(), OMRect(120, 110, 160, 150));
    EXPECT_EQ(b->getBounds(), OMRect(220, 110, 260, 150));
    EXPECT_EQ(group->getBounds(), OMRect(120, 110, 260, 150));
    EXPECT_EQ(takeClicks(), (Lines{"group:mouseDown", "a:mouseDown", "group:mouseUp", "a:mouseUp"}));

    // Not movable: the world drags the child (made movable again) alone.
    group->setProperty("movable", "0");
    a->setMovable(1);
    drag({{130, 120}, {140, 130}});
    EXPECT_EQ(a->getBounds(), OMRect(130, 120, 170, 160));
    EXPECT_EQ(b->getBounds(), OMRect(220, 110, 260, 150));

    // The script's "x" and "place" move the whole group, whose bounds
    // follow the child list, not a child's own moves.
    EXPECT_EQ(group->getBounds(), OMRect(120, 110, 260, 150));
    group->setProperty("x", "0");
    EXPECT_EQ(group->getBounds().left(), 0);
    EXPECT_EQ(a->getBounds().left(), 10);
    EXPECT_EQ(b->getBounds().left(), 100);
    group->invokeMethod("place", "10", "20", OMScriptArgsEnd);
    EXPECT_EQ(a->getBounds(), OMRect(20, 30, 60, 70));
    EXPECT_EQ(b->getBounds(), OMRect(110, 20, 150, 60));
}

TEST_F(MultiTrinketTest, TheCorralHoldsTheGroupAtTheClipsEdgeAndPaysOut)
{
    group->setClipRect(OMRect(0, 0, 300, 480));
    trinkettest::BoxTrinket* a = box("a", OMRect(200, 100, 240, 140));
    trinkettest::BoxTrinket* b = box("b", OMRect(250, 100, 290, 140));
    addTrinket("a");
    addTrinket("b");
    EXPECT_EQ(get("isCorralled"), "1");

    mouse.down(210, 110);
    // 20 to the right: the group stops against the edge, 10 further.
    mouse.move(230, 110);
    EXPECT_EQ(a->getBounds().left(), 210);
    EXPECT_EQ(b->getBounds().right(), 300);
    // Back 10: the pointer's place is only now inside again; nothing moves.
    mouse.move(220, 110);
    EXPECT_EQ(a->getBounds().left(), 210);
    EXPECT_EQ(b->getBounds().right(), 300);
    // Back 5 more: the group follows.
    mouse.move(215, 110);
    EXPECT_EQ(a->getBounds().left(), 205);
    EXPECT_EQ(b->getBounds().left(), 255);
    mouse.up(215, 110);
    group->setProperty("isCorralled", "0");
    EXPECT_EQ(get("isCorralled"), "0");
}

TEST_F(MultiTrinketTest, RemovingEveryChildReleasesThemUnharmed)
{
    trinkettest::BoxTrinket* a = box("a", OMRect(100, 100, 140, 140));
    box("b", OMRect(200, 100, 240, 140));
    addTrinket("a", "0", "1");
    addTrinket("b", "0", "2");
    // An id no child has changes nothing; "removeTrinkets 2" takes b.
    group->invokeMethod("removeTrinkets", "5", OMScriptArgsEnd);
    EXPECT_EQ(group->childCount(), 2u);
    group->invokeMethod("removeTrinkets", "2", OMScriptArgsEnd);
    EXPECT_EQ(group->childCount(), 1u);
    EXPECT_EQ(get("width"), "40");
    OMScriptArgs::clear();
    group->invokeMethod("removeTrinkets", OMScriptArgsEnd);
    EXPECT_EQ(group->childCount(), 0u);
    EXPECT_EQ(get("width"), "0");
    EXPECT_EQ(get("height"), "0");
    EXPECT_FALSE(TrinketWatch::watcherCount(a));

    // Still on the stage, its clicks its own.
    EXPECT_TRUE(a->isVisible());
    mouse.down(110, 110);
    mouse.up(110, 110);
    EXPECT_EQ(takeClicks(), (Lines{"a:mouseDown", "a:mouseUp"}));
}

TEST_F(MultiTrinketTest, NoDoubleClickReachesTheGroupAndUserDataStartsEmpty)
{
    box("a", OMRect(100, 100, 140, 140));
    addTrinket("a");
    take();
    mouse.move(110, 110);
    stage.world().doubleClick();
    const Lines log = take();
    EXPECT_NE(std::find(log.begin(), log.end(), "a:dblClick"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "group:dblClick"), log.end());

    EXPECT_EQ(get("userData"), "");
    group->setProperty("userData", "hello there");
    EXPECT_EQ(get("userData"), "hello there");
}

struct Deleter {
    OMMultiTrinket** group;
    void fire()
    {
        delete *group;
        *group = nullptr;
    }
};

TEST_F(MultiTrinketTest, AGroupDeletedByItsMouseDownHandlerIsLeftAlone)
{
    trinkettest::BoxTrinket* a = box("a", OMRect(100, 100, 140, 140));
    addTrinket("a");
    Deleter deleter{&group};
    const OMMethodLink<Deleter> handler(&deleter, &Deleter::fire);
    group->setEventHandler("mouseDown", &handler, nullptr);
    group->setMouseDownLink(events.link("group.down"));
    take();
    mouse.down(110, 110);
    mouse.up(110, 110);
    EXPECT_EQ(group, nullptr);
    // The group's own link never ran; the child lives on, released.
    EXPECT_EQ(takeClicks(), (Lines{"a:mouseDown", "a:mouseUp"}));
    EXPECT_EQ(a->getMouseDownLink(), nullptr);
}

TEST_F(MultiTrinketTest, AChildAScriptDeletesLeavesTheGroup)
{
    trinkettest::BoxTrinket* a = box("a", OMRect(100, 100, 140, 140));
    box("b", OMRect(200, 120, 240, 160));
    addTrinket("a");
    addTrinket("b");
    EXPECT_EQ(group->getBounds(), OMRect(100, 100, 240, 160));
    deleteBox(a);
    EXPECT_EQ(group->childCount(), 1u);
    EXPECT_EQ(group->getBounds(), OMRect(200, 120, 240, 160));
    EXPECT_FALSE(TrinketWatch::hasRecord(a));
    // The group still moves what is left.
    group->invokeMethod("offset", "5", "5", OMScriptArgsEnd);
    EXPECT_EQ(boxes.back()->getBounds(), OMRect(205, 125, 245, 165));
}

} // namespace

TEST_F(MultiTrinketTest, ATrinketAddedTwiceIsOneChildAndItsDeletionLeavesNoTrace)
{
    // Both ways the second add reached the group: added again with the
    // same id, or with another id and then that id removed.
    for (const bool removeSecondId : {false, true}) {
        SCOPED_TRACE(removeSecondId ? "ids 1 and 2, 2 removed" : "same id twice");
        trinkettest::BoxTrinket* one = box("one", OMRect(100, 100, 140, 140));
        box("two", OMRect(200, 120, 240, 160));
        addTrinket("two", "0", "3");
        addTrinket("one", "0", "1");
        addTrinket("one", "5", removeSecondId ? "2" : "1");
        // Refused: nothing changes, its z offset included.
        EXPECT_EQ(group->childCount(), 2u);
        EXPECT_EQ(one->getZ(), group->getZ());
        EXPECT_EQ(TrinketWatch::watcherCount(one), 1u);
        if (removeSecondId) {
            group->invokeMethod("removeTrinkets", "2", OMScriptArgsEnd);
            EXPECT_EQ(group->childCount(), 2u);
        }
        deleteBox(one);
        EXPECT_EQ(group->childCount(), 1u);
        EXPECT_EQ(group->getBounds(), OMRect(200, 120, 240, 160));
        group->setProperty("x", "250");
        EXPECT_EQ(boxes.back()->getBounds(), OMRect(250, 120, 290, 160));
        OMScriptArgs::clear();
        group->invokeMethod("removeTrinkets", OMScriptArgsEnd);
        deleteBox(boxes.back());
    }
}
