// The canoe game on the demo install, headless on the virtual clock, read
// from the event log and the player's record: the canoe walk's first board
// with a mismatch and a memory lapse, the meter brought to 4, a second
// board without a miss, the third of the harder kind, and Esc back to the
// scene.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

// The names of pictures said between two times.
std::vector<int> names(const std::vector<Line>& log, long from, long to)
{
    return only(numbers(log, "sound", from, to), 25201, 25392);
}

TEST(CanoeDemoTest, TheWalkFinishesTwoBoardsAndReachesTheHarderKind)
{
    DemoInstall demo("returning");
    const std::vector<Line> log = demo.run(walk("canoe"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const long entered = timeOf(log, "background 26000 26000");
    ASSERT_GT(entered, 0);

    // The first board: the meter's first step ends it. The mismatch and
    // the lapse named their canoes; the lapse (after two pairs) brought
    // the help about other animals, said once.
    const long first = timeOf(log, "sound 25001", entered);
    ASSERT_GT(first, entered);
    const std::vector<int> board1 = names(log, entered, first);
    EXPECT_EQ(board1.size(), 14u);
    const long lapse = inputs(log, "capture lapse").at(0);
    EXPECT_EQ(only(numbers(log, "sound", entered, first), 25476, 25497), std::vector<int>{25480});
    EXPECT_GE(timeOf(log, "sound 25480"), lapse - 2500);

    // The second board, after the meter's three steps by '+': no miss,
    // each picture named twice, five pictures.
    const std::vector<long> plus = inputs(log, "key +");
    ASSERT_EQ(plus.size(), 3u);
    EXPECT_EQ(numbers(log, "sound", plus[0], plus[2] + 500), (std::vector<int>{25001, 25002, 25002}));
    const long second = timeOf(log, "sound 25003", plus[2]);
    ASSERT_GT(second, plus[2]);
    std::map<int, int> board2;
    for (int n : names(log, plus[2], second))
        ++board2[n];
    EXPECT_EQ(board2.size(), 5u);
    for (const auto& [name, times] : board2)
        EXPECT_EQ(times, 2) << name;

    // The third board is of numbers; Esc leaves with a leaving sound to
    // the scene.
    const long esc = inputs(log, "key Escape").at(0);
    const std::vector<int> board3 = names(log, second, esc);
    ASSERT_FALSE(board3.empty());
    for (int n : board3) {
        EXPECT_GE(n, 25313);
        EXPECT_LE(n, 25323);
    }
    const std::vector<int> leaving = numbers(log, "sound", esc, esc + 1000);
    ASSERT_FALSE(leaving.empty());
    EXPECT_TRUE(leaving.front() == 25494 || leaving.front() == 25495) << leaving.front();
    EXPECT_EQ(numbers(log, "background", esc, kEnd).front(), 20505);

    // The record: the two boards counted right at level 1, the meter at 5.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.numProb[4][1], 7);
    EXPECT_EQ(record.numCorrect[4][1], 7);
    EXPECT_EQ(record.keyPos[4], 5);
    EXPECT_EQ(record.level[4], 1);
}

} // namespace
