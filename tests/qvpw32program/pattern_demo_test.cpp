// The pattern game on the demo install, headless on the virtual clock, read
// from the event log and the player's record: the pattern walk's wrong and
// right parades up to the twentieth key and the finale, and the grown-ups'
// overlay changing the game's level.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

int count(const std::vector<int>& all, int from, int to)
{
    return int(std::count_if(all.begin(), all.end(), [&](int n) { return n >= from && n <= to; }));
}

TEST(PatternDemoTest, TheWalkJudgesAWrongAndTwoRightParadesUpToTheTwentiethKey)
{
    DemoInstall demo("parade");
    const std::vector<Line> log = demo.run(walk("pattern"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const long entered = timeOf(log, "background 24408 24408");
    ASSERT_GT(entered, 0);

    const std::vector<long> enters = inputs(log, "key Enter");
    ASSERT_EQ(enters.size(), 5u);
    const long wrong = enters[2];
    const long again = enters[3];
    const long next = enters[4];
    ASSERT_GT(wrong, entered);

    // The wrong parade: whistle, salutes, the wrong speech, the carrying
    // away's sound and the smart help naming the attribute.
    const std::vector<int> first = numbers(log, "sound", wrong, again);
    EXPECT_EQ(count(first, 9200, 9200), 1);
    EXPECT_EQ(count(first, 9210, 9210), 1);
    EXPECT_EQ(count(first, 18247, 18253), 1);
    EXPECT_EQ(count(first, 19201, 19202), 1);
    EXPECT_EQ(count(first, 25001, 25004), 0);

    // The same problem right: praised, the march, no meter step.
    const std::vector<int> second = numbers(log, "sound", again, next);
    EXPECT_EQ(count(second, 18227, 18236), 1);
    EXPECT_EQ(count(second, 9210, 9210), 0);
    EXPECT_EQ(count(second, 25001, 25004), 0);
    EXPECT_EQ(count(numbers(log, "music", again, next), 19100, 19116), 1);

    // The next one right at the first try: the meter's last step, the march
    // forward with the crowd's cheer, then the gateway and the finale.
    const long gateway = timeOf(log, "background 23703 23703", next);
    ASSERT_GT(gateway, next);
    const std::vector<int> third = numbers(log, "sound", next, gateway);
    EXPECT_EQ(count(third, 18227, 18236), 1);
    EXPECT_EQ(count(third, 25004, 25004), 1);
    EXPECT_EQ(count(third, 16570, 16572), 1);
    const std::vector<int> march = numbers(log, "music", next, gateway);
    ASSERT_EQ(march.size(), 1u);
    EXPECT_TRUE(march[0] == 19112 || march[0] == 19105 || (march[0] >= 19106 && march[0] <= 19108)) << march[0];
    EXPECT_EQ(count(numbers(log, "sound", gateway - 1, gateway + 1), 32025, 32026), 1);
    EXPECT_GT(timeOf(log, "sound 1610", gateway), gateway);
    EXPECT_GT(timeOf(log, "background 31000 31000", gateway), gateway);

    // The record: two problems at level 0, one right at the first try, each
    // attempted once; the pattern game's fourth key.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.numProb[3][0], 2);
    EXPECT_EQ(record.numCorrect[3][0], 1);
    EXPECT_EQ(record.zntAttempted[3][0], 2);
    EXPECT_EQ(record.gameCount[3], 1);
    EXPECT_EQ(record.keyAvail[3][3], 1);
    EXPECT_EQ(record.keyPos[3], 8);
    EXPECT_EQ(record.level[3], 0);
}

TEST(PatternDemoTest, TheOverlaySetsLevelThreeAndTheNextProblemIsOfIt)
{
    // Ctrl+P during the introduction; the levels page's top mark of the
    // patterns row; Esc: a level-3 problem starts with its introduction.
    // Ctrl+L names the level; Esc goes back to the scene.
    DemoInstall demo("parade");
    const std::vector<Line> log =
        demo.run("at 130 key Enter\nafter 10000 key Right\nafter 30000 click 600 450\nafter 8000 key Enter\n"
                 "after 5000 key Ctrl+P\nafter 1500 click 440 120\nafter 1500 click 425 255\n"
                 "after 1500 key Escape\nafter 15000 key Ctrl+L\nafter 1000 key Escape\nafter 3000 close\n"
                 "after 1500 key y\n");
    ASSERT_FALSE(log.empty());
    const long closed = inputs(log, "key Escape").at(0);
    const long debug = inputs(log, "key Ctrl+L").at(0);
    const long left = inputs(log, "key Escape").at(1);
    // A level-3 introduction without the welcome: the second (list 12),
    // as the introductions' count goes on from the first problem's.
    const std::vector<int> talk = numbers(log, "sound", closed, debug);
    ASSERT_FALSE(talk.empty());
    EXPECT_EQ(talk[0], 18202);
    EXPECT_EQ(count(talk, 18238, 18245), 0);
    const std::vector<std::string> boxes = linesStarting(log, "message-box \"V.A.R.D.O.\" \"Current Level - 3\"");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_GT(timeOf(log, "background 18055 18055", left), left);
    EXPECT_EQ(count(numbers(log, "sound", left, left + 200), 32025, 32026), 1);
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
}

} // namespace
