// Progress counting and automatic levelling on a record in memory: the
// games' thresholds, the streak, the attempts of a problem, the marking at
// the end of a problem, setting a level and the pre-assessment's levels.
#include "zntprogress.h"

#include "userglobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

class ZntProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        gZNTAutoLeveled = 0;
        gJustGotTicket = 0;
        gTicketLevel = 0;
        zntPuzzleStart();
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        gPreAssessment = 0;
        std::fill(std::begin(gPreLevel), std::end(gPreLevel), 0);
    }

    // One problem answered without (correct 1) or with a wrong answer.
    static void problem(int16_t game, int16_t correct)
    {
        zntPuzzleStart();
        UpdateNumProb(game, correct);
    }

    static bool doneSetEmpty(int16_t game)
    {
        const auto& set = gUser->completed[game];
        return std::all_of(std::begin(set), std::end(set), [](uint8_t b) { return b == 0; });
    }
};

struct Thresholds {
    int16_t game;
    int up;
    int down;
};

TEST_F(ZntProgressTest, EachGameMovesItsLevelAfterItsOwnStreakWithinZeroToThree)
{
    const Thresholds rows[] = {{0, 2, 3}, {1, 3, 2}, {2, 3, 3}, {3, 3, 3}, {4, 10, 10}};
    for (const Thresholds& row : rows) {
        SCOPED_TRACE(row.game);
        const int16_t g = row.game;
        InitPlayerRec();
        SetUserLevel(g, 1);
        gUser->gameCount[g] = 4;
        // One short of the threshold: no change, the streak grows.
        for (int i = 0; i < row.up - 1; ++i)
            problem(g, 1);
        EXPECT_EQ(gUser->level[g], 1);
        EXPECT_EQ(gUser->zntInARow[g], row.up - 1);
        MarkGame(g, 5);
        gZNTAutoLeveled = 0;
        problem(g, 1);
        EXPECT_EQ(gUser->level[g], 2);
        EXPECT_EQ(gZNTAutoLeveled, 1);
        EXPECT_EQ(gUser->zntInARow[g], 0);
        EXPECT_EQ(gUser->zntLeveled[g], 1);
        EXPECT_EQ(gUser->gameCount[g], 0);
        EXPECT_TRUE(doneSetEmpty(g));
        // The counters of level 1 stay with level 1.
        EXPECT_EQ(gUser->numProb[g][1], row.up);
        EXPECT_EQ(gUser->numCorrect[g][1], row.up);
        EXPECT_EQ(gUser->zntAttempted[g][1], row.up);
        EXPECT_EQ(gUser->numProb[g][2], 0);

        // Down from 2 after its own number of failed problems.
        for (int i = 0; i < row.down - 1; ++i)
            problem(g, 0);
        EXPECT_EQ(gUser->level[g], 2);
        EXPECT_EQ(gUser->zntInARow[g], -(row.down - 1));
        problem(g, 0);
        EXPECT_EQ(gUser->level[g], 1);
        EXPECT_EQ(gUser->numProb[g][2], row.down);
        EXPECT_EQ(gUser->numCorrect[g][2], 0);

        // At the bottom and the top the level stays, but the streak and
        // the done set start over.
        const auto atEdge = [&](int16_t level, int streak, int16_t correct) {
            SetUserLevel(g, level);
            for (int i = 0; i < streak - 1; ++i)
                problem(g, correct);
            MarkGame(g, 3);
            problem(g, correct);
            EXPECT_EQ(gUser->level[g], level);
            EXPECT_EQ(gUser->zntInARow[g], 0);
            EXPECT_TRUE(doneSetEmpty(g));
        };
        atEdge(0, row.down, 0);
        atEdge(3, row.up, 1);
    }
}

