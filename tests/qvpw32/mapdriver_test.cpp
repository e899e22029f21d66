// The map's ticket-board titles, its hosts' greetings and the ticket
// queries on a record in memory.
#include "gateway.h"
#include "mapdriver.h"
#include "opening.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

class MapGreetingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gCameToMenuFrom = 0;
        gJustGotTicket = 0;
        gCurrScene = 0;
    }
    // Many draws of the greeting; each checked by check.
    template <typename Check>
    static void draws(Check check)
    {
        ResetDispatcher();
        for (int n = 0; n < 60; ++n)
            check(ChooseMapGreeting());
    }
};

TEST_F(MapGreetingTest, FreshReturningAndTicketGreetingsWithTheirAnswers)
{
    gCameToMenuFrom = 0;
    std::set<int16_t> fresh;
    draws([&](const MapGreeting& g) {
        ASSERT_EQ(g.bramblewick.size(), 1u);
        fresh.insert(g.bramblewick[0]);
        EXPECT_EQ(g.jov, std::vector<int16_t>{int16_t(g.bramblewick[0] + 4)});
    });
    EXPECT_EQ(fresh, (std::set<int16_t>{10015, 10016, 10017}));

    // Back without a ticket: never the greeting of the scene just left.
    const int16_t own[kMapScenes] = {10023, 10027, 10024, 10025, 10026};
    const int16_t answer[kMapScenes] = {10028, 10032, 10029, 10030, 10031};
    gCameToMenuFrom = 1;
    for (int16_t scene = 0; scene < kMapScenes; ++scene) {
        SCOPED_TRACE(scene);
        gCurrScene = scene;
        std::set<int16_t> said;
        draws([&](const MapGreeting& g) {
            ASSERT_EQ(g.bramblewick.size(), 1u);
            ASSERT_EQ(g.jov.size(), 1u);
            said.insert(g.bramblewick[0]);
            const auto k = std::find(std::begin(own), std::end(own), g.bramblewick[0]) - std::begin(own);
            ASSERT_LT(k, kMapScenes);
            EXPECT_EQ(g.jov[0], answer[k]);
        });
        EXPECT_EQ(said.count(own[scene]), 0u);
        EXPECT_EQ(said.size(), 4u);
    }

    // With a ticket: one of the three, naming the scene left.
    gJustGotTicket = 1;
    for (int16_t scene = 0; scene < kMapScenes; ++scene) {
        SCOPED_TRACE(scene);
        gCurrScene = scene;
        CombineSouds();
        draws([&](const MapGreeting& g) {
            ASSERT_EQ(g.bramblewick.size(), 2u);
            EXPECT_GE(g.bramblewick[0], 10033);
            EXPECT_LE(g.bramblewick[0], 10035);
            EXPECT_EQ(g.bramblewick[1], 10036 + sndSceneNum[scene]);
            EXPECT_EQ(g.jov, std::vector<int16_t>{int16_t(g.bramblewick[0] - 10033 + 10041)});
        });
    }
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
