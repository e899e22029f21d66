// The canoe game's boards without a screen: what each level and sub-level
// draws over many boards, the judging of an opened canoe (match, memory
// lapse, the help it brings) and the help's choice per level.
#include "canoematch.h"
#include "dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace canoe;

// The picture a canoe shows: top and bottom cels.
std::pair<int16_t, int16_t> picture(int i)
{
    // Two canoes match exactly when these pairs are equal, so the pair can serve as a map key and
    // needs no knowledge of what the cels stand for.
    return {ObjectA[i], ObjectB[i]};
}

TEST(CanoeBoardTest, EveryBoardHoldsFiveDistinctPairsOfItsLevelsPictures)
{
    struct Row {
        int16_t level;
        int16_t sub;
        // The expected gResAOforA. Zero means the value is not fixed for that row, which is the
        // case for 3.2, whose two possible values are collected in topKinds instead.
        int16_t animation;
    };
    const Row rows[] = {{0, 1, 26011}, {0, 2, 26011}, {1, 1, 26021}, {1, 2, 26022},
                        {2, 1, 26031}, {2, 2, 26032}, {3, 1, 26041}, {3, 2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + "." + std::to_string(row.sub));
        ResetDispatcher();
        level = row.level;
        subLevel = row.sub;
        // Pairs that share one attribute but not the other: the help's
        // "same colour" and "same shape" cases.
        int sameFirst = 0;
        int sameSecond = 0;
        std::set<int16_t> topKinds;
        for (int board = 0; board < 1000; ++board) {
            fillBoard(row.level, row.sub);
            // Counting canoes by picture proves the pairing in two steps. There must be kPairs
            // different pictures, and each must occur twice. A board with one picture four times
            // would fail the first check even though all its canoes have partners.
            std::map<std::pair<int16_t, int16_t>, int> seen;
            for (int i = 0; i < kCanoes; ++i)
                ++seen[picture(i)];
            ASSERT_EQ(seen.size(), size_t(kPairs)) << "board " << board;
            for (const auto& [pic, n] : seen)
                ASSERT_EQ(n, 2) << "board " << board;
            if (row.animation) {
                ASSERT_EQ(gResAOforA, row.animation);
            }
            topKinds.insert(gResAOforA);
            std::set<int16_t> colours;
            std::map<int16_t, int> animals;
            for (int i = 0; i < kCanoes; ++i) {
                // The two attributes the help compares. Their meaning changes with the level:
                // colour and shape at level 0, count and animal at 1.1, bottom shape and top cel
                // at level 3.
                const int16_t a = PairObjA[i][0];
                const int16_t b = PairObjA[i][1];
                switch (row.level) {
                case 0:
                    // The cel number encodes both attributes, eight colours to a shape: colour 3
                    // of shape 2 is cel 3 + 8 * 2 = 19. Sub-level 1 names the shape alone,
                    // sub-level 2 the shape in its colour, hence the two sound tables.
                    ASSERT_EQ(ObjectA[i], a + 8 * b);
                    ASSERT_EQ(ObjSndA[i], row.sub == 1 ? shapeSndRes[b] : shapeColSndRes[b][a]);
                    colours.insert(a);
                    break;
                case 1:
                    if (row.sub == 1) {
                        // Ten cels to an animal: animal 2 with count index 4 is cel 24. The sound
                        // table is indexed animal first, the reverse of the order in PairObjA.
                        ASSERT_EQ(ObjectA[i], 10 * b + a);
                        ASSERT_EQ(ObjSndA[i], animalSndRes[b][a]);
                        ++animals[b];
                    } else {
                        ASSERT_EQ(ObjSndA[i], numbSndRes[ObjectA[i]]);
                    }
                    break;
                case 2:
                    ASSERT_EQ(ObjSndA[i], row.sub == 1 ? foodSndRes[ObjectA[i]] : letterSndRes[ObjectA[i]]);
                    break;
                default:
                    ASSERT_EQ(ObjSndB[i], shapeSndRes[a]);
                    // The bottom cel is 8 * shape + colour. Cel 21 is shape 2 in colour 5, because
                    // 21 / 8 = 2 and 21 % 8 = 5. The remainder has to agree over the whole board,
                    // while the quotient must be the canoe's own first attribute.
                    ASSERT_EQ(ObjectB[i] % 8, ObjectB[0] % 8) << "one bottom colour a board";
                    ASSERT_EQ(ObjectB[i] / 8, a);
                    ASSERT_EQ(ObjectA[i], b);
                    if (row.sub == 1) {
                        ASSERT_LT(ObjectA[i], 10);
                        ASSERT_EQ(ObjSndA[i], foodSndRes[b]);
                    } else {
                        ASSERT_TRUE(topNumLett ? ObjSndA[i] == numbSndRes[b] : ObjSndA[i] == letterSndRes[b]);
                    }
                    break;
                }
                // Below level 3 the bottom cel stays 0, so the top cel alone tells the pictures
                // apart.
                if (row.level != 3) {
                    ASSERT_EQ(ObjectB[i], 0);
                }
                // Looks for canoes that do not match yet agree in one attribute. Each such couple
                // is met twice, as (i, j) and as (j, i), which does no harm since the sums are
                // later compared with zero and nothing else.
                for (int j = 0; j < kCanoes; ++j) {
                    if (picture(i) == picture(j))
                        continue;
                    sameFirst += PairObjA[i][0] == PairObjA[j][0] && PairObjA[i][1] != PairObjA[j][1];
                    sameSecond += PairObjA[i][1] == PairObjA[j][1] && PairObjA[i][0] != PairObjA[j][0];
                }
            }
            if (row.level == 0 && row.sub == 1) {
                ASSERT_EQ(colours.size(), 1u) << "one colour a board";
            }
            if (row.level == 1 && row.sub == 1) {
                // Four animals; the fifth pair repeats one.
                ASSERT_EQ(animals.size(), 4u);
                // The map counts canoes, not pairs. Five pairs over four animals give 2, 2, 2 and
                // 4 canoes, so exactly one animal must reach four.
                int repeated = 0;
                for (const auto& [animal, canoes] : animals)
                    repeated += canoes == 4;
                ASSERT_EQ(repeated, 1);
            }
        }
        // Checked over the 1000 boards together, since a single board need not contain either
        // case. Without such canoes the help's answers for one shared attribute could never come
        // up.
        if (row.level == 0 && row.sub == 2) {
            EXPECT_GT(sameFirst, 0);
            EXPECT_GT(sameSecond, 0);
        }
        if (row.level == 3) {
            EXPECT_GT(sameFirst, 0);
            EXPECT_GT(sameSecond, 0);
        }
        // Both top picture sets must have turned up over the boards, and no third one.
        if (row.level == 3 && row.sub == 2) {
            EXPECT_EQ(topKinds, (std::set<int16_t>{26043, 26044}));
        }
    }
}

