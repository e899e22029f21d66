// Hide-and-seek on the demo install, headless on the virtual clock, read
// from the event log and the player's record: the menu's music and each
// picture's own, the places stepping on a find and on the back button but
// not on Esc, a place stored above 9 read as 9 and turning to 0, the again
// line after the child's first find only, print and the way out.
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

// Clicks of the walk (the gateway's arrow is 0).
enum {
    kPicture2 = 1,
    kFind2 = 2,
    kPicture3 = 3,
    kFind3 = 4,
    kPicture2Again = 5,
    kBack = 6,
    kPicture2Third = 7,
    kPrint = 8,
    kClicks = 9,
};

int puzzle(const std::string& users, int p)
{
    std::ifstream in(users + "user1GP.DAT", std::ios::binary);
    const std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = 318 + 2 * size_t(p);
    return record.size() >= at + 2 ? record[at] | record[at + 1] << 8 : -1;
}

TEST(HideSeekDemoTest, TheHideAndSeekWalk)
{
    // Picture 3's place stored as 12: it reads as 9.
    const std::string seed = "record 1 print=1 record=1";
    DemoInstall demo("activities", {{"players/activities.txt", seed, seed + " puzzle[3]=12"}});
    const std::vector<Line> log =
        demo.run(walk("hide-seek"), "QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + demo.folder() + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const std::vector<long> tabs = inputs(log, "key Tab");
    const std::vector<long> clicks = inputs(log, "click");
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(tabs.size(), 1u);
    ASSERT_EQ(clicks.size(), size_t(kClicks));
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_GE(timeOf(log, "background 2100 2100", tabs[0]), tabs[0]);

    // The host arrives and welcomes the child on the first visit.
    EXPECT_GT(timeOf(log, "sound 15971", tabs[0]), tabs[0]);
    EXPECT_EQ(numbers(log, "lips", tabs[0], clicks[kPicture2]), (std::vector<int>{22205, 22206, 22207}));

    // The menu's music, picture 2's own, the menu's other piece back on
    // the menu.
    EXPECT_EQ(numbers(log, "music", tabs[0], clicks[kPicture2]).front(), 30609);
    EXPECT_EQ(numbers(log, "music", clicks[kPicture2], clicks[kFind2]).front(), 30606);
    const long menu = timeOf(log, "background 2100 2100", clicks[kFind2]);
    EXPECT_EQ(numbers(log, "music", menu, clicks[kPicture3]).front(), 30602);
    EXPECT_EQ(numbers(log, "music", clicks[kPicture3], clicks[kFind3]).front(), 30605);

    // Picture 2 at place 0, picture 3 at place 9 (the second background).
    EXPECT_GT(timeOf(log, "background 2150 2150", clicks[kPicture2]), clicks[kPicture2]);
    EXPECT_LT(timeOf(log, "background 2150 2150", clicks[kPicture2]), clicks[kFind2]);
    EXPECT_GT(timeOf(log, "background 3110 3110", clicks[kPicture3]), clicks[kPicture3]);
    EXPECT_LT(timeOf(log, "background 3110 3110", clicks[kPicture3]), clicks[kFind3]);

    // Each find: the click sound, a found line, the menu again; the again
    // line only after the first.
    for (int find : {kFind2, kFind3}) {
        const std::vector<int> after = numbers(log, "sound", clicks[find], clicks[find + 1]);
        EXPECT_EQ(int(only(after, 7103, 7107).size()), 1) << find;
        EXPECT_EQ(int(only(after, 22243, 22255).size()), 1) << find;
        EXPECT_GT(timeOf(log, "background 2100 2100", clicks[find]), clicks[find]);
    }
    EXPECT_EQ(numbers(log, "lips", clicks[kFind2], clicks[kPicture3]), std::vector<int>{22202});
    EXPECT_EQ(only(numbers(log, "lips", clicks[kFind3], kEnd), 22202, 22202), std::vector<int>{});

    // The back button returns to the menu; Esc in a picture too.
    EXPECT_GT(timeOf(log, "background 2100 2100", clicks[kBack]), clicks[kBack]);
    EXPECT_LT(timeOf(log, "background 2100 2100", clicks[kBack]), clicks[kPicture2Third]);
    EXPECT_GT(timeOf(log, "background 2100 2100", escapes[0]), escapes[0]);
    EXPECT_LT(timeOf(log, "background 2100 2100", escapes[0]), clicks[kPrint]);

    // Print on the menu: the whole stage.
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>{"print part 0 area 0 0 640 480"});
    EXPECT_GE(timeOf(log, "print part 0 area 0 0 640 480"), clicks[kPrint]);

    // Esc on the menu leaves with one of the five sounds.
    EXPECT_EQ(int(only(numbers(log, "sound", escapes[1], escapes[1] + 500), 32019, 32023).size()), 1);

    // The record: picture 2 found at 0 and left by the back button at 1
    // (Esc at 2 keeps it), picture 3 found at 9; the others untouched.
    EXPECT_EQ(puzzle(demo.users(), 2), 2);
    EXPECT_EQ(puzzle(demo.users(), 3), 0);
    for (int p : {1, 4, 5})
        EXPECT_EQ(puzzle(demo.users(), p), 0) << p;
}

} // namespace
