// The map's ticket-board titles and the ticket queries on a record in
// memory.
#include "gateway.h"
#include "mapdriver.h"
#include "playerrec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MapTitleTest, TheNameTakesTheOneMarkAndEveryOtherPercentStays)
{
    struct Row {
        const char* text;
        const char* name;
        size_t size;
        const char* expected;
    };
    const Row rows[] = {
        {"%s's tickets", "Anna", 128, "Anna's tickets"},
        {"%n%s%%", "Anna", 128, "%nAnna%%"},
        {"Tickets", "Anna", 128, "Tickets"},
        {"%s and %s", "Anna", 128, "Anna and %s"},
        {"%d%x%p", "Anna", 128, "%d%x%p"},
        {"%s", "%s%n", 128, "%s%n"},
        {"%s's tickets", "Anna", 6, "Anna'"},
        {"%s", nullptr, 128, ""},
        {"", "Anna", 128, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FormatMapTitle(row.text, row.name, row.size), row.expected);
    }
    EXPECT_EQ(FormatMapTitle(nullptr, "Anna", 128), "");
}

class TicketQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
    }
    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        gCurrScene = 0;
    }
    static void earnAll()
    {
        for (int16_t game = 0; game < kGames; ++game)
            for (int16_t t = 0; t < 4; ++t)
                SetUserKey(game, t);
    }
};

TEST_F(TicketQueryTest, TheRideOpensWithAGamesFourTicketsAndTheFinaleWithAllTwenty)
{
    EXPECT_EQ(FinaleAvailable(), 0);
    EXPECT_EQ(RideAvailable(2), 0);
    for (int16_t t = 0; t < 3; ++t)
        SetUserKey(2, t);
    EXPECT_EQ(RideAvailable(2), 0);
    SetUserKey(2, 3);
    EXPECT_EQ(RideAvailable(2), 1);
    EXPECT_EQ(RideAvailable(1), 0);
    EXPECT_EQ(RideAvailable(-1), 0);
    EXPECT_EQ(RideAvailable(5), 0);
    earnAll();
    EXPECT_EQ(FinaleAvailable(), 1);
    // Nineteen are not enough.
    gUser->keyAvail[4][3] = 0;
    EXPECT_EQ(FinaleAvailable(), 0);
}

TEST_F(TicketQueryTest, TheCurrentScenesGameCountsItsTicketsAndLevelsWrapByFour)
{
    // Scene 0 plays game 1; scene 2 plays game 0.
    SetUserKey(1, 0);
    SetUserKey(1, 2);
    SetUserKey(0, 3);
    gCurrScene = 0;
    EXPECT_EQ(TicketsCompleted(), 2);
    EXPECT_EQ(LevelCompleted(0), 1);
    EXPECT_EQ(LevelCompleted(1), 0);
    EXPECT_EQ(LevelCompleted(6), 1);
    EXPECT_EQ(LevelCompleted(4), 1);
    gCurrScene = 2;
    EXPECT_EQ(TicketsCompleted(), 1);
    EXPECT_EQ(LevelCompleted(7), 1);
    // A scene outside the map's five answers 0.
    gCurrScene = 9;
    EXPECT_EQ(TicketsCompleted(), 0);
}

} // namespace