TEST_F(ZntProgressTest, TheStreakChangesSignBeforeCounting)
{
    const int16_t g = 2;
    for (int i = 0; i < 3; ++i)
        zntUpdateInARow(g, -1);
    EXPECT_EQ(gUser->zntInARow[g], -3);
    zntUpdateInARow(g, 1);
    EXPECT_EQ(gUser->zntInARow[g], 1);
    zntUpdateInARow(g, 1);
    zntUpdateInARow(g, -1);
    EXPECT_EQ(gUser->zntInARow[g], -1);
    zntUpdateInARow(g, 7); // not a direction: nothing
    EXPECT_EQ(gUser->zntInARow[g], -1);
    zntUpdateInARow(g, 0);
    EXPECT_EQ(gUser->zntInARow[g], 0);
}

TEST_F(ZntProgressTest, AProblemCountsAsAttemptedOnceAndAgainPerLaterRightCount)
{
    const int16_t g = 0;
    zntPuzzleStart();
    UpdateNumProb(g, 0);
    UpdateNumProb(g, 1);
    EXPECT_EQ(gUser->numProb[g][0], 2);
    EXPECT_EQ(gUser->numCorrect[g][0], 1);
    EXPECT_EQ(gUser->zntAttempted[g][0], 2);

    InitPlayerRec();
    zntPuzzleStart();
    UpdateNumProb(g, 0);
    UpdateNumProb(g, 0);
    EXPECT_EQ(gUser->zntAttempted[g][0], 1);

    // The games' wrong answers before the finished problem count once.
    InitPlayerRec();
    zntPuzzleStart();
    UpdateAttempts(g, 0);
    UpdateAttempts(g, 0);
    UpdateNumProb(g, 1);
    EXPECT_EQ(gUser->zntAttempted[g][0], 2);
}

TEST_F(ZntProgressTest, CountersIgnoreAMissingRecordAndGamesOrLevelsOutOfRange)
{
    const formats::USER_INFO before = *gUser;
    for (int16_t g : {-1, 5}) {
        UpdateNumProb(g, 1);
        UpdateAttempts(g, 1);
        SetUserLevel(g, 1);
        zntAutoLevel(g);
        EXPECT_EQ(zntGetNumAttempted(g, 0), 0);
    }
    SetUserLevel(1, 4);
    SetUserLevel(1, -1);
    // A level outside 0..3 in the record: the attempts are not counted past
    // the per-level table; the answers count at the nearest level.
    gUser->level[3] = 9;
    UpdateAttempts(3, 1);
    formats::USER_INFO expected = before;
    expected.level[3] = 9;
    EXPECT_EQ(std::memcmp(&expected, gUser, sizeof expected), 0);
    UpdateNumProb(3, 1);
    EXPECT_EQ(gUser->numProb[3][3], 1);

    DisposeGame();
    UpdateNumProb(0, 1);
    UpdateAttempts(0, 1);
    SetUserLevel(0, 1);
    EXPECT_EQ(zntAutoLevel(0), 0);
    EXPECT_EQ(GetUserLevel(0), 0);
    EXPECT_EQ(zntSelectDataSet(0), 0);
}

TEST_F(ZntProgressTest, SettingALevelResetsTheGamesStateButNotItsCounters)
{
    const int16_t g = 1;
    gUser->zntInARow[g] = 2;
    gUser->gameCount[g] = 5;
    gUser->zntLeveled[g] = 1;
    gUser->numProb[g][0] = 7;
    MarkGame(g, 9);
    gUserIndx = -1;
    SetUserLevel(g, 2);
    EXPECT_EQ(GetUserLevel(g), 2);
    EXPECT_EQ(zntSelectDataSet(g), 2);
    EXPECT_EQ(gUser->zntInARow[g], 0);
    EXPECT_EQ(gUser->gameCount[g], 0);
    EXPECT_EQ(gUser->zntLeveled[g], 0);
    EXPECT_EQ(TestGame(g, 9), 0);
    EXPECT_EQ(gUser->numProb[g][0], 7);
    EXPECT_NE(gUserIndx, -1); // marked
    zntUpdateLevel(g);
    zntUpdateLevel(g);
    EXPECT_EQ(GetUserLevel(g), 3);
}

