// The scenes' table of games and activities, and the ticket Jov holds.
#include "activities.h"
#include "dispatch.h"
#include "gateway.h"
#include "mapdriver.h"
#include "scene.h"
#include "zntprogress.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneActivityTest, EachSceneStartsItsGameAndItsActivityWithTheirTransitions)
{
    struct Row {
        int16_t scene;
        QMXPROC game;
        int16_t gameTransition;
        int16_t gameSound;
        QMXPROC free;
        int16_t freeTransition;
        int16_t freeSound;
    };
    const Row rows[] = {
        {0, CountingClubDriver, 20, 21060, WhereQVDriver, 26, 32024},
        {1, ABCDinerDriver, 21, 21070, ZanyZoomDriver, 27, 32040},
        {2, ShipShapeDriver, 22, 21057, BodiesDriver, 29, 32041},
        {3, PatternParadeDriver, 23, 21069, CostumeDriver, 28, 32018},
        {4, CanoeMatchDriver, 24, 0, PaintDriver, 25, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        gCurrScene = row.scene;
        gMainNewProc = nullptr;
        setupActivity(-1);
        EXPECT_EQ(gMainNewProc, row.game);
        EXPECT_EQ(gTransitionFlag, row.gameTransition);
        EXPECT_EQ(gTransitionSound, row.gameSound);
        setupActivity(row.scene);
        EXPECT_EQ(gMainNewProc, row.free);
        EXPECT_EQ(gTransitionFlag, row.freeTransition);
        EXPECT_EQ(gTransitionSound, row.freeSound);
    }
    // Any other number: the costume activity.
    for (int16_t other : {int16_t(5), int16_t(-2), int16_t(99)}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(SceneActivity(other).start, CostumeDriver);
        EXPECT_EQ(SceneActivity(other).transition, 28);
    }
    gMainNewProc = nullptr;
    gTransitionFlag = 0;
    gTransitionSound = 0;
}

TEST(SceneActivityTest, JovHoldsTheTicketOnlyFromTheGatewayWithAKeyJustEarned)
{
    struct Row {
        const char* what;
        int16_t toGWfrom;
        int16_t justGot;
        int16_t level;
        int held;          // the ticket held, -1 none
        int16_t justAfter; // gJustGotTicket afterwards
    };
    const Row rows[] = {
        {"a key from the game", 1, 1, 2, 2, 1},
        {"the fourth key", 1, 1, 3, 3, 1},
        {"no key", 1, 0, 2, -1, 0},
        {"from the map", 0, 1, 1, -1, 0},
        {"from the closing", 2, 1, 1, -1, 0},
        {"a key number out of range", 1, 1, 4, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int16_t& held : gJovHasTicket)
            held = 1;
        gToGWfrom = row.toGWfrom;
        gJustGotTicket = row.justGot;
        gTicketLevel = row.level;
        UpdateTickets();
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(gJovHasTicket[t], t == row.held ? 1 : 0) << t;
        EXPECT_EQ(gJustGotTicket, row.justAfter);
    }
    gToGWfrom = 0;
    gJustGotTicket = 0;
    gTicketLevel = 0;
}

} // namespace
