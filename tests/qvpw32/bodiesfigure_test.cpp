// The mix-and-match figure's layout: tables on the stage, a whole figure
// at its own table's places fitted to the floor, missing groups, and the
// selector cycles and the pick of the asked character.
#include "bodies.h"

#include "dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using namespace bodies;

// The demo's part pictures: feet 20 high, the other parts 30.
int16_t demoHeight(int16_t code)
{
    // The last two digits of a code number the part within its character: 9 and 10 are the feet,
    // as in 4409 and 4410.
    return code % 100 >= 9 ? 20 : 30;
}

// Maps a slot of the layout to the index of its group in a type array. Four groups fill two slots
// each, while torso and head fill one, which makes ten slots from six groups.
int16_t group(int16_t slot)
{
    static const int16_t groups[kParts] = {kFeet, kFeet, kHeadPair, kHeadPair, kArms,
                                           kArms, kLegs, kLegs,     kTorso,    kHead};
    return groups[slot];
}

TEST(BodiesFigureTest, EveryTablePartLiesOnTheStageAndTheQvTableIsAsGiven)
{
    for (int16_t r = 1; r <= kCharacters; ++r) {
        for (int16_t k = 1; k <= kCharacters; ++k) {
            // The row r names the character whose part codes the table holds; k picks the column,
            // so all 64 pairs are covered.
            const AOINFO* t = PositionTable(r, k);
            for (int s = 0; s < kParts; ++s) {
                // The 10 is the left shift that LayoutFigure applies to every x, so the bounds are
                // tested on the place where a part is drawn, with 40 pixels allowed for its width.
                EXPECT_GE(t[s].x - 10, 0) << r << "," << k << " slot " << s;
                EXPECT_LE(t[s].x - 10 + 40, 640) << r << "," << k << " slot " << s;
                EXPECT_GE(t[s].y - 40, 0) << r << "," << k << " slot " << s;
                EXPECT_LE(t[s].y + 40, 480) << r << "," << k << " slot " << s;
                // The record's code is the row character's part of the slot.
                EXPECT_EQ(t[s].code / 100, 40 + r);
            }
        }
    }
    // Listed in slot order, feet first and head last, which is the order group() follows. Slot 0
    // holds 4409: 44 is 40 plus character 4, and 09 is the part.
    const AOINFO qv0[kParts] = {{507, 390, 4409}, {552, 390, 4410}, {529, 158, 4402}, {561, 181, 4403},
                                {500, 263, 4405}, {566, 261, 4406}, {531, 336, 4407}, {553, 338, 4408},
                                {530, 258, 4404}, {532, 205, 4401}};
    for (int s = 0; s < kParts; ++s) {
        EXPECT_EQ(OwnTable(4)[s].x, qv0[s].x);
        EXPECT_EQ(OwnTable(4)[s].y, qv0[s].y);
        EXPECT_EQ(OwnTable(4)[s].code, qv0[s].code);
    }
    // A missing group reads character 4's row and column.
    EXPECT_EQ(PositionTable(0, 0), OwnTable(4));
    // Only the missing row is replaced here; a column that is given stays as it is.
    EXPECT_EQ(PositionTable(0, 7), PositionTable(4, 7));
}

TEST(BodiesFigureTest, AWholeFigureSitsAtItsOwnTableShiftedLeftAndOnTheFloor)
{
    for (int16_t c = 1; c <= kCharacters; ++c) {
        // One character in every group makes the layout use that character's own table throughout.
        const int16_t type[kGroups] = {c, c, c, c, c, c};
        PartPlace out[kParts];
        LayoutFigure(type, demoHeight, out);
        const AOINFO* n = OwnTable(c);
        const int16_t floor = c == 8 ? 422 : 407;
        // The shift that brings the bottom of the first foot to the floor; every slot must move by
        // the same amount, or the figure would come apart. For character 4 the foot ends at 390 +
        // 20 = 410, so the whole figure moves up 3 to reach 407.
        const int16_t dy = int16_t(floor - (n[0].y + demoHeight(n[0].code)));
        for (int s = 0; s < kParts; ++s) {
            EXPECT_TRUE(out[s].shown) << c << " slot " << s;
            EXPECT_EQ(out[s].x, n[s].x - 10) << c << " slot " << s;
            EXPECT_EQ(out[s].y, n[s].y + dy) << c << " slot " << s;
            EXPECT_EQ(out[s].code, n[s].code) << c << " slot " << s;
        }
        EXPECT_EQ(out[0].y + demoHeight(out[0].code), floor) << c;
    }
}

TEST(BodiesFigureTest, MissingGroupsHideTheirPartsAndLeaveTheOthersInPlace)
{
    // The groups of a type array run head, torso, arms, legs, head pair, feet, and 0 marks a
    // missing one. Each row has exactly one zero, which the search below relies on.
    const struct {
        int16_t type[kGroups];
        const char* what;
    } rows[] = {
        {{2, 0, 2, 2, 2, 2}, "no torso: character 4's tables place the rest"},
        {{0, 2, 2, 2, 2, 2}, "no head: the pair sits where character 4's head would"},
        {{2, 2, 2, 0, 2, 2}, "no legs: the feet sit below character 4's legs"},
        {{2, 2, 0, 2, 2, 2}, "no arms: nothing looked up for them"},
        {{2, 2, 2, 2, 0, 2}, "no head pair"},
    };
    for (const auto& row : rows) {
        int16_t whole[kGroups];
        std::copy(row.type, row.type + kGroups, whole);
        const int16_t missing = int16_t(std::find(row.type, row.type + kGroups, 0) - row.type);
        // The same figure with the missing group's place taken by character 4.
        whole[missing] = 4;
        // Both figures are laid out with the same heights, so any difference in the remaining
        // slots can come only from the missing group.
        PartPlace with[kParts], without[kParts];
        LayoutFigure(whole, demoHeight, with);
        LayoutFigure(row.type, demoHeight, without);
        for (int16_t s = 0; s < kParts; ++s) {
            // Only the shown flag is checked for a hidden part; its place and code are not
            // compared.
            if (group(s) == missing) {
                EXPECT_FALSE(without[s].shown) << row.what << " slot " << s;
                continue;
            }
            EXPECT_TRUE(without[s].shown) << row.what << " slot " << s;
            EXPECT_EQ(without[s].x, with[s].x) << row.what << " slot " << s;
            EXPECT_EQ(without[s].y, with[s].y) << row.what << " slot " << s;
            EXPECT_EQ(without[s].code, with[s].code) << row.what << " slot " << s;
        }
    }
}

