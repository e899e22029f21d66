// The scenes on the demo install, headless on the virtual clock, read from
// the event log: the poem once per run, the hint cycle, the music parts,
// each scene's game and activity with their transitions, the arrows, the
// Space key's walk through the clickable objects and a key earned in a
// game's placeholder.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

// The scenes' music parts, without the gateways' music.
std::vector<int> sceneMusic(const std::vector<int>& all)
{
    std::vector<int> out;
    for (int n : all)
        if (n < 30621 || n > 30625)
            out.push_back(n);
    return out;
}

class SceneDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { walk_ = new std::vector<Line>(DemoInstall("returning").run(walk("scenes"))); }
    static void TearDownTestSuite()
    {
        delete walk_;
        walk_ = nullptr;
    }
    static std::vector<Line>* walk_;
};

std::vector<Line>* SceneDemoTest::walk_ = nullptr;

TEST_F(SceneDemoTest, TheWalkVisitsEverySceneAndPlaceholder)
{
    const std::vector<Line>& log = *walk_;
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");

    // Scene 1 first: the poem, the first music part; the switch stops it
    // and starts the next (base + 2 after base + 1); a click on nothing
    // stops it; 40 s later the first hint, the scene's sign.
    const long up = inputs(log, "key Up").at(0);
    const std::vector<long> switches = inputs(log, "click 525 270");
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(only(numbers(log, "sound", up, switches[0]), 21000, 21003), (std::vector<int>{21000, 21001, 21002, 21003}));
    EXPECT_EQ(sceneMusic(numbers(log, "music", up, switches[0])), std::vector<int>{30301});
    EXPECT_TRUE(sceneMusic(numbers(log, "music", switches[0], switches[1])).empty());
    const long nothing = inputs(log, "click 5 470").at(0);
    EXPECT_EQ(sceneMusic(numbers(log, "music", switches[1], nothing)), std::vector<int>{30302});
    const long hintCapture = inputs(log, "capture hint").at(0);
    const std::vector<int> hint = numbers(log, "sound", nothing, hintCapture);
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0], 21138);
    EXPECT_GE(timeOf(log, "sound 21138"), nothing + 40000);
    // Said once in the run: the poem does not come back on the returns.
    EXPECT_EQ(only(numbers(log, "sound", switches[1], kEnd), 21000, 21003), std::vector<int>{});

    // Another arrow: the arrow's sound, the flips of the walk, the scene
    // built again; the own arrow leads to the map.
    const long other = inputs(log, "click 50 440").at(0);
    const long own = inputs(log, "click 590 440").at(0);
    EXPECT_EQ(only(numbers(log, "sound", other, own), 2200, 2206), (std::vector<int>{2200, 2203, 2206, 2204}));
    EXPECT_EQ(numbers(log, "background", other, own), std::vector<int>{8321});
    EXPECT_EQ(numbers(log, "background", own, own + 10000), (std::vector<int>{31837, 10000}));

    // Each scene through its gateway: its game by Enter or the hot spot with
    // id 0, with its transition sound (none for the matching game), Esc back;
    // Tab the free activity; the own arrow (904 in scene 2) to the gateway and
    // on to the map.
    struct Row {
        const char* key;
        int gateway;
        int scene;
        int game;
        int gameSound;
        int free;
        int freeSound;
    };
    const Row rows[] = {{"key Up", 31837, 8321, 32687, 21070, 2900, 32040},
                        {"key Left", 1164, 2498, 11000, 21060, 2100, 32024},
                        {"key Right", 23703, 18055, 24408, 21069, 2500, 32018},
                        {"key Down", 16834, 21882, 25000, 21057, 2300, 32041},
                        {"key Enter", 10126, 20505, 26000, 0, 28000, 0}};
    std::vector<long> entries;
    for (const Row& row : rows) {
        const std::vector<long> at = inputs(log, row.key);
        entries.push_back(at.back());
    }
    const std::vector<long> leaves = inputs(log, "click 590 440");
    ASSERT_EQ(leaves.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(rows[k].key);
        const Row& row = rows[k];
        const long to = leaves[k] + 10000;
        const std::vector<int> screens = numbers(log, "background", entries[k], to);
        if (k == 0) {
            // The walk out rebuilt the scene once more.
            EXPECT_EQ(screens, (std::vector<int>{row.gateway, row.scene, row.game, row.scene, row.free, row.scene,
                                                 row.scene, row.gateway, 10000}));
        } else {
            EXPECT_EQ(screens, (std::vector<int>{row.gateway, row.scene, row.game, row.scene, row.free, row.scene,
                                                 row.gateway, 10000}));
        }
        const std::vector<int> sounds = numbers(log, "sound", entries[k], to);
        for (int transition : {21057, 21060, 21069, 21070, 32018, 32024, 32040, 32041}) {
            const bool expected = transition == row.gameSound || transition == row.freeSound;
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), transition), expected ? 1 : 0) << transition;
        }
    }
}

