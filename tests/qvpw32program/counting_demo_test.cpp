// The counting game on the demo install, headless on the virtual clock,
// read from the event log: the counting walk's level-2 problem with a wrong
// group, the bush and the right group at the second try, then a first-try
// answer at key position 3 that steps the meter to 4 and brings the dance,
// and Esc back to the scene.
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// Speech ids of the number words one to seven.
constexpr int kOne = 23182;
constexpr int kTwo = 23187;
constexpr int kThree = 23186;
constexpr int kFour = 23180;
constexpr int kFive = 23179;
constexpr int kSix = 23184;
constexpr int kSeven = 23183;

TEST(CountingDemoTest, TheWalkCountsOnSendsBackAndDancesAtTheHalfKey)
{
    const std::vector<Line> log = DemoInstall("returning").run(walk("counting"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const long entered = inputs(log, "key Enter").at(1);
    EXPECT_GT(timeOf(log, "background 11000 11000", entered), entered);

    // Door 0 brings its three, door 1 two more, counted on from three.
    const std::vector<long> clicks = inputs(log, "click ");
    ASSERT_GE(clicks.size(), 7u);
    const long judged = inputs(log, "key Enter").at(2);
    EXPECT_EQ(numbers(log, "lips", clicks[1], clicks[2]), (std::vector<int>{kOne, kTwo, kThree}));
    EXPECT_EQ(numbers(log, "lips", clicks[2], judged), (std::vector<int>{kFour, kFive}));

    // Five judged: the too-few script and the spoken help, no meter step.
    const long bush = inputs(log, "key Tab").at(0);
    EXPECT_EQ(numbers(log, "lips", judged, bush), (std::vector<int>{23249, 23251, 16603}));

    // The bush takes door 1's two back at its eleventh step; door 1 and
    // door 3 then count on to seven.
    const std::vector<int> putBack = only(numbers(log, "sound", bush, clicks[3]), 16544, 16545);
    EXPECT_EQ(putBack.size(), 1u);
    EXPECT_EQ(numbers(log, "lips", clicks[3], inputs(log, "capture seven").at(0)),
              (std::vector<int>{kFour, kFive, kSix, kSeven}));

    // Right at the second try: no step of the meter before the cheat keys.
    const long plus = inputs(log, "key +").at(0);
    EXPECT_TRUE(only(numbers(log, "sound", judged, plus), 25001, 25004).empty());
    const long secondAnswer = inputs(log, "key Enter").at(4);
    EXPECT_EQ(only(numbers(log, "sound", plus, secondAnswer), 25001, 25004), (std::vector<int>{25001, 25001, 25002}));

    // Position 4 at the first try: the meter's step, the dance line and the
    // closing line over the dancers, then the next problem.
    const long escape = inputs(log, "key Escape").at(0);
    EXPECT_EQ(only(numbers(log, "sound", secondAnswer, escape), 25001, 25004), std::vector<int>{25002});
    const std::vector<int> dance = numbers(log, "lips", secondAnswer, escape);
    ASSERT_GE(dance.size(), 3u);
    EXPECT_TRUE(dance[0] == 23192 || dance[0] == 23194) << dance[0];
    EXPECT_EQ(dance[1], 30209);

    // Esc: a way back's sound and the scene.
    const std::vector<int> leaving = only(numbers(log, "sound", escape, escape + 1000), 32007, 32009);
    EXPECT_EQ(leaving.size(), 1u);
    EXPECT_GT(timeOf(log, "background 2498 2498", escape), escape);
}

} // namespace
