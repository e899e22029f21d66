// The shape game's problems on a record in memory: the level-0 order and
// the patterns taken from it, the rows a problem is made of, the pictures
// of the image list, the judging at levels 0 and 1, the spoken help after a
// wrong attempt and what a solved problem leaves in the record.
#include "shipshape.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"

#include "tests/host/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <set>
#include <vector>

namespace {

using namespace ship;

// SetUp leaves each test with an empty record, the fixed picture entries and a freshly built order
// in gameSetup. The steps have to keep their sequence: the order is drawn from the random sequence
// that ResetDispatcher restarts, so a new draw between that reset and setupGameOrder would make
// expectedOrder disagree.
class ShipProblemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        gZNTAutoLeveled = 0;
        ResetDispatcher();
        // The screen's 28 fixed entries, empty: the problem's pictures
        // follow them.
        cFreeImages();
        for (int i = 0; i < kFixedEntries; ++i)
            cLoadImage(0);
        InitShipShape();
        setupGameOrder();
    }

    void TearDown() override
    {
        cFreeImages();
        DisposeGame();
        gUserIndx = -1;
        ResetDispatcher();
    }

    // A copy, so a test can keep the order as it was before generateProblem rotates gameSetup.
    static std::vector<int> order() { return std::vector<int>(std::begin(gameSetup), std::end(gameSetup)); }

    // The problems' objects set the wait cursor, on a display of their own.
    uitest::HeadlessWorld world_;
};

// The order as the game builds it, moved entry by entry in a list.
std::vector<int> expectedOrder()
{
    // Restarts the random sequence where SetUp started it, so that the draws below repeat the
    // game's own. Their number and order matter as much as their ranges: one for the reset, nine
    // for the moves, ten for the exchanges.
    ResetDispatcher();
    xRandom(8); // the per-child reset's draw
    std::vector<int> list(19);
    std::iota(list.begin(), list.end(), 0);
    const int moves[9][2] = {{5, 12}, {4, 12}, {3, 12}, {6, 6}, {5, 6}, {4, 6}, {2, 4}, {2, 2}, {2, 0}};
    // Each pair {a, b} takes one of the a entries from place b on and appends it. The first three
    // moves take three of 12 to 16, the next three take three of 6 to 11, and the last three take
    // one each of 4 and 5, 2 and 3, 0 and 1. Places 0 to 9 then hold what was left, ending in 17
    // and 18, and places 10 to 18 hold the nine that moved.
    for (const auto& [a, b] : moves) {
        const auto at = list.begin() + b + xRandom(int16_t(a));
        const int taken = *at;
        list.erase(at);
        list.push_back(taken);
    }
    // Mixes places 9 to 18 among themselves, so pattern 18 joins the nine moved ones while the
    // first nine places stay as they are. The partner comes from the whole range, not just the
    // places still to come, and an entry may meet itself.
    for (int i = 9; i <= 18; ++i)
        std::swap(list[size_t(i)], list[size_t(9 + xRandom(10))]);
    return list;
}

