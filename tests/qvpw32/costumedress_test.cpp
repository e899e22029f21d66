// The costume activity's dressing: which items are offered, what the
// drawers offer, where a drop lands and what putting an item on records.
#include "QVPW32/INCLUDE/costume.h"

#include "QVPW32/INCLUDE/dispatch.h"

#include <gtest/gtest.h>

namespace {

using namespace costume;

int16_t counterpart(int16_t code)
{
    const int16_t p = ItemPart(code);
    return ItemCode(ItemCostume(code), int16_t(p <= 3 ? p + 3 : p - 3));
}

TEST(CostumeDressTest, MissingAndWornItemsAreNeverOffered)
{
    ResetDispatcher();
    for (int round = 0; round < 20; ++round) {
        Dressing d;
        ResetDressing(d);
        // Some items already worn by both children.
        DressChild(d, 0, ItemCode(2, 1));
        DressChild(d, 0, ItemCode(5, 2));
        DressChild(d, 1, ItemCode(7, 6));
        DressChild(d, 1, ItemCode(3, 1));
        EXPECT_FALSE(ItemMissing(OfferedItem(d)));
        for (int i = 0; i < 200; ++i) {
            const int16_t code = i % 3 == 0 ? nextObject(d) : updateCostume(d, xRandom(3));
            ASSERT_FALSE(ItemMissing(code)) << code;
            ASSERT_FALSE(ItemWorn(d, code)) << code;
            ASSERT_EQ(code, OfferedItem(d));
        }
    }
    for (int16_t code : {67, 69, 70, 72})
        EXPECT_TRUE(ItemMissing(code));
    EXPECT_FALSE(ItemMissing(68));
    EXPECT_FALSE(ItemMissing(71));
}

TEST(CostumeDressTest, TheSameDrawerTwiceOffersTheOtherChildsItem)
{
    ResetDispatcher();
    int checked = 0;
    for (int round = 0; round < 60; ++round) {
        Dressing d;
        ResetDressing(d);
        const int16_t drawer = int16_t(round % 3);
        const int16_t first = updateCostume(d, drawer);
        EXPECT_EQ(ItemLayer(first), drawer);
        const int16_t other = counterpart(first);
        const int16_t second = updateCostume(d, drawer);
        if (ItemMissing(other))
            continue;
        ++checked;
        EXPECT_EQ(second, other) << first;
        EXPECT_NE(ItemOwner(second), ItemOwner(first));
        // A third click moves on to another costume.
        EXPECT_NE(ItemCostume(updateCostume(d, drawer)), ItemCostume(first));
    }
    EXPECT_GT(checked, 40);
}

TEST(CostumeDressTest, DropsLandOnTheFirstAreaTheyTouch)
{
    const FRAME onChild0AndDisplay{150, 300, 230, 344};
    const struct {
        const FRAME* carried;
        int16_t x, y;
        int16_t area;
    } cases[] = {
        {nullptr, 20, 20, -1},                // beside both children and the display
        {nullptr, 300, 380, kAreaDisplay},    // on the display
        {nullptr, 59, 152, kAreaChild0},      // area 0's corner (the Left key)
        {nullptr, 434, 247, kAreaChild1},     // area 1's corner (the Right key)
        {&onChild0AndDisplay, 200, 320, kAreaChild0}, // the picture touches both: child 0 first
        {&onChild0AndDisplay, 300, 380, kAreaDisplay}, // the point is outside the picture: the point alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropArea(c.carried, c.x, c.y), c.area) << c.x << "," << c.y;
}

TEST(CostumeDressTest, AWholeBodyItemFillsThreeLayersAndCompletesTheCostume)
{
    ResetDispatcher();
    Dressing d;
    ResetDressing(d);
    DropResult r = DressChild(d, 0, 68);
    EXPECT_EQ(r.reward, 11);
    EXPECT_FALSE(r.otherClothes);
    for (int16_t l = 0; l < kLayers; ++l) {
        EXPECT_EQ(d.gBodyParts[0][l], 11);
        EXPECT_EQ(d.gPrevParts[0][l], 11);
    }
    EXPECT_EQ(d.gCostumeInfo[0], 67);
    EXPECT_EQ(d.gCostumeInfo[1], 68);
    EXPECT_EQ(d.gCostumeInfo[2], 69);
    EXPECT_TRUE(d.promptOff[0]);
    EXPECT_FALSE(d.promptOff[1]);

    // A middle put over the suit takes its bottom off.
    r = DressChild(d, 0, ItemCode(4, 2));
    EXPECT_EQ(r.reward, 0);
    EXPECT_EQ(d.gBodyParts[0][1], 4);
    EXPECT_EQ(d.gBodyParts[0][2], 0);
    EXPECT_EQ(d.gCostumeInfo[2], 0);
    EXPECT_EQ(d.gPrevParts[0][2], 0);

    // Child 0's suit on child 1 is the other child's clothes: no reward.
    r = DressChild(d, 1, 68);
    EXPECT_TRUE(r.otherClothes);
    EXPECT_EQ(r.reward, 0);
    EXPECT_EQ(d.gBodyParts[1][0], 11 + kOtherOffset);
    // Its own suit completes its costume.
    EXPECT_EQ(DressChild(d, 1, 71).reward, 11);
}

TEST(CostumeDressTest, AnOutfitIsCommentedOnceEveryLayerChanged)
{
    ResetDispatcher();
    Dressing d;
    ResetDressing(d);
    const struct {
        int16_t child, code;
        bool other, comment;
        int16_t reward;
    } steps[] = {
        {0, ItemCode(3, 1), false, false, 0}, // head only: middle and bottom still as commented
        {0, ItemCode(5, 5), true, false, 0},  // child 1's middle on child 0
        {0, ItemCode(2, 3), false, true, 0},  // every layer changed: a comment
        {0, ItemCode(2, 1), false, false, 0}, // head changed, the rest as commented
        {0, ItemCode(2, 2), false, false, 2}, // costume 2 complete
        {1, ItemCode(6, 4), false, false, 0},
    };
    for (const auto& s : steps) {
        const DropResult r = DressChild(d, s.child, s.code);
        EXPECT_EQ(r.otherClothes, s.other) << s.code;
        EXPECT_EQ(r.comment, s.comment) << s.code;
        EXPECT_EQ(r.reward, s.reward) << s.code;
    }
    EXPECT_EQ(d.gBodyParts[1][0], 6);
    EXPECT_EQ(d.gCostumeInfo[3], ItemCode(6, 4));
}

} // namespace
