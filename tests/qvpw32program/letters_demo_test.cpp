// The letters game on the demo install, headless on the virtual clock, read
// from the event log, two captures and the player's record: the letters
// walk's order with a wrong food, its right order, the letter case switched
// in the grown-ups' overlay, an order of three wrong foods, and Esc back to
// the scene.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "host/ui/png_file.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

int count(const std::vector<int>& all, int id)
{
    return int(std::count(all.begin(), all.end(), id));
}

// A capture's pixel as 0xRRGGBB; -1 without it.
int pixel(const std::string& file, int x, int y)
{
    const std::optional<host::PngImage> image = host::readPngFile(file, host::PngKind::Rgb);
    if (!image || x >= image->width || y >= image->height)
        return -1;
    const size_t at = (size_t(y) * size_t(image->width) + size_t(x)) * 3;
    return image->bytes[at] << 16 | image->bytes[at + 1] << 8 | image->bytes[at + 2];
}

// The cook's recital: the food names (17110 + food, 17111 and 17113 the
// closing remarks) said between two times.
std::vector<int> recital(const std::vector<Line>& log, long from, long to)
{
    return only(numbers(log, "lips", from, to), 17110, 17165);
}

TEST(LettersDemoTest, TheWalkFailsALineThenServesARightOrderAndStartsAnotherOnTheCaseSwitch)
{
    DemoInstall demo("returning");
    const std::string captures = demo.folder() + "/captures";
    std::filesystem::create_directories(captures);
    const std::vector<Line> log = demo.run(walk("letters"), "QVHOST_CAPTURE_DIR='" + captures + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_TRUE(linesStarting(log, "letters-line-dropped").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const std::vector<long> enters = inputs(log, "key Enter");
    ASSERT_EQ(enters.size(), 11u);
    const long start = enters[1];
    EXPECT_EQ(numbers(log, "background", start, start + 100), std::vector<int>{32687});
    // A child's first visit: the long introduction.
    EXPECT_EQ(numbers(log, "lips", start, enters[2]).at(0), 16122);

    // The first order: the wrong food fails line 1; the cook names the same
    // letter before and after it (level 1: 12598 + letter); two right lines;
    // the recital names the two and ends with 17111; no step of the meter.
    const std::vector<int> wrong = numbers(log, "sound", enters[2], enters[3]);
    EXPECT_EQ(count(wrong, 8116), 1);
    EXPECT_EQ(count(wrong, 8110), 0);
    const std::vector<int> before = only(numbers(log, "lips", start, enters[2]), 12599, 12625);
    const std::vector<int> after = only(numbers(log, "lips", enters[2], enters[3]), 12599, 12625);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(after, before);
    // The spoken help of level 1 after the first failed line: the lead-in,
    // the food's name, "an" or "a" and the letter's sound at level 0's id.
    const std::vector<int> help = only(numbers(log, "lips", enters[2], enters[3]), 6796, 12153);
    ASSERT_GE(help.size(), 4u);
    EXPECT_EQ(help[0], 11104);
    EXPECT_EQ(help[3], 6796 + 2 * (before[0] - 12598));
    EXPECT_EQ(help[2], 11105);
    const std::vector<int> first = recital(log, enters[4], enters[5]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first.back(), 17111);
    EXPECT_TRUE(only(numbers(log, "sound", start, enters[5]), 25001, 25004).empty());

    // The second order: three right lines, each a new letter, the recital
    // of the three and 17113, one step of the meter.
    std::vector<int> letters;
    for (int k = 5; k < 8; ++k) {
        EXPECT_EQ(count(numbers(log, "sound", enters[k], enters[k] + 1000), 8110), 1) << k;
        const std::vector<int> asked = only(numbers(log, "lips", enters[k - 1], enters[k]), 12599, 12625);
        ASSERT_FALSE(asked.empty());
        letters.push_back(asked.back());
    }
    EXPECT_NE(letters[0], letters[1]);
    EXPECT_NE(letters[1], letters[2]);
    const long overlay = inputs(log, "key Ctrl+P").at(0);
    const std::vector<int> second = recital(log, enters[7], overlay);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second.back(), 17113);
    EXPECT_EQ(only(numbers(log, "sound", enters[7], overlay), 25001, 25004), std::vector<int>{25001});

    // The case switched in the overlay: when it closes a new guest (11000 +
    // 3 guest) orders and the cook asks again.
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(count(numbers(log, "sound", overlay, escapes[0]), 1233), 1);
    const std::vector<int> greeting = only(numbers(log, "sound", escapes[0], escapes[0] + 1000), 11000, 11065);
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0] % 3, 11000 % 3);
    EXPECT_EQ(only(numbers(log, "lips", escapes[0], enters[8]), 16100, 16102).size(), 1u);

    // The first door open in each case: its letter tile from the other
    // picture (fills of colours 113 and 114), over the door's own colour.
    const int lower = pixel(captures + "/open.png", 199, 72);
    const int upper = pixel(captures + "/caps-open.png", 199, 72);
    EXPECT_NE(lower, -1);
    EXPECT_NE(upper, -1);
    EXPECT_NE(lower, upper);
    EXPECT_NE(upper, pixel(captures + "/caps-open.png", 250, 110));

    // Three wrong foods: three failed lines, the recital names no food.
    const std::vector<int> third = numbers(log, "sound", escapes[0], escapes[1]);
    EXPECT_EQ(count(third, 8116), 3);
    EXPECT_EQ(count(third, 8110), 0);
    EXPECT_EQ(recital(log, enters[10], escapes[1]), std::vector<int>{17111});
    EXPECT_TRUE(only(third, 25001, 25004).empty());

    // Esc: one of the ways back, and the scene.
    const std::vector<int> leaving = only(numbers(log, "sound", escapes[1], escapes[1] + 1000), 32027, 32032);
    EXPECT_EQ(leaving.size(), 1u);
    EXPECT_EQ(numbers(log, "background", escapes[1], kEnd).at(0), 8321);

    // The record: three orders at level 1, the second right; the caps
    // option; one pattern done.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(record.numProb[2][1], 3);
    EXPECT_EQ(record.numCorrect[2][1], 1);
    EXPECT_EQ(record.keyPos[2], 1);
    EXPECT_NE(record.caps, 0);
    // Only the right order marked its pattern done.
    int done = 0;
    for (uint8_t byte : record.completed[2])
        for (int bit = 0; bit < 8; ++bit)
            done += (byte >> bit) & 1;
    EXPECT_EQ(done, 1);
}

} // namespace
