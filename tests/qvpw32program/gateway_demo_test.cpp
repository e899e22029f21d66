// The gateways and the ride on the demo install, headless on the virtual
// clock, read from the event log and the player's record: a new player's
// welcome, the return without a ticket, the fourth ticket's ride and the
// twentieth's finale.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;


TEST(GateWayDemoTest, ANewPlayerIsWelcomedOnceAndWithoutATicketJovSendsTheChildBackToTheMap)
{
    // Scene 1 (sound number 0, the letters game 2): a click during the
    // welcome is ignored; the right arrow leads into the scene, its own arrow
    // back to the gateway.
    DemoInstall demo("returning");
    const std::vector<Line> log =
        demo.run("at 130 key Enter\nafter 10000 key Up\nafter 8000 click 600 450\nafter 25000 click 600 450\n"
                 "after 3000 click 590 440\nafter 20000 key Up\nafter 14000 close\nafter 1500 key y\n");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    const long up = inputs(log, "key Up").at(0);
    const std::vector<long> arrows = inputs(log, "click 600 450");
    ASSERT_EQ(arrows.size(), 2u);
    const long own = inputs(log, "click 590 440").at(0);
    const long again = inputs(log, "key Up").at(1);

    EXPECT_EQ(numbers(log, "background", up, arrows[0]), std::vector<int>{31837});
    EXPECT_EQ(numbers(log, "lips", up, arrows[1]),
              (std::vector<int>{10511, 10512, -10512, 10513, 10514, -10514, 10515}));
    // The click during the welcome stayed: the scene follows the second.
    EXPECT_EQ(numbers(log, "background", arrows[0], own), std::vector<int>{8321});
    EXPECT_GE(timeOf(log, "background 8321 8321"), arrows[1]);

    // Back without a ticket: one line of Jov's, then the map by itself.
    const std::vector<int> back = numbers(log, "lips", own, again);
    ASSERT_FALSE(back.empty());
    EXPECT_GE(back[0], 10730);
    EXPECT_LE(back[0], 10732);
    EXPECT_EQ(numbers(log, "background", own, again), (std::vector<int>{31837, 10000}));
    EXPECT_GT(timeOf(log, "background 10000 10000", own), timeOf(log, "lips " + std::to_string(back[0])));

    // The second visit: no welcome, a greeting of the intro lists.
    const std::vector<int> greeting = only(numbers(log, "lips", again, kEnd), 10511, 10555);
    EXPECT_TRUE(greeting.empty());
    const std::vector<int> talk = numbers(log, "lips", again, kEnd);
    ASSERT_FALSE(talk.empty());
    EXPECT_GE(talk[0], 10600);
    EXPECT_LE(talk[0], 10693);

    // The game's first-visit flag is cleared in the record.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.newAct[2], 0);
    EXPECT_EQ(record.newAct[0], 1);
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
}

TEST(GateWayDemoTest, TheFourthTicketOpensTheRideAndTheGatewayIsQuietAfterIt)
{
    DemoInstall demo("ride");
    const std::vector<Line> log = demo.run(walk("ride"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    const long own = inputs(log, "click 590 440").at(0);
    const long left = inputs(log, "key Left").at(0);
    const long ride = timeOf(log, "background 13810 13810", own);
    ASSERT_GT(ride, own);
    // The ride lines (scene 4, sound number 4), Kez's two sounds with her
    // body's tracks, the pinning between them and Jov's second line, Kez's
    // run with the matching game's sound.
    EXPECT_EQ(numbers(log, "lips", own, ride), (std::vector<int>{10744, 10745, -10745, 10844, -10844, 10747}));
    // Each sound of Kez's line is heard, the second too.
    EXPECT_GT(timeOf(log, "sound 10844", own), timeOf(log, "sound 10745", own));
    const long pinned = timeOf(log, "sound 1610", own);
    EXPECT_GT(pinned, timeOf(log, "lips 10844", own));
    EXPECT_LT(pinned, timeOf(log, "lips 10747", own));
    const long run = timeOf(log, "sound 1594", own);
    EXPECT_GT(run, timeOf(log, "lips 10747", own));
    EXPECT_LT(run, ride);
    // The ride: its first picture and its sound, then the gateway, where
    // nobody talks; Left leads to the map.
    EXPECT_EQ(timeOf(log, "sound 30715", own), ride);
    const long back = timeOf(log, "background 10126 10126", ride);
    EXPECT_GE(back - ride, 2000);
    EXPECT_TRUE(numbers(log, "lips", back, left).empty());
    EXPECT_EQ(numbers(log, "background", back + 1, kEnd), std::vector<int>{10000});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.keyAvail[4][3], 1);
}

TEST(GateWayDemoTest, TheTwentiethTicketLeadsToTheFinaleAndTheCertificateBackToAQuietGateway)
{
    DemoInstall demo("finale");
    const std::vector<Line> log = demo.run(walk("gateway"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    const long plus = inputs(log, "key +").at(0);
    const long closing = timeOf(log, "background 31000 31000", plus);
    ASSERT_GT(closing, plus);
    // Straight from the game to the gateway: the ride lines, the pinning,
    // Kez's run; then the finale instead of the ride.
    EXPECT_EQ(numbers(log, "background", plus, closing), std::vector<int>{10126});
    EXPECT_EQ(numbers(log, "lips", plus, closing), (std::vector<int>{10744, 10745, -10745, 10844, -10844, 10747}));
    EXPECT_GT(timeOf(log, "sound 1594", plus), timeOf(log, "sound 1610", plus));
    EXPECT_EQ(numbers(log, "background", closing, kEnd), (std::vector<int>{31000, 31400, 32000, 13999, 10126}));
    const long gateway = timeOf(log, "background 10126 10126", closing);
    EXPECT_TRUE(numbers(log, "lips", gateway, kEnd).empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
}

} // namespace
