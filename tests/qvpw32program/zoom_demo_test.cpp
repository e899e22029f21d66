// The zany zoom on the demo install, headless on the virtual clock, read
// from the event log and the captures: the long welcome on the first visit
// only, the click point a little below and right of the mouse, the second
// zoom and the way back, one close-up at two places, the help line after
// every third close-up, space through the spots, and the print.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

std::vector<int> between(const std::vector<int>& all, const std::vector<int>& wanted)
{
    std::vector<int> out;
    for (int n : all)
        if (std::find(wanted.begin(), wanted.end(), n) != wanted.end())
            out.push_back(n);
    return out;
}

TEST(ZoomDemoTest, TheZanyZoomWalk)
{
    DemoInstall demo("activities");
    const std::string captures = demo.folder() + "/captures";
    const std::string printed = demo.folder() + "/printed";
    std::filesystem::create_directories(captures);
    std::filesystem::create_directories(printed);
    const std::vector<Line> log = demo.run(walk("zoom"), "QVHOST_CAPTURE_DIR='" + captures +
                                                             "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + printed + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");

    const std::vector<long> tabs = inputs(log, "key Tab");
    const std::vector<long> clicks = inputs(log, "click");
    const std::vector<long> spaces = inputs(log, "key Space");
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(clicks.size(), 7u);
    ASSERT_EQ(spaces.size(), 18u);
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(timeOf(log, "background 2900 2900", tabs[0]), timeOf(log, "sound 32040", tabs[0]));

    // The narrator: the long welcome on the first visit, the first idle
    // line on the second.
    const std::vector<int> narration = {22304, 22305, 22306, 22307, 22308, 22309, 22310, 22311, 22312};
    EXPECT_EQ(between(numbers(log, "sound", tabs[0], clicks[1]), narration),
              (std::vector<int>{22304, 22305, 22306, 22307, 22309}));
    EXPECT_EQ(between(numbers(log, "sound", tabs[1], kEnd), narration), std::vector<int>{22308});

    // A click at (140, 300) in spot 1: its point (155, 315) lies in spot 4,
    // whose close-up sounds; a click on the close-up zooms in again, and
    // the end of that animation returns to the whole picture.
    const std::vector<int> spot4 = numbers(log, "sound", clicks[1], clicks[2]);
    EXPECT_NE(std::find(spot4.begin(), spot4.end(), 15928), spot4.end());
    EXPECT_EQ(std::find(spot4.begin(), spot4.end(), 15904), spot4.end());
    const std::vector<int> closer = numbers(log, "sound", clicks[2], clicks[3]);
    EXPECT_NE(std::find(closer.begin(), closer.end(), 15926), closer.end());
    const Capture whole(captures, "whole");
    const Capture again(captures, "whole-again");
    // Below the busy picture's little animation, which may show either cel.
    EXPECT_EQ(whole.differences(0, 100, again, 0, 100, 640, 380), 0);
    EXPECT_GT(Capture(captures, "spot-4").differences(109, 89, whole, 109, 89, 320, 240), 0);

    // Spots 8 and 10 show the same close-up, each at its own place (the
    // picture beside and below its animation).
    const Capture spot8(captures, "spot-8");
    const Capture spot10(captures, "spot-10");
    EXPECT_EQ(spot8.differences(309 + 170, 73 + 130, spot10, 58 + 170, 154 + 130, 140, 100), 0);
    EXPECT_GT(spot8.differences(309 + 170, 73 + 130, whole, 309 + 170, 73 + 130, 140, 100), 0);
    EXPECT_GT(spot10.differences(58 + 170, 154 + 130, whole, 58 + 170, 154 + 130, 140, 100), 0);

    // The help line after spot 4's first close-up; again after the third
    // close-up (spot 8), which cleared it.
    const std::vector<int> help = only(numbers(log, "sound", clicks[1], clicks[4]), 22313, 22313);
    EXPECT_EQ(help.size(), 2u);
    EXPECT_EQ(only(numbers(log, "sound", clicks[1], clicks[2]), 22313, 22313).size(), 1u);

    // Space after spot 10's first close-up takes its second; then spots 1
    // to 9 in turn, each first close-up and its second.
    const std::vector<int> firstSounds = {15904, 15921, 15925, 15928, 15905, 15913, 15902, 15924, 15923};
    const std::vector<int> spaced = numbers(log, "sound", spaces[1], clicks[6]);
    EXPECT_EQ(between(spaced, firstSounds), firstSounds);
    EXPECT_EQ(numbers(log, "sound", spaces[0], spaces[1]).back(), 15908);
    // A first close-up that has stopped does not start its sound again.
    const std::vector<int> all = numbers(log, "sound", tabs[0], kEnd);
    EXPECT_EQ(std::count(all.begin(), all.end(), 15904), 1);

    // Print: the whole stage, one document.
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>{"print part 0 area 0 0 640 480"});
    EXPECT_GE(timeOf(log, "print part 0 area 0 0 640 480", clicks[6]), clicks[6]);
    EXPECT_EQ(linesStarting(log, "print document").size(), 1u);

    // Esc: one of the three leaving sounds.
    const std::vector<int> leaving = only(numbers(log, "sound", escapes[0], tabs[1]), 32037, 32039);
    EXPECT_EQ(leaving.size(), 1u);
}

} // namespace
