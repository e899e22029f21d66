// The costume activity on the demo install, headless on the virtual clock
// at 60 frames a second, read from the event log and the captures: the
// first visit's welcome, a long press dropped at its release, a quick click
// that carries the item to the next click, the children's lines about each
// other's clothes, a whole-body item completing a costume with its line
// cut short, its sound and light, a print of each child, the lights and the
// music on the next visit, drops beside everything and on the display,
// a recording, the leaving sounds.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// Clicks of the walk (the gateway's arrow is 0); each Left is followed by
// a click beside the children.
enum {
    kQuickClick = 1,
    kDropOnMax = 2,
    kFirstDrawer = 3,
    kFirstBeside = 5,
    kLefts = 85,
    kPrintAnna = kFirstBeside + kLefts,
    kPrintMax,
    kPickUp,
    kBeside,
    kPickUpAgain,
    kOnDisplay,
    kRecord,
    kEndRecording,
    kPlayback,
    kEndPlayback,
    kClicks,
};

// Anna's costume lines and (step, sound) of costumes 1-11.
const int annaLines[12] = {0, 22101, 22187, 22188, 22189, 22191, 22192, 22195, 22193, 22146, 22196, 22165};
const int annaSounds[12] = {0, 15959, 15957, 15962, 15958, 15963, 15964, 15953, 15955, 15966, 15954, 15965};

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
    const std::string settings =
        "QVHOST_CAPTURE_DIR='" + captures + "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + printed + "'";
    const std::vector<Line> log = demo.run(walk("costume"), settings);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const std::vector<long> tabs = inputs(log, "key Tab");
    const std::vector<long> clicks = inputs(log, "click");
    const std::vector<long> lefts = inputs(log, "key Left");
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(clicks.size(), size_t(kClicks));
    ASSERT_EQ(lefts.size(), size_t(kLefts));
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_GE(timeOf(log, "background 2500 2500", tabs[0]), tabs[0]);

    // The first visit's welcome: Anna, Max, Anna and the three drawers.
    const std::vector<int> welcome = numbers(log, "lips", tabs[0], clicks[kQuickClick]);
    EXPECT_EQ(welcome, (std::vector<int>{22126, 22022, 22118, 22119, 22120, 22121, 22122}));

    // A long press carries the item onto Anna and drops it only at the
    // release: her side (but for the carried picture and her face) is the
    // same while the button is held, and changed after; the display offers
    // the next item.
    const Capture start(captures, "start");
    const Capture held(captures, "held");
    const Capture dropped(captures, "dropped");
    const std::vector<std::array<int, 4>> notAnnasSide = {
        {0, 0, 59, 480}, {177, 0, 640, 480}, {85, 278, 155, 322}, {96, 212, 146, 252}};
    EXPECT_EQ(held.differences(start, notAnnasSide), 0);
    EXPECT_GT(dropped.differences(start, notAnnasSide), 0);
    EXPECT_GT(held.differences(265, 347, start, 265, 347, 70, 44), 0);
    EXPECT_GT(dropped.differences(265, 347, held, 265, 347, 70, 44), 0);

    // A quick click picks the next item up; it follows the mouse until the
    // next click drops it on Max, who puts it on; Anna says nothing.
    const Capture carried(captures, "carried");
    const Capture onMax(captures, "on-max");
    EXPECT_GT(carried.differences(415, 308, dropped, 415, 308, 70, 44), 0);
    long maxChanged = 0;
    for (int y : {271, 339, 373})
        maxChanged += onMax.differences(451, y, start, 451, y, 90, 34);
    EXPECT_GT(maxChanged, 0);
    const std::vector<int> afterMax = numbers(log, "lips", clicks[kDropOnMax], clicks[kFirstDrawer]);
    EXPECT_EQ(count(afterMax, 22130, 22138) + count(afterMax, 22170, 22181), 0);

    // The drawers click; then every offered item put on Anna by Left: her
    // lines about Max's clothes, never his about hers.
    EXPECT_EQ(count(numbers(log, "sound", clicks[kFirstDrawer], clicks[kFirstBeside] - 1000), 7103, 7107), 2);
    const std::vector<int> onAnna = numbers(log, "lips", lefts[0], clicks[kPrintAnna]);
    EXPECT_GE(count(onAnna, 22170, 22181), 1);
    EXPECT_EQ(count(onAnna, 22061, 22071), 0);

    // Among them her whole-body robot suit completes costume 11. The first
    // costume completed: its line, cut short by the next click (the state
    // waits for the line: the costume's sound follows the click at once),
    // its sound, her light.
    EXPECT_GE(timeOf(log, "lips 22165", lefts[0]), lefts[0]);
    long line = -1;
    int costume = 0;
    for (const Line& l : log)
        for (int v = 1; v <= 11 && line < 0; ++v)
            if (l.time >= lefts[0] && l.what == "lips " + std::to_string(annaLines[v])) {
                line = l.time;
                costume = v;
            }
    ASSERT_GT(costume, 0);
    const long cut = *std::upper_bound(clicks.begin(), clicks.end(), line);
    EXPECT_LT(cut - line, 1500);
    const long sound = timeOf(log, "sound " + std::to_string(annaSounds[costume]), line);
    EXPECT_GE(sound, cut);
    EXPECT_LT(sound, cut + 500);
    EXPECT_GT(timeOf(log, "sound 2202", sound), sound);
    const Capture costumes(captures, "costume");
    EXPECT_GT(costumes.differences(190, 8, start, 190, 8, 264, 18), 0);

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

    // Recorded (silence from the headless microphone) and played back.
    EXPECT_GT(std::filesystem::file_size(demo.users() + "GP.WAV"), 44u + 1000u);

    // The next visit: the other music, a later welcome, the lights off, the
    // playback offered.
    const std::vector<int> music1 = numbers(log, "music", tabs[0], escapes[0]);
    const std::vector<int> music2 = numbers(log, "music", tabs[1], escapes[1]);
    ASSERT_FALSE(music1.empty());
    ASSERT_FALSE(music2.empty());
    EXPECT_EQ(music1[0], 30608);
    EXPECT_EQ(music2[0], 30607);
    EXPECT_EQ(numbers(log, "lips", tabs[1], escapes[1]).front(), 22126);
    const Capture second(captures, "second");
    EXPECT_EQ(second.differences(190, 8, start, 190, 8, 264, 18), 0);
    // The recording on disk is offered for playback: not the disabled
    // button of the first visit's start.
    EXPECT_GT(second.differences(92, 10, start, 92, 10, 70, 40), 0);

    // Esc: one of the eight leaving sounds each time.
    for (long esc : escapes)
        EXPECT_EQ(count(numbers(log, "sound", esc, esc + 500), 32010, 32017), 1);
}

} // namespace