// A board of level 1's animals, canoe i showing pair i / 2 (pair k: animal
// k % 4, count k).
void animalBoard()
{
    level = 1;
    subLevel = 1;
    // For k = 4 the animal is 4 % 4 = 0 and the cel 10 * 0 + 4 = 4, so canoes 8 and 9 share their
    // animal with canoes 0 and 1 but not their count.
    for (int i = 0; i < kCanoes; ++i) {
        const int16_t k = int16_t(i / 2);
        ObjectA[i] = int16_t(10 * (k % 4) + k);
        ObjSndA[i] = animalSndRes[k % 4][k];
        ObjectB[i] = ObjSndB[i] = 0;
        PairObjA[i][0] = k;
        PairObjA[i][1] = int16_t(k % 4);
        gCloseDrap[i] = kClosed;
        gCardViewed[i] = 0;
    }
    // The game keeps its state in globals, so a board set up by hand must also clear what earlier
    // openings counted. A leftover gWrongCount would shift the odd and even lapses the tests
    // depend on.
    matches = gWrongCount = firstCard = gWrongFlag = gBoardDone = gUpdateDrap = 0;
    // Without this the next opening could be taken as the second of a pair.
    firstPick = kNoPick;
}

TEST(CanoeBoardTest, AMismatchCountsALapseOnlyForWhatWasSeenAndHelpsOnEvenCountsOrAfterTwoPairs)
{
    // Canoes 2k and 2k + 1 match. Each opening: canoe, then what the
    // second of a pair decided.
    struct Opening2 {
        // One pair of openings. The lapses are those this pair adds, not the running total, and a
        // help of 0 means that none is given.
        int16_t first;
        int16_t second;
        bool match;
        int16_t lapses;
        int16_t help;
    };
    struct Row {
        const char* what;
        std::vector<Opening2> openings;
    };
    // In the third row, canoe 2 is already seen when 4 and 2 are opened, which makes one lapse and
    // an odd total. Then 6 and 4 reopen the seen canoe 4, the total becomes 2 and the help comes.
    // An even total of 0 brings nothing, as the first row shows, because that mismatch adds no
    // lapse.
    const Row rows[] = {
        {"two never-seen canoes", {{0, 2, false, 0, 0}}},
        {"a seen canoe reopened: a lapse, odd, no help", {{0, 2, false, 0, 0}, {4, 2, false, 1, 0}}},
        {"the second lapse: even, the help",
         {{0, 2, false, 0, 0}, {4, 2, false, 1, 0}, {6, 4, false, 1, 25480}}},
        {"the first one's partner seen before and missed",
         {{0, 2, false, 0, 0}, {3, 4, false, 1, 0}}},
        {"after two pairs every lapse helps",
         {{0, 1, true, 0, 0}, {2, 3, true, 0, 0}, {4, 6, false, 0, 0}, {5, 6, false, 1, 25480}}},
        {"a match counts nothing", {{0, 2, false, 0, 0}, {0, 1, true, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        animalBoard();
        int16_t lapses = 0;
        for (const Opening2& o : row.openings) {
            // The two openings get different times so that the check of gCloseTime below shows
            // that the closing is counted from the second one, 5000, and not from 1000.
            const Opening first = judgeOpening(o.first, 1000);
            EXPECT_FALSE(first.second);
            EXPECT_EQ(firstPick, o.first);
            const Opening second = judgeOpening(o.second, 5000);
            EXPECT_TRUE(second.second);
            EXPECT_EQ(second.match, o.match);
            EXPECT_EQ(second.lapses, o.lapses);
            EXPECT_EQ(second.help, o.help);
            if (!o.match) {
                EXPECT_EQ(smartHelpList[1], o.help);
            }
            EXPECT_EQ(gWrongFlag, o.match ? 0 : 1);
            EXPECT_EQ(firstPick, kNoPick);
            EXPECT_EQ(gUpdateDrap, 1);
            EXPECT_EQ(gCloseTime, 5000u + kCloseMs);
            // The state is already final when the pair is judged, although the change on the
            // screen is still to come. That pending change is held by gUpdateDrap and gCloseTime.
            const int16_t state = o.match ? kMatched : kClosed;
            EXPECT_EQ(gCloseDrap[o.first], state);
            EXPECT_EQ(gCloseDrap[o.second], state);
            lapses = int16_t(lapses + o.lapses);
            EXPECT_EQ(gWrongCount, lapses);
            EXPECT_EQ(gCardViewed[o.first], 1);
            EXPECT_EQ(gCardViewed[o.second], 1);
            // judgeOpening leaves the flag set. Clearing it here lets the next round prove that it
            // was set again.
            gUpdateDrap = 0;
        }
    }
}

TEST(CanoeBoardTest, TheFifthPairFinishesTheBoardAndAMismatchNever)
{
    animalBoard();
    for (int16_t k = 0; k < kPairs; ++k) {
        SCOPED_TRACE(k);
        // A mismatch before every pair but the last: nothing finishes.
        if (k < kPairs - 1) {
            // Canoe 2k + 2 belongs to the next pair, which is still closed because the pairs are
            // found in order. For the last k this would be canoe 10, past the end of the board,
            // hence the condition above.
            judgeOpening(int16_t(2 * k), 0);
            const Opening miss = judgeOpening(int16_t(2 * k + 2), 0);
            EXPECT_FALSE(miss.match);
            EXPECT_EQ(matches, k);
            EXPECT_EQ(gBoardDone, 0);
        }
        judgeOpening(int16_t(2 * k), 0);
        const Opening pair = judgeOpening(int16_t(2 * k + 1), 0);
        EXPECT_TRUE(pair.match);
        if (k < kPairs - 1) {
            EXPECT_EQ(matches, k + 1);
            EXPECT_EQ(gBoardDone, 0);
            EXPECT_GE(pair.praise, 25446);
            EXPECT_LE(pair.praise, 25454);
        } else {
            // Finishing puts matches back to 0 rather than leaving it at kPairs, so gBoardDone is
            // what tells a finished board from a fresh one. The praise also comes from a separate
            // range of ids.
            EXPECT_EQ(matches, 0);
            EXPECT_EQ(gBoardDone, 1);
            EXPECT_GE(pair.praise, 25456);
            EXPECT_LE(pair.praise, 25460);
        }
        EXPECT_EQ(gSndMatch, pair.praise);
    }
}

TEST(CanoeBoardTest, TheHelpComparesTheTwoCanoesAttributesByLevel)
{
    // Two canoes' attributes and the help they should bring. At 0.2, {1, 2} and {1, 3} share the
    // first attribute and give 25477, {1, 2} and {4, 2} share the second and give 25476, and {1,
    // 2} and {4, 3} share neither and give 25478. At 3.2 topNumLett picks between two sets of ids.
    struct Row {
        int16_t level;
        int16_t sub;
        int16_t numbers;  // topNumLett
        int16_t a[2];
        int16_t b[2];
        int16_t help;
    };
    const Row rows[] = {
        {0, 1, 0, {1, 2}, {1, 3}, 0},          {0, 2, 0, {1, 2}, {1, 3}, 25477},
        {0, 2, 0, {1, 2}, {4, 3}, 25478},      {0, 2, 0, {1, 2}, {4, 2}, 25476},
        {1, 1, 0, {5, 0}, {5, 1}, 25479},      {1, 1, 0, {5, 0}, {6, 1}, 25480},
        {1, 1, 0, {5, 0}, {6, 0}, 25481},      {1, 2, 0, {5, 0}, {6, 0}, 0},
        {2, 1, 0, {5, 0}, {6, 0}, 25482},      {2, 2, 0, {5, 0}, {6, 0}, 25483},
        {3, 1, 0, {2, 7}, {2, 8}, 25486},      {3, 1, 0, {2, 7}, {3, 8}, 25488},
        {3, 1, 0, {2, 7}, {3, 7}, 25487},      {3, 2, 1, {2, 7}, {2, 8}, 25490},
        {3, 2, 0, {2, 7}, {2, 8}, 25491},      {3, 2, 1, {2, 7}, {3, 8}, 25496},
        {3, 2, 0, {2, 7}, {3, 8}, 25497},      {3, 2, 1, {2, 7}, {3, 7}, 25489},
        {3, 2, 0, {2, 7}, {3, 7}, 25492},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + "." + std::to_string(row.sub) + " expecting " +
                     std::to_string(row.help));
        level = row.level;
        subLevel = row.sub;
        topNumLett = row.numbers;
        PairObjA[0][0] = row.a[0];
        PairObjA[0][1] = row.a[1];
        PairObjA[1][0] = row.b[0];
        PairObjA[1][1] = row.b[1];
        EXPECT_EQ(CreateSmartHelp(0, 1), row.help);
        // The help must not depend on which of the two canoes was opened first.
        EXPECT_EQ(CreateSmartHelp(1, 0), row.help);
    }
}

} // namespace