TEST_F(ShipProblemTest, TheLevelZeroOrderIsAPermutationMadeFromTheRandomSequence)
{
    const std::vector<int> built = order();
    EXPECT_EQ(built, expectedOrder());
    std::vector<int> sorted = built;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(19);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

TEST_F(ShipProblemTest, NineteenProblemsAtLevelZeroTakeEveryPatternOnceInTheOrder)
{
    const std::vector<int> first = order();
    std::vector<int> taken;
    // No problem is solved here, so the level stays 0 and no pattern is passed over. Each call
    // takes the front entry and puts it last, and nineteen such steps bring the list of nineteen
    // back to its start.
    for (int i = 0; i < 19; ++i) {
        generateProblem();
        EXPECT_EQ(level, 0);
        taken.push_back(gCurrPattern);
    }
    EXPECT_EQ(taken, first);
    EXPECT_EQ(order(), first);
}

TEST_F(ShipProblemTest, SolvedPatternsArePassedOverToTheEndOfTheOrder)
{
    const std::vector<int> first = order();
    MarkGame(kGame, int16_t(first[0]));
    MarkGame(kGame, int16_t(first[1]));
    generateProblem();
    EXPECT_EQ(gCurrPattern, first[2]);
    // The two solved patterns and the one taken all go to the end in their old sequence: a b c d
    // ... becomes d ... a b c.
    std::vector<int> rotated = first;
    std::rotate(rotated.begin(), rotated.begin() + 3, rotated.end());
    EXPECT_EQ(order(), rotated);
}

TEST_F(ShipProblemTest, WithEveryLevelZeroPatternSolvedTheSetStartsOver)
{
    const std::vector<int> first = order();
    for (int16_t p = 0; p < 19; ++p)
        MarkGame(kGame, p);
    // With no unsolved pattern to find, the call clears all nineteen marks and then takes the
    // front entry as in a new set.
    generateProblem();
    EXPECT_EQ(gCurrPattern, first[0]);
    for (int16_t p = 0; p < 19; ++p)
        EXPECT_EQ(TestGame(kGame, p), 0) << p;
}

// A few rows as the game's table has them.
TEST_F(ShipProblemTest, TheTableHoldsEachLevelsRows)
{
    struct Row {
        int row;
        std::vector<int16_t> values;
    };
    // A row is two cubby labels, three objects of the first group and three of the second. The
    // casts keep the bits of codes above 0x7FFF, which are negative as int16_t.
    const Row rows[] = {
        {0, {1, 1, 27, 27, 27, 11, 11, 11}},
        {27, {13, 256, 0x0109, 0x0106, 0x0108, 0x0206, 0x0122, 0x030E}},
        {42, {-1, -1, 0x041D, 0x041F, 0x041E, 0x0201, 0x020A, 0x021C}},
        {53, {-3, -1, int16_t(0xA017), int16_t(0xA002), int16_t(0x9020), 0x5021, 0x5011, 0x600B}},
        {67, {-3, -1, int16_t(0xA321), int16_t(0x930B), int16_t(0xA303), 0x6020, 0x5029, 0x502E}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(std::vector<int16_t>(shapesData[r.row], shapesData[r.row] + kRowValues), r.values) << r.row;
    // The last level's first row plus its number of patterns must end exactly at the table's end.
    EXPECT_EQ(count[3] + maxpp[3], kRows);
}

const int16_t kHelpFirst[] = {0, 7, 12, 18};

// The six objects as the row gives them (flags added for kind -1) and
// mixed between the groups; the labels and pictures of the level.
TEST_F(ShipProblemTest, AProblemIsItsRowMixedWithItsPictures)
{
    for (int16_t lv : {0, 1, 2, 3}) {
        SCOPED_TRACE(lv);
        SetUserLevel(kGame, lv);
        generateProblem();
        ASSERT_EQ(level, lv);
        // gCurrPattern counts within a level; count[lv] is the table row where that level begins.
        const int16_t* r = shapesData[count[lv] + gCurrPattern];
        // These rows store codes without a group flag, so the game adds 0x8000 to the first three
        // and 0x4000 to the last three: in row 42, 0x041D becomes 0x841D and 0x0201 becomes
        // 0x4201. Other rows carry their flags already.
        const bool flagged = lv < 2 || r[0] == -1;
        // A multiset, because mixing changes the places and a row may repeat an object, as row 0
        // does with three 27s.
        std::multiset<int> expected;
        for (int k = 2; k < 8; ++k)
            expected.insert(uint16_t(r[k] | (flagged ? (k < 5 ? 0x8000 : 0x4000) : 0)));
        std::multiset<int> got;
        for (int k = 2; k < 8; ++k)
            got.insert(uint16_t(objectStack[k]));
        EXPECT_EQ(got, expected);
        if (flagged) {
            // Two exchanges with different first places: the first three
            // places hold codes of both groups.
            const auto left = std::count_if(objectStack + 2, objectStack + 5,
                                            [](int16_t c) { return hasFlag(c, 1); });
            // If the two exchanges also use different places of the second group, one flag 1
            // object stays on the left. If they share a place, the second exchange brings the
            // first object back and two stay.
            EXPECT_TRUE(left == 1 || left == 2) << left;
        }
        int16_t ids[kPictures];
        problemPictures(objectStack, ids);
        // Object k owns pictures 2k and 2k + 1, and the first four entries belong to the labels.
        // Object 27 gives 16165 and 16166.
        for (int k = 2; k < 8; ++k) {
            EXPECT_EQ(ids[2 * k], 16111 + 2 * objectNumber(objectStack[k]));
            EXPECT_EQ(ids[2 * k + 1], 16112 + 2 * objectNumber(objectStack[k]));
        }
        // At level 0 the first object of each group, with its flag, labels the cubby: row 0 gives
        // 27 | 0x8000 and 11 | 0x4000.
        if (lv == 0) {
            EXPECT_EQ(objectStack[0], int16_t(r[2] | 0x8000));
            EXPECT_EQ(objectStack[1], int16_t(r[5] | 0x4000));
            EXPECT_EQ(ids[0], 16111 + 2 * r[2]);
            EXPECT_EQ(gSndCategory1, sndObjectName[r[2]]);
        } else {
            EXPECT_EQ(objectStack[0], r[0]);
            EXPECT_EQ(objectStack[1], r[0]);
        }
        if (lv == 1) {
            EXPECT_EQ(ids[0], 16500 + r[0]);
            EXPECT_EQ(ids[3], 16500 + r[0]);
        }
        if (lv >= 2) {
            // The category tables hold the 17 patterns of level 2 first and those of level 3 after
            // them. An icon of 0 means no picture, not picture 16500.
            const int16_t* icons = categoryIcon[gCurrPattern + (lv == 3 ? 17 : 0)];
            for (int n = 0; n < 4; ++n)
                EXPECT_EQ(ids[n], icons[n] ? 16500 + icons[n] : 0);
        }
        // The image list: the fixed entries, then the sixteen pictures.
        EXPECT_EQ(aoCount, kFixedEntries + kPictures);
        EXPECT_EQ(gNumAttempts, 0);
        EXPECT_EQ(gHelpFlag, kHelpFirst[lv]);
        EXPECT_EQ(helpList40[1], categoryHelp[gCurrPattern + (lv == 3 ? 17 : 0)]);
    }
}

TEST_F(ShipProblemTest, TheIntroductionGreetsOnlyTheFirstProblemAfterTheReset)
{
    generateProblem();
    EXPECT_EQ(introList2[1], 24206);
    EXPECT_EQ(introList2[2], sndCategory[shapesData[gCurrPattern][0]]);
    // Set by hand, since no introduction is played here. From then on the greeting is one of 24203
    // to 24206, which still includes the first one.
    gWelcomeFlag = 1;
    generateProblem();
    EXPECT_GE(introList2[1], 24203);
    EXPECT_LE(introList2[1], 24206);
}

TEST_F(ShipProblemTest, AtLevelsZeroAndOneFlagTwoMeansTheRightCubbyAndARejectedObjectGoesLast)
{
    generateProblem();
    // The object in hand is objectStack[2 + objectCount], here place 3.
    objectCount = 1;
    const int16_t inHand = objectStack[3];
    const bool right = hasFlag(inHand, 2);
    // The argument is a slot: 0 and 1 lie in the left cubby, 3 to 5 in the right. Only the wrong
    // cubby raises gWrongCount.
    EXPECT_TRUE(judgeObject(right ? 4 : 1));
    EXPECT_EQ(gWrongCount, 0);
    EXPECT_FALSE(judgeObject(right ? 0 : 5));
    EXPECT_EQ(gWrongCount, 1);

    // Distinct stand-ins for the pictures show them travel with the code.
    A stand[kPictures];
    for (int i = 0; i < kPictures; ++i)
        aoList[kFixedEntries + i] = &stand[i];
    const std::vector<int16_t> before(objectStack, objectStack + 8);
    // Place 3 moves to the end and the later objects close up, so its pictures go from entries 6
    // and 7 to 14 and 15, and the next object's from 8 to 6.
    rejectObject();
    const std::vector<int16_t> after(objectStack, objectStack + 8);
    EXPECT_EQ(after, (std::vector<int16_t>{before[0], before[1], before[2], before[4], before[5], before[6],
                                           before[7], before[3]}));
    EXPECT_EQ(aoList[kFixedEntries + 14], &stand[6]);
    EXPECT_EQ(aoList[kFixedEntries + 15], &stand[7]);
    EXPECT_EQ(aoList[kFixedEntries + 6], &stand[8]);
    EXPECT_EQ(aoList[kFixedEntries + 4], &stand[4]);
    for (int i = 0; i < kPictures; ++i)
        aoList[kFixedEntries + i] = nullptr;
}

TEST_F(ShipProblemTest, SpokenHelpAfterOddWrongAttemptsAtLevelZeroOnly)
{
    generateProblem();
    const std::vector<int16_t> help = {1, 24309, 0, 0, 0, 0};
    const std::vector<int16_t> none(6, 0);
    // Attempts 1 and 3 speak; 2 and 4 must also clear what the attempt before them left.
    for (const auto& expected : {help, none, help, none}) {
        wrongAttempt();
        EXPECT_EQ(std::vector<int16_t>(std::begin(smartHelpSnd), std::end(smartHelpSnd)), expected)
            << gNumAttempts;
    }
    // The new problem restarts the count, so the next attempt is an odd one again and only the
    // level keeps it silent.
    SetUserLevel(kGame, 1);
    generateProblem();
    wrongAttempt();
    EXPECT_EQ(std::vector<int16_t>(std::begin(smartHelpSnd), std::end(smartHelpSnd)), none);
}

TEST_F(ShipProblemTest, ASolvedProblemIsCountedMarkedAndStepsTheKeyStripFirstTryOrNot)
{
    generateProblem();
    const int16_t first = gCurrPattern;
    EXPECT_EQ(endProblem(), 1);
    EXPECT_EQ(gUser->numProb[kGame][0], 1);
    EXPECT_EQ(gUser->numCorrect[kGame][0], 1);
    EXPECT_EQ(TestGame(kGame, first), 1);

    gZNTAutoLeveled = 0;
    generateProblem();
    const int16_t second = gCurrPattern;
    objectCount = 0;
    const bool right = hasFlag(objectStack[2], 2);
    // One wrong placement is enough to lose the first try: the problem still counts, is marked and
    // moves the key strip, but numCorrect stays at 1 and zntInARow turns to -1.
    ASSERT_FALSE(judgeObject(right ? 0 : 3));
    wrongAttempt();
    EXPECT_EQ(endProblem(), 2);
    EXPECT_EQ(gUser->numProb[kGame][0], 2);
    EXPECT_EQ(gUser->numCorrect[kGame][0], 1);
    EXPECT_EQ(gUser->zntInARow[kGame], -1);
    EXPECT_EQ(TestGame(kGame, second), 1);
    EXPECT_EQ(GetUserKeyPos(kGame), 2);
}

// Codes in the rule's order, top slot first, with the icons of a pattern
// of level 2 (row 4: row 42 of the table) or 3 (row 27: row 65).
TEST(ShipCubbyRuleTest, ThreeObjectsSharingAFlagOrASubCategoryNameTheCubby)
{
    struct Row {
        const char* what;
        int16_t row;
        std::vector<uint16_t> codes;
        CubbyCategory expected;
    };
    // The top hex digit holds flags 1 to 4 as 8, 4, 2 and 1, and the next digit is the
    // sub-category. 0xA12C, 0x9224 and 0xA12C share only the 8, so the result is 1, and the word
    // comes from the top slot's sub-category 1, 3026. A shared sub-category gives 5 ahead of any
    // flag, but a shared 0 does not count.
    const Row rows[] = {
        // Row 42 with its groups' flags: each group also shares a
        // sub-category, which wins and names the cubby (icon 7).
        {"row 42, first group", 4, {0x841D, 0x841F, 0x841E}, {5, 7, 24116, 3029}},
        {"row 42, second group", 4, {0x4201, 0x420A, 0x421C}, {5, 7, 24116, 3027}},
        // Row 65 sorted three ways, each cubby naming its own category.
        {"row 65 by flag 1", 27, {0xA12C, 0x9224, 0xA12C}, {1, 26, 24247, 3026}},
        {"row 65 by flag 2", 27, {0x622A, 0x5222, 0x5122}, {2, 24, 24105, 3027}},
        {"row 65 by flag 3", 27, {0xA12C, 0x622A, 0xA12C}, {3, 32, 24265, 3026}},
        {"row 65 by flag 4", 27, {0x9224, 0x5222, 0x5122}, {4, 30, 24261, 3027}},
        {"row 65 by sub-category 1", 27, {0xA12C, 0xA12C, 0x5122}, {5, 7, 24116, 3026}},
        {"row 65 by sub-category 2", 27, {0x622A, 0x9224, 0x5222}, {5, 7, 24116, 3027}},
        {"no sub-category: no word", 9, {0x9007, 0x9007, 0xA009}, {1, 28, 24114, 0}},
        {"three unrelated objects", 27, {0xA12C, 0x5222, 0x0003}, {0, 0, 0, 0}},
        {"a sub-category the table lacks", 0, {0x0F01, 0x0F02, 0x0F03}, {5, 7, 24116, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int16_t codes[3] = {int16_t(r.codes[0]), int16_t(r.codes[1]), int16_t(r.codes[2])};
        const CubbyCategory got = cubbyCategory(codes, r.row);
        EXPECT_EQ(std::vector<int16_t>({got.result, got.icon, got.sound, got.word}),
                  std::vector<int16_t>({r.expected.result, r.expected.icon, r.expected.sound, r.expected.word}));
    }
}

TEST(ShipObjectTest, AnObjectsSoundAndNameAreItsSubCategorysWordFirst)
{
    // Object 3 (own sound 3400, name 24103); sub-category 4's word 3029;
    // object 6 has no sound of its own.
    EXPECT_EQ(objectSound(int16_t(0x8003)), 3400);
    EXPECT_EQ(objectName(int16_t(0x8003)), 24103);
    // The same object 3, but the sub-category's word takes the place of both its own sound and its
    // name.
    EXPECT_EQ(objectSound(0x4403), 3029);
    EXPECT_EQ(objectName(0x4403), 3029);
    EXPECT_EQ(objectSound(0x0006), 0);
    EXPECT_EQ(objectName(0x00FF), 0);
}

TEST_F(ShipProblemTest, AFullCubbyNamesItselfForTheBanner)
{
    SetUserLevel(kGame, 2);
    generateProblem();
    // Forced to 4 so that the icons looked up are those of row 42, where the codes below come
    // from.
    gCurrPattern = 4;
    const int16_t left[3] = {int16_t(0x841D), int16_t(0x841F), int16_t(0x841E)};
    const int16_t right[3] = {0x4201, 0x420A, 0x421C};
    const int16_t none[3] = {int16_t(0x841D), 0x4201, 0x0003};
    // The three codes share neither a flag nor a sub-category, so the second cubby's sound stays 0
    // until a check succeeds.
    EXPECT_EQ(checkCubby(1, none), 0);
    EXPECT_EQ(gSndCategory2, 0);
    EXPECT_EQ(checkCubby(0, left), 5);
    EXPECT_EQ(checkCubby(1, right), 5);
    EXPECT_EQ(std::vector<int16_t>({gSndCategory1, gSndIcon1, gSndCategory2, gSndIcon2, gBannerIcon}),
              std::vector<int16_t>({24116, 3029, 24116, 3027, 7}));
}

TEST_F(ShipProblemTest, PlacingAllSixWithoutACategorySaysThePatternsHelp)
{
    SetUserLevel(kGame, 3);
    generateProblem();
    // Starting from -1 lets the last check tell a count set to 0 from one left alone.
    gHelpCount = -1;
    animSeq = 21;
    // The help needs the first two arguments false and the third true; in the other cases animSeq
    // must keep its 21.
    EXPECT_FALSE(checkSort(true, false, true));
    EXPECT_FALSE(checkSort(false, false, false));
    EXPECT_EQ(animSeq, 21);
    EXPECT_TRUE(checkSort(false, false, true));
    EXPECT_EQ(animSeq, 16);
    EXPECT_EQ(responseList[1], categoryHelp[17 + gCurrPattern]);
    EXPECT_EQ(gHelpCount, 0);
}

} // namespace
