// Screen layouts: both byte orders give the same objects, the sprites in
// one group per object and gone with the layout, the lookup rules (hot
// areas below 1000 have no sprite, objects made on demand), a record that
// claims more than it holds, and base groups kept below 29900.
#include "Creative/screenlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Creative/studioanimations.h"
#include "tests/creative/studiostage.h"
#include "tools/lib/comb_writer.h"

namespace {

using creativetest::aseq;

tools::CombDescription layout(formats::ByteOrder order, uint16_t version)
{
    tools::CombDescription d;
    d.order = order;
    d.version = version;
    d.sceneID = 42;
    // The order matters to the tests, which use these indexes. Objects 0 and 4 have plain sprite
    // numbers, 1 is a hot area below 1000, 2 has both its number and xR negative, and 3 is
    // numbered 0 and so ends the lookup before 4 is reached.
    d.objects = {
        {1500, 10, 20, -110, 80, {{60, 3}}},
        {5, 0, 0, 50, 50, {}},
        {-1501, 200, 10, -260, 60, {}},
        {0, 300, 300, 400, 400, {}},
        {1502, 0, 0, 0, 0, {}},
    };
    return d;
}

std::vector<uint8_t> comb(const tools::CombDescription& d)
{
    std::vector<uint8_t> out;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(tools::writeComb(d, out, error)) << error;
    return out;
}

std::vector<tools::ContainerResource> resources()
{
    std::vector<uint8_t> big300 = comb(layout(formats::ByteOrder::Big, 1));
    // 0x01 and 0x2C are 1 * 256 + 44 = 300; only the version changes, so the objects must still
    // read as in 701.
    big300[0] = 0x01;  // version 300, stored big-endian
    big300[1] = 0x2C;
    std::vector<uint8_t> cut = comb(layout(formats::ByteOrder::Little, 1));
    // 6 header bytes, 12 for each of two objects and 5 more make 35, while the header still claims
    // five objects, which would need 66.
    cut.resize(6 + 2 * 12 + 5);  // two whole objects and a piece
    return {
        {"COMB", 700, "", comb(layout(formats::ByteOrder::Little, 1))},
        {"COMB", 701, "", comb(layout(formats::ByteOrder::Big, 1))},
        {"COMB", 702, "", big300},
        {"COMB", 703, "", cut},
        {"COMB", 704, "", {1, 0}},
        {"ASEQ", 1500, "", aseq({{0, 0, 0}}, {30})},
        {"ASEQ", 1501, "", aseq({{0, 0, 0}}, {31})},
        {"ASEQ", 1502, "", aseq({{0, 0, 0}}, {32})},
        {"ASEQ", 5, "", aseq({{0, 0, 0}}, {33})},
    };
}

class ScreenLayoutTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the stage exists before the
    // container opens and outlives it.
    creativetest::StudioStage stage;
    creativetest::OpenContainer container{resources()};
};

TEST_F(ScreenLayoutTest, BothByteOrdersGiveTheSameObjects)
{
    for (int16_t id : {700, 701, 702}) {
        SCOPED_TRACE(id);
        ScreenLayout screen(id, false);
        EXPECT_EQ(screen.getSceneId(), 42);
        ASSERT_EQ(screen.getObjectCount(), 5);
        EXPECT_EQ(screen.getObjectId(0), 1500);
        EXPECT_EQ(screen.getObjectRect(0), OMRect(10, 20, 110, 80)) << "xR stored negative counts by its size";
        EXPECT_EQ(screen.getObjectId(2), -1501);
        EXPECT_EQ(screen.getObjectRect(3), OMRect(300, 300, 400, 400));
        // An index outside the list, on either side, gives 0 or an empty rectangle, so callers may
        // step past the end.
        EXPECT_EQ(screen.getObjectId(5), 0);
        EXPECT_EQ(screen.getObjectRect(-1), OMRect(0, 0, 0, 0));
        EXPECT_EQ(getAnimation(1500, screen.getBaseGroup() + 1), nullptr) << "no sprites without ownership";
    }
}