TEST(BodiesFigureTest, TheFitUsesTheFeetThenTheLegsThenNothing)
{
    // Without feet the legs take over as the lowest part, so it is the bottom of slot 6 that must
    // meet the floor at 407.
    const int16_t noFeet[kGroups] = {3, 3, 3, 3, 3, 0};
    PartPlace out[kParts];
    LayoutFigure(noFeet, demoHeight, out);
    EXPECT_FALSE(out[0].shown);
    EXPECT_EQ(out[6].y + demoHeight(out[6].code), 407);

    // With neither feet nor legs there is nothing to fit to the floor: y stays as the table gives
    // it, while the shift of 10 to the left still applies.
    const int16_t noLegsNoFeet[kGroups] = {3, 3, 3, 0, 3, 0};
    LayoutFigure(noLegsNoFeet, demoHeight, out);
    EXPECT_EQ(out[8].x, OwnTable(3)[8].x - 10);
    EXPECT_EQ(out[8].y, OwnTable(3)[8].y);

    // Character 8's feet under another's legs: 15 pixels below the floor.
    const int16_t tallFeet[kGroups] = {1, 1, 1, 1, 1, 8};
    // The floor follows the character of the feet, not that of the legs above them, so 422 applies
    // although the other five groups belong to character 1.
    LayoutFigure(tallFeet, demoHeight, out);
    EXPECT_EQ(out[0].y + demoHeight(out[0].code), 422);
    EXPECT_EQ(out[0].code, 4809);

    const int16_t nothing[kGroups] = {0, 0, 0, 0, 0, 0};
    LayoutFigure(nothing, demoHeight, out);
    for (int s = 0; s < kParts; ++s)
        EXPECT_FALSE(out[s].shown);
}

TEST(BodiesFigureTest, EachSelectorCyclesThroughAllEightAndPreviewsTheNext)
{
    ResetDispatcher();
    int16_t avail[kGroups][kCharacters + 1];
    ShuffleCycles(avail);
    std::set<std::vector<int16_t>> orders;
    for (int g = 0; g < kGroups; ++g) {
        std::vector<int16_t> taken;
        // Two full rounds are taken, so that the second can be compared with the first.
        for (int n = 0; n < 2 * kCharacters; ++n) {
            // Looking at the next character must not advance the cycle, so the take that follows
            // has to return the same one.
            const int16_t shown = CycleNext(avail[g]);
            EXPECT_EQ(CycleTake(avail[g]), shown);
            taken.push_back(shown);
        }
        std::vector<int16_t> first(taken.begin(), taken.begin() + kCharacters);
        EXPECT_EQ(std::set<int16_t>(first.begin(), first.end()), (std::set<int16_t>{1, 2, 3, 4, 5, 6, 7, 8})) << g;
        // The cycle starts over in the same order instead of being shuffled again.
        EXPECT_TRUE(std::equal(first.begin(), first.end(), taken.begin() + kCharacters)) << g;
        orders.insert(first);
    }
    // Each group has its own order.
    EXPECT_GT(orders.size(), 1u);
}

TEST(BodiesFigureTest, TheAskedCharacterIsNotRepeatedUntilAllEightAreDone)
{
    ResetDispatcher();
    int16_t completed[kCharacters] = {};
    std::set<int16_t> asked;
    for (int n = 0; n < kCharacters; ++n) {
        // A previous character of 0 means that none was asked before.
        const int16_t c = PickSearch(completed, 0);
        ASSERT_GE(c, 1);
        ASSERT_LE(c, 8);
        EXPECT_TRUE(asked.insert(c).second) << c;
        // The caller marks a character as done, not the pick. Characters count from 1 and the
        // array from 0, hence the minus one.
        completed[c - 1] = 1;
    }
    for (int16_t previous = 1; previous <= kCharacters; ++previous) {
        // Refilled on every pass because the pick below clears the flags once it finds all eight
        // set.
        std::fill(completed, completed + kCharacters, int16_t(1));
        const int16_t c = PickSearch(completed, previous);
        EXPECT_NE(c, previous);
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 8);
        // All eight flags are clear after the new round begins, including that of the character
        // just picked, which is not done yet.
        EXPECT_EQ(std::count(completed, completed + kCharacters, 0), kCharacters);
    }
}

} // namespace

namespace {

TEST(BodiesRecordingTest, OfferedFromAMillionBytesMadeAboveIt)
{
    // The two limits differ at exactly 1000000 bytes: recording is offered there but not made,
    // since making it needs at least one byte more.
    const struct {
        int32_t free;
        bool offered, made;
    } rows[] = {{0, false, false}, {999999, false, false}, {1000000, true, false}, {1000001, true, true}};
    for (const auto& row : rows) {
        EXPECT_EQ(bodies::RecordingOffered(row.free), row.offered) << row.free;
        EXPECT_EQ(bodies::RecordingMade(row.free), row.made) << row.free;
    }
}

} // namespace