TEST(SceneHintTest, FortySecondsGiveTheNextHintAndAfterEightThePoemComesBack)
{
    DemoInstall demo("returning");
    const std::vector<Line> log =
        demo.run("at 130 key Enter\nafter 10000 key Up\nafter 30000 click 600 450\nafter 420000 click 590 440\n"
                 "after 12000 key Up\nafter 15000 click 600 450\nafter 20000 close\nafter 1500 key y\n");
    ASSERT_FALSE(log.empty());
    const long up = inputs(log, "key Up").at(0);
    const long left = inputs(log, "click 590 440").at(0);
    const long again = inputs(log, "key Up").at(1);
    const std::vector<int> talk = only(numbers(log, "sound", up, left), 21000, 21200);
    const std::vector<int> expected = {21000, 21001, 21002, 21003,        // the poem
                                       21138, 21041, 21044, 21045, 21021, // hints 1 to 5
                                       21039, 21040, 21045,               // hints 6 and 7
                                       21000, 21001, 21002, 21003};       // the eighth: the poem again
    ASSERT_GE(talk.size(), expected.size());
    EXPECT_EQ(std::vector<int>(talk.begin(), talk.begin() + long(expected.size())), expected);
    // Hints come 40 s apart (after the talk before them).
    const long first = timeOf(log, "sound 21138", up);
    const long second = timeOf(log, "sound 21041", first);
    EXPECT_GE(second - first, 40000);
    EXPECT_LT(second - first, 46000);
    // The second visit of the run: no poem, and the stopped music stays off.
    EXPECT_TRUE(only(numbers(log, "sound", again, kEnd), 21000, 21003).empty());
    EXPECT_TRUE(only(numbers(log, "music", again + 1000, kEnd), 30301, 30304).size() <= 1u);
}

TEST(SceneKeysTest, SpaceStepsThroughTheClickableObjects)
{
    // Scene 1's clickable objects in the record's order: 610, 620 (sound
    // 2201), the music picture, the pointer, the free activity 2096; the
    // skill game's picture (background + 1) comes first in the record and
    // is skipped, as are the hot spots and the arrows.
    DemoInstall demo("returning");
    const std::vector<Line> log = demo.run("at 130 key Enter\nafter 10000 key Up\nafter 30000 click 600 450\n"
                                           "after 17000 key Space\n"
                                           "after 1000 key Space\nafter 1000 key Space\nafter 1000 key Space\n"
                                           "after 1000 key Space\nafter 2000 close\nafter 1500 key y\n");
    const std::vector<long> spaces = inputs(log, "key Space");
    ASSERT_EQ(spaces.size(), 5u);
    EXPECT_EQ(numbers(log, "background", spaces[0], spaces[4]), std::vector<int>{});
    EXPECT_EQ(only(numbers(log, "sound", spaces[0], spaces[2]), 2201, 2201), std::vector<int>{2201});
    EXPECT_GE(timeOf(log, "sound 2201"), spaces[1]);
    EXPECT_EQ(numbers(log, "background", spaces[4], kEnd), std::vector<int>{2900});
}

TEST(SceneKeysTest, AKeyEarnedInTheLettersGameReturnsToTheSceneAndJovPinsItAtTheGateway)
{
    // The letters walk's two orders with the game's key meter at 7: the
    // first has a wrong food and does not step the meter, the second
    // fills it. The cook's key reward for level 1, then the game leaves
    // with one of 32027-32032 to the scene, where Jov holds the ticket; at
    // the gateway he says the ticket lines and pins it, and leaving clears
    // the ticket: the map greets as after a return without one.
    DemoInstall demo("returning", {{"players/returning.txt", "record 1 level=1,2,1,2,1",
                                    "record 1 level=1,2,1,2,1 keyPos[2]=7"}});
    std::string timeline = walk("letters");
    timeline = timeline.substr(0, timeline.find("after 60000 capture order-done"));
    timeline += "after 40000 click 590 440\nafter 30000 key Left\nafter 12000 close\nafter 1500 key y\n";
    const std::vector<Line> log = demo.run(timeline);
    const std::vector<long> serves = inputs(log, "key Enter");
    ASSERT_EQ(serves.size(), 8u);
    const long own = inputs(log, "click 590 440").at(0);
    const long left = inputs(log, "key Left").at(0);
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());

    // Only the second order steps the meter: to 8 (the key).
    EXPECT_TRUE(only(numbers(log, "sound", 0, serves[5]), 25001, 25004).empty());
    const std::vector<int> sounds = numbers(log, "sound", serves[5], own);
    EXPECT_EQ(only(sounds, 25001, 25004), std::vector<int>{25004});
    // Level 1's reward: its own step sounds among the cook's.
    for (int reward : {8161, 8174, 8186, 8181})
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), reward), 1) << reward;
    EXPECT_LT(timeOf(log, "sound 25004", serves[5]), timeOf(log, "sound 8161", serves[5]));
    EXPECT_EQ(only(sounds, 32027, 32032).size(), 1u);
    EXPECT_EQ(numbers(log, "background", serves[7], own), std::vector<int>{8321});

    // The record: two orders at level 1, one right; the first key earned.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.numProb[2][1], 2);
    EXPECT_EQ(record.numCorrect[2][1], 1);
    EXPECT_EQ(record.keyPos[2], 8);
    EXPECT_EQ(record.keyAvail[2][0], 1);
    EXPECT_EQ(record.keyAvail[2][1], 0);

    // The first ticket's lines, Kez's reply, the pinning, the second.
    const std::vector<int> gateway = numbers(log, "lips", own, left);
    ASSERT_GE(gateway.size(), 4u);
    EXPECT_EQ(gateway[0], 10707);
    EXPECT_GE(gateway[1], 10710);
    EXPECT_LE(gateway[1], 10714);
    EXPECT_EQ(gateway[2], -gateway[1]);
    EXPECT_EQ(gateway[3], 10708);
    const long pinned = timeOf(log, "sound 1610", own);
    EXPECT_GT(pinned, timeOf(log, "lips 10708", own));
    EXPECT_LT(pinned, left);
    const std::vector<int> greeting = numbers(log, "lips", left, kEnd);
    ASSERT_FALSE(greeting.empty());
    EXPECT_GE(greeting[0], 10023);
    EXPECT_LE(greeting[0], 10027);
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
}

} // namespace
