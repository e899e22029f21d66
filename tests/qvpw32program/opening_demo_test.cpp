// The preschool program's first screens on the demo install, headless on the
// virtual clock, read from the event log: the opening slide show and the
// sign-in, the introduction to the map for a new child with its timed
// sounds, a returning child going straight to the map, the pre-assessment's
// levels replacing the record, and keys and clicks during the opening.
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// The variables file's values by name.
std::map<std::string, std::string> variables(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(tools::readFileBytes(path, bytes)) << path;
    std::map<std::string, std::string> out;
    for (size_t at = 4; at + 68 <= bytes.size(); at += 68) {
        const char* record = reinterpret_cast<const char*>(bytes.data() + at);
        out.emplace(std::string(record, strnlen(record, 32)), std::string(record + 32, strnlen(record + 32, 32)));
    }
    return out;
}

constexpr int kFrameMs = 124;

TEST(OpeningDemoTest, ANewChildSeesTheOpeningThenTheWholeIntroductionThenTheMap)
{
    DemoInstall demo("empty");
    const std::vector<Line> log = demo.run(walk("new-child"));
    const long opening = timeOf(log, "background 30300 30300");
    const long music = timeOf(log, "music 3901");
    const long intro = timeOf(log, "background 10400 10400");
    const long map = timeOf(log, "background 10000 10000");
    ASSERT_GE(opening, 0);
    EXPECT_LT(opening, music);
    // Four slides, one a frame, the last ending the show.
    EXPECT_GE(intro - music, 4 * kFrameMs);
    EXPECT_LT(intro - music, 6 * kFrameMs);
    EXPECT_LT(music, intro);
    std::vector<std::string> expected;
    for (int id = 10002; id <= 10014; ++id)
        expected.push_back("sound " + std::to_string(id));
    EXPECT_EQ(linesStarting(log, "sound 100"), expected);
    // 10014 starts 473 frames after 10002.
    const long first = timeOf(log, "sound 10002");
    const long last = timeOf(log, "sound 10014");
    EXPECT_GE(last - first, 473 * kFrameMs);
    EXPECT_LE(last - first, 473 * (kFrameMs + 2));
    EXPECT_LT(intro, first);
    EXPECT_LT(last, map);
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
}

TEST(OpeningDemoTest, PreAssessmentResultsReplaceTheRecordAndPlayTheIntroduction)
{
    DemoInstall demo("preassessed");
    const std::vector<Line> log = demo.run(walk("preassessed"));
    EXPECT_GE(timeOf(log, "background 10400 10400"), 0);
    EXPECT_GE(timeOf(log, "sound 10014"), 0);
    EXPECT_GE(timeOf(log, "background 10000 10000"), 0);
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(demo.users() + "user1GP.DAT", bytes));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    // act1 to act5 are 2, 3, 1, 4, 2 for games 2, 0, 1, 3, 4; the levels
    // the seed's record had (1, 2, 1, 2, 1) are gone.
    const int16_t levels[] = {2, 0, 1, 3, 1};
    for (int game = 0; game < 5; ++game) {
        SCOPED_TRACE(game);
        EXPECT_EQ(record.level[game], levels[game]);
        EXPECT_EQ(record.zntLevel[game], levels[game]);
    }
    EXPECT_EQ(record.zntOn, 1);

    const auto globals = variables(demo.users() + "GLOBALS.DAT");
    EXPECT_EQ(globals.at("preAssessment"), "empty");
    EXPECT_EQ(globals.at("act1"), "2");
    EXPECT_EQ(globals.at("act4"), "4");
}

TEST(OpeningDemoTest, AReturningChildGoesToTheMapAndTheOpeningsKeysAndClicks)
{
    DemoInstall demo("returning");
    struct Row {
        const char* what;
        const char* input;
        int frames;   // frames between the show's first and the map, 0: as without input
    };
    const Row rows[] = {
        {"no input", "", 0},
        {"Enter before the first frame only stops the sound", "at 50 key Enter\n", 0},
        {"Enter loads the player at once", "at 130 key Enter\n", 1},
        {"Space too", "at 130 key Space\n", 1},
        {"a click ends the show, the player loaded on the next frame", "at 130 click 320 240\n", 2},
    };
    long plain = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<Line> log = demo.run(std::string(row.input) + "at 3000 close\nafter 1000 key y\n");
        const long music = timeOf(log, "music 3901");
        const long map = timeOf(log, "background 10000 10000");
        ASSERT_GE(music, 0);
        ASSERT_GE(map, 0);
        EXPECT_EQ(timeOf(log, "background 10400 10400"), -1);
        if (row.frames == 0) {
            if (plain == 0)
                plain = map - music;
            EXPECT_EQ(map - music, plain);
        } else {
            EXPECT_GE(map - music, (row.frames) * kFrameMs - 10);
            EXPECT_LT(map - music, (row.frames + 1) * kFrameMs);
        }
    }
    EXPECT_GE(plain, 4 * kFrameMs);
}

} // namespace