TEST_F(ZntProgressTest, AnAnswerThatChangesTheLevelMarksItsProblemInTheNewSet)
{
    const int16_t g = 0; // up after two
    EXPECT_EQ(zntEndProblem(g, 1, 4, 0, nullptr), 0);
    EXPECT_EQ(TestGame(g, 4), 1);
    gZNTAutoLeveled = 0;
    EXPECT_EQ(zntEndProblem(g, 1, 6, 0, nullptr), 0);
    EXPECT_EQ(GetUserLevel(g), 1);
    EXPECT_EQ(gZNTAutoLeveled, 1);
    // The old level's set was emptied; the problem is the only bit of the
    // new one.
    EXPECT_EQ(TestGame(g, 4), 0);
    EXPECT_EQ(TestGame(g, 6), 1);
    gUser->completed[g][0] &= uint8_t(~(1u << 6));
    EXPECT_TRUE(doneSetEmpty(g));
    // No problem to mark.
    gZNTAutoLeveled = 0;
    InitPlayerRec();
    zntEndProblem(g, 0, kNoProblem, 0, nullptr);
    EXPECT_TRUE(doneSetEmpty(g));
    EXPECT_EQ(gUser->numProb[g][0], 1);
}

TEST_F(ZntProgressTest, TheKeyMeterWithoutAnAnimationCountsAndSettlesItsKeys)
{
    const int16_t g = 1;
    gUser->keyPos[g] = 7;
    EXPECT_EQ(zntUpdateKeyPos(g, nullptr), -1);
    EXPECT_EQ(gJustGotTicket, 1);
    EXPECT_EQ(gTicketLevel, 0);
    EXPECT_EQ(GetUserKey(g, 0), 1);
    // A full meter stays full, and its key is earned once.
    gJustGotTicket = 0;
    EXPECT_EQ(zntUpdateKeyPos(g, nullptr), -1);
    EXPECT_EQ(gJustGotTicket, 0);
    zntValidateKeyPos(g);
    EXPECT_EQ(GetUserKeyPos(g), 0);
    EXPECT_EQ(GetUserKeyCount(g), 1);

    // A meter left full before its key was earned earns it at the next
    // problem; the last key stays current.
    gUser->keyCount[g] = 3;
    gUser->keyPos[g] = 8;
    zntValidateKeyPos(g);
    EXPECT_EQ(gJustGotTicket, 1);
    EXPECT_EQ(gTicketLevel, 3);
    EXPECT_EQ(GetUserKeyCount(g), 3);
    EXPECT_EQ(GetUserKeyPos(g), 0);
    zntValidateKeyPos(g);
    EXPECT_EQ(GetUserKeyCount(g), 3);

    // Without a record the meter is an empty one.
    DisposeGame();
    EXPECT_EQ(zntUpdateKeyPos(g, nullptr), 1);
    zntValidateKeyPos(g);
    zntCheatKeys('=', g, nullptr);
}

TEST_F(ZntProgressTest, PreAssessedLevelsReplaceTheRecord)
{
    gUser->numProb[0][0] = 12;
    gUser->caps = 1;
    // act1 "3" (letters) and act2 "2" (shapes), as the start-up read gives them.
    gPreLevel[2] = 2;
    gPreLevel[0] = 1;
    gPreLevel[4] = 7; // beyond the levels
    gPreAssessment = 1;
    zntApplyPreAssessment();
    EXPECT_EQ(gPreAssessment, 0);
    EXPECT_EQ(gUser->zntOn, 1);
    const int16_t levels[kGames] = {1, 0, 2, 0, 3};
    for (int g = 0; g < kGames; ++g) {
        EXPECT_EQ(gUser->level[g], levels[g]) << g;
        EXPECT_EQ(gUser->zntLevel[g], levels[g]) << g;
        EXPECT_EQ(gUser->newAct[g], 1) << g;
    }
    EXPECT_EQ(gUser->numProb[0][0], 0);
    EXPECT_EQ(gUser->caps, 0);
    EXPECT_NE(gUserIndx, -1);
}

} // namespace
