// The costume activity on the demo install, headless on the virtual clock
// at 60 frames a second, read from the event log and the captures: the
// first visit's welcome, a long press dropped at its release, a quick click
// that carries the item to the next click, the children's lines about each
// other's clothes, a whole-body item completing a costume with its line
// cut short, its sound and light, a print of each child, the lights and the
// music on the next visit, drops beside everything and on the display,
// the leaving sounds.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// Clicks of the walk (the gateway's arrow is 0).
enum {
    kQuickClick = 1,
    kDropOnMax = 2,
    kFirstDrawer = 3,
    kCutLine = 22,
    kPrintAnna = 23,
    kPrintMax = 24,
    kPickUp = 25,
    kBeside = 26,
    kPickUpAgain = 27,
    kOnDisplay = 28,
    kClicks = 29,
};

int count(const std::vector<int>& all, int from, int to)
{
    return int(only(all, from, to).size());
}

TEST(CostumeDemoTest, TheCostumeWalk)
{
    DemoInstall demo("activities");
    const std::string captures = demo.folder() + "/captures";
    const std::string printed = demo.folder() + "/printed";
    std::filesystem::create_directories(captures);
    std::filesystem::create_directories(printed);
    const std::vector<Line> log = demo.run(walk("costume"), "QVHOST_CAPTURE_DIR='" + captures +
                                                                "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + printed + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const std::vector<long> tabs = inputs(log, "key Tab");
    const std::vector<long> clicks = inputs(log, "click");
    const std::vector<long> lefts = inputs(log, "key Left");
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(clicks.size(), size_t(kClicks));
    ASSERT_EQ(lefts.size(), 2u);
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_GE(timeOf(log, "background 2500 2500", tabs[0]), tabs[0]);

    // The first visit's welcome: Anna, Max, Anna and the three drawers.
    const std::vector<int> welcome = numbers(log, "lips", tabs[0], clicks[kQuickClick]);
    EXPECT_EQ(welcome,
              (std::vector<int>{22126, 22022, 22118, 22119, 22120, 22121, 22122}));

    // A long press carries the item onto Anna and drops it only at the
    // release: her bottom layer (below the carried picture) is the same
    // while the button is held, and changed after; the display offers the
    // next item.
    const Capture start(captures, "start");
    const Capture held(captures, "held");
    const Capture dropped(captures, "dropped");
    EXPECT_EQ(held.differences(65, 325, start, 65, 325, 110, 35), 0);
    EXPECT_GT(dropped.differences(65, 325, start, 65, 325, 110, 35), 0);
    EXPECT_GT(held.differences(265, 347, start, 265, 347, 70, 44), 0);
    EXPECT_GT(dropped.differences(265, 347, held, 265, 347, 70, 44), 0);

    // A quick click picks the next item up; it follows the mouse until the
    // next click drops it on Max, who says it is Anna's.
    const Capture carried(captures, "carried");
    EXPECT_GT(carried.differences(415, 308, dropped, 415, 308, 70, 44), 0);
    EXPECT_EQ(count(numbers(log, "lips", clicks[kQuickClick], clicks[kDropOnMax]), 22000, 22300), 0);
    const std::vector<int> onMax = numbers(log, "lips", clicks[kDropOnMax], clicks[kFirstDrawer]);
    EXPECT_EQ(count(onMax, 22061, 22071), 1);

    // Max's shirt from the middle drawer put on Anna by Left: her line
    // about his clothes, never his about hers.
    const std::vector<int> onAnna = numbers(log, "lips", lefts[0], clicks[kFirstDrawer + 1]);
    EXPECT_EQ(count(onAnna, 22170, 22181), 1);
    EXPECT_EQ(count(onAnna, 22061, 22071), 0);
    // A click sound for each drawer and for the Left between them.
    EXPECT_EQ(count(numbers(log, "sound", clicks[kFirstDrawer], clicks[kCutLine - 1]), 7103, 7107),
              kCutLine - 1 - kFirstDrawer + 1);

    // The robot suit on Anna fills her layers and completes costume 11:
    // her line (cut short by the click), the costume's sound at its step
    // and light 11 with its sound.
    const long line = timeOf(log, "lips 22165", lefts[1]);
    EXPECT_GT(line, lefts[1]);
    EXPECT_LT(line, clicks[kCutLine]);
    const long sound = timeOf(log, "sound 15965", lefts[1]);
    EXPECT_GT(sound, clicks[kCutLine]);
    EXPECT_LT(sound, clicks[kCutLine] + 1000);
    EXPECT_GT(timeOf(log, "sound 2202", sound), sound);
    EXPECT_LT(timeOf(log, "sound 2202", sound), clicks[kPrintAnna]);
    const Capture costume(captures, "costume");
    EXPECT_GT(costume.differences(432, 8, start, 432, 8, 18, 18), 0);

    // One print per child, each with its side and one document, and the
    // screen drawn again after each.
    const std::vector<std::string> parts = linesStarting(log, "print part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].rfind("print part 2 area", 0), 0u) << parts[0];
    EXPECT_EQ(parts[1].rfind("print part 3 area", 0), 0u) << parts[1];
    EXPECT_EQ(linesStarting(log, "print document").size(), 2u);
    for (int k : {kPrintAnna, kPrintMax}) {
        const long print = timeOf(log, parts[k - kPrintAnna], clicks[k]);
        EXPECT_GE(print, clicks[k]);
        EXPECT_EQ(timeOf(log, "background 2500 2500", clicks[k]), print);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(printed), std::filesystem::directory_iterator{}),
              2);

    // Dropped beside the children and the display, the item goes back to
    // the display; dropped on the display, the next one is offered.
    const Capture beforeBeside(captures, "printed");
    EXPECT_EQ(Capture(captures, "beside").differences(213, 248, beforeBeside, 213, 248, 175, 153), 0);
    EXPECT_GT(Capture(captures, "next").differences(265, 347, beforeBeside, 265, 347, 70, 44), 0);
    EXPECT_EQ(linesStarting(log, "print part").size(), 2u);

    // The next visit: the other music, a later welcome, the lights off.
    const std::vector<int> music1 = numbers(log, "music", tabs[0], escapes[0]);
    const std::vector<int> music2 = numbers(log, "music", tabs[1], escapes[1]);
    ASSERT_FALSE(music1.empty());
    ASSERT_FALSE(music2.empty());
    EXPECT_EQ(music1[0], 30608);
    EXPECT_EQ(music2[0], 30607);
    EXPECT_EQ(numbers(log, "lips", tabs[1], escapes[1]).front(), 22126);
    EXPECT_EQ(Capture(captures, "second").differences(432, 8, start, 432, 8, 18, 18), 0);

    // Esc: one of the eight leaving sounds each time.
    for (long esc : escapes)
        EXPECT_EQ(count(numbers(log, "sound", esc, esc + 500), 32010, 32017), 1);
}

} // namespace