TEST_F(ScreenLayoutTest, SpritesLiveInAGroupPerObjectAndGoWithTheLayout)
{
    // Kept outside the inner block so that the groups can still be looked up once the layout is
    // destroyed.
    int32_t base = 0;
    {
        ScreenLayout screen(700, true);
        base = screen.getBaseGroup();
        // The object at index i has its sprite in group base + i + 1, so index 0 is in base + 1
        // and index 4 in base + 5.
        StudioAnimation* first = getAnimation(1500, base + 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getX(), 10);
        EXPECT_EQ(first->getY(), 20);
        EXPECT_NE(getAnimation(5, base + 2), nullptr) << "made at load";
        EXPECT_EQ(getAnimation(1501, base + 3), nullptr) << "made on demand only";
        EXPECT_NE(getAnimation(1502, base + 5), nullptr);
        EXPECT_EQ(currentAnimationGroup, base + 5);

        EXPECT_EQ(screen.getObjectSprite(0, 0), first);
        EXPECT_EQ(screen.getObjectSprite(1, 1), nullptr) << "below 1000: a hot area";
        // Must come before the call with -1: object 2 has no sprite yet, and asking with 1 does
        // not make one.
        EXPECT_EQ(screen.getObjectSprite(2, 1), nullptr);
        StudioAnimation* onDemand = screen.getObjectSprite(2, -1);
        ASSERT_NE(onDemand, nullptr);
        EXPECT_EQ(getAnimation(1501, base + 3), onDemand);
        EXPECT_FALSE(onDemand->isTouchy());
        // The same sprite comes back, and the 1 now makes it touchy where -1 had left it untouchy.
        EXPECT_EQ(screen.getObjectSprite(2, 1), onDemand);
        EXPECT_TRUE(onDemand->isTouchy());
        EXPECT_TRUE(onDemand->isVisible());
        EXPECT_EQ(screen.getObjectSprite(9, 1), nullptr);

        EXPECT_EQ(screen.findObject(1500), 0);
        EXPECT_EQ(screen.findObject(1501), 2) << "stored negative with xR negative";
        EXPECT_EQ(screen.findObject(5), 1);
        // 1502 is at index 4, behind the 0 at index 3, so it is not found although its sprite was
        // made at load.
        EXPECT_EQ(screen.findObject(1502), -1) << "the walk ends at the hot spot numbered 0";
        EXPECT_EQ(screen.findObject(999), -1);
    }
    EXPECT_EQ(getAnimation(1500, base + 1), nullptr);
    EXPECT_EQ(getAnimation(5, base + 2), nullptr);
    EXPECT_EQ(getAnimation(1502, base + 5), nullptr);
}

TEST_F(ScreenLayoutTest, ARecordGivesTheObjectsThatLieInsideIt)
{
    // The container pads the resource: more than the two whole objects may
    // be read, never the five claimed.
    ScreenLayout cut(703, true);
    EXPECT_GE(cut.getObjectCount(), 2);
    EXPECT_LT(cut.getObjectCount(), 5);
    EXPECT_EQ(cut.findObject(999), -1) << "an index past the list reads as 0";
    // Two bytes do not fill the 6-byte header, so the layout stays empty, with scene 0 and no
    // objects.
    ScreenLayout shortRecord(704, true);
    EXPECT_EQ(shortRecord.getObjectCount(), 0);
    EXPECT_EQ(shortRecord.getSceneId(), 0);
}

TEST_F(ScreenLayoutTest, BaseGroupsStayAtOrBelow29900)
{
    // Uses up group numbers until one of at least 29950 is handed out, so a base simply taken next
    // would lie above the limit. The layout must still get one from 1 to kLastBaseGroup.
    while (newAnimationGroup() < 29950) {
    }
    ScreenLayout screen(700, false);
    EXPECT_LE(screen.getBaseGroup(), ScreenLayout::kLastBaseGroup);
    EXPECT_GE(screen.getBaseGroup(), 1);
}

} // namespace
