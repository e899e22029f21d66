// The main map on the demo install, headless on the virtual clock, read
// from the event log and the captures: the hosts' greetings, the idle
// action, the jamboree, the scenes entered by key and left again, the door,
// the scenes entered by a click on their pictures, the ticket board, and the
// finale hidden or leading to the closing sequence.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

// The number after prefix in what ("lips 10016" -> 10016); -1 otherwise.
int numberAfter(const std::string& what, const std::string& prefix)
{
    if (what.rfind(prefix, 0) != 0)
        return -1;
    try {
        return std::stoi(what.substr(prefix.size()));
    } catch (...) {
        return -1;
    }
}

// The lines' numbers after prefix between two times (from inclusive).
std::vector<int> numbersBetween(const std::vector<Line>& log, const std::string& prefix, long from, long to)
{
    std::vector<int> out;
    for (const Line& line : log) {
        const int n = numberAfter(line.what, prefix);
        if (n >= 0 && line.time >= from && line.time < to)
            out.push_back(n);
    }
    return out;
}

long inputTime(const std::vector<Line>& log, const std::string& step)
{
    for (const Line& line : log)
        if (line.what.rfind("input ", 0) == 0 && line.what.find(step) != std::string::npos)
            return line.time;
    return -1;
}

constexpr long kEnd = 1L << 40;
constexpr long kDissolveMs = 16 * 33;

TEST(MapDemoTest, TheMapWalk)
{
    DemoInstall demo("returning");
    const std::string captures = demo.folder() + "/captures";
    std::filesystem::create_directories(captures);
    const std::vector<Line> log = demo.run(walk("map"), "QVHOST_CAPTURE_DIR='" + captures + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");

    // Entered fresh: Bramblewick's line of QVIntrList (one of the three
    // drawn), then Jov's answer of the same index.
    const long map = timeOf(log, "background 10000 10000");
    ASSERT_GE(map, 0);
    const std::vector<int> greeting = numbersBetween(log, "lips ", map, inputTime(log, "capture greeted"));
    ASSERT_EQ(greeting.size(), 2u);
    EXPECT_GE(greeting[0], 10015);
    EXPECT_LE(greeting[0], 10017);
    EXPECT_EQ(greeting[1], greeting[0] + 4);
    EXPECT_GE(timeOf(log, "music 30620"), map);

    // 30 s after the talk, one hint or twitch; the timer starts again.
    const long answer = timeOf(log, "lips " + std::to_string(greeting[1]));
    const long board = inputTime(log, "click 190 50");
    std::vector<int> idle = numbersBetween(log, "sound 160", answer, board);
    for (int hint : numbersBetween(log, "lips ", answer + 1, board))
        if (hint >= 10057 && hint <= 10076)
            idle.push_back(hint);
    ASSERT_EQ(idle.size(), 1u);
    long idleTime = -1;
    for (const Line& line : log)
        if (line.time > answer && line.time < board &&
            (line.what.rfind("sound 160", 0) == 0 || line.what.rfind("lips 100", 0) == 0))
            idleTime = line.time;
    EXPECT_GE(idleTime - answer, 30000);
    EXPECT_LT(idleTime - answer, 36000);

    // The radio: the jamboree's background and its four tracks. The track
    // index goes on from dance to dance: the first dance (index 1) plays
    // track 0, then 2 and 3, and ends; the second (index 0 again) plays
    // track 0, then 1, until a key ends it. Each way the screen dissolves
    // (16 steps of 33 ms) before what follows it: the tracks, the music.
    std::vector<long> radios;
    for (const Line& line : log)
        if (line.what.rfind("input", 0) == 0 && line.what.find("click 185 440") != std::string::npos)
            radios.push_back(line.time);
    ASSERT_EQ(radios.size(), 2u);
    const long space = inputTime(log, "key Space");
    struct Dance {
        long from, to;
        std::vector<int> tracks;
        std::vector<int> backgrounds;
    };
    const Dance dances[] = {{radios[0], radios[1], {30991, 30993, 30994}, {30299, 10000}},
                            {radios[1], space, {30991, 30992}, {30299}}};
    for (const Dance& dance : dances) {
        EXPECT_EQ(numbersBetween(log, "background ", dance.from, dance.to), dance.backgrounds);
        EXPECT_EQ(numbersBetween(log, "lips ", dance.from, dance.to), (std::vector<int>{30991, 30992, 30993, 30994}));
        std::vector<int> tracks = numbersBetween(log, "sound ", dance.from, dance.to);
        tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [](int s) { return s < 30991 || s > 30994; }),
                     tracks.end());
        EXPECT_EQ(tracks, dance.tracks);
        EXPECT_GE(timeOf(log, "lips 30991", dance.from) - timeOf(log, "background 30299 0", dance.from), kDissolveMs);
    }
    const long ended = timeOf(log, "background 10000 0", radios[0]);
    EXPECT_EQ(numbersBetween(log, "background ", space, inputTime(log, "key Up")), std::vector<int>{10000});
    for (long end : {ended, space})
        EXPECT_GE(timeOf(log, "music 30620", end) - timeOf(log, "background 10000 0", end), kDissolveMs);
    // The jamboree shows the dancer at Jov's place on its own background:
    // the map's objects are gone (a scene picture's place is bare).
    const Capture jamboree(captures, "jamboree");
    const Capture greeted(captures, "greeted");
    EXPECT_EQ(jamboree.at(320, 60), jamboree.at(100, 120));
    EXPECT_NE(jamboree.at(226, 300), jamboree.at(100, 120));
    EXPECT_NE(greeted.at(320, 60), greeted.at(100, 120));

    // Each key walks to its scene's gateway with one transition sound; back
    // on the map Bramblewick never greets with the line of the scene just
    // left.
    struct Row {
        const char* key;
        int scene;
    };
    const Row rows[] = {{"key Up", 1}, {"key Left", 0}, {"key Right", 3}, {"key Down", 2}, {"key Enter\n", 4}};
    const int ownGreeting[] = {10023, 10027, 10024, 10025, 10026};
    const int sceneBackground[] = {2498, 8321, 21882, 18055, 20505};
    const int gatewayBackground[] = {1164, 31837, 16834, 23703, 10126};
    std::vector<long> keys;
    for (const Line& line : log)
        if (line.what.rfind("input after", 0) == 0 &&
            (line.what.find("key Up") != std::string::npos || line.what.find("key Left") != std::string::npos ||
             line.what.find("key Right") != std::string::npos || line.what.find("key Down") != std::string::npos ||
             (line.what.find("key Enter") != std::string::npos)))
            keys.push_back(line.time);
    ASSERT_EQ(keys.size(), 5u);
    const long door = inputTime(log, "click 50 425");
    for (size_t k = 0; k < keys.size(); ++k) {
        SCOPED_TRACE(rows[k].key);
        const long next = k + 1 < keys.size() ? keys[k + 1] : door;
        std::vector<int> sounds;
        for (int s : numbersBetween(log, "sound ", keys[k], next))
            if (s >= 2821 && s <= 2828)
                sounds.push_back(s);
        EXPECT_EQ(sounds.size(), 1u);
        // The gateway, its right arrow into the scene, left by its own
        // arrow back to the gateway, and the map again.
        const std::vector<int> back = numbersBetween(log, "background ", keys[k], next);
        const int gateway = gatewayBackground[rows[k].scene];
        EXPECT_EQ(back, (std::vector<int>{gateway, sceneBackground[rows[k].scene], gateway, 10000}));
        const long mapAgain = std::max(keys[k], timeOf(log, "background 10000 10000", keys[k]));
        const std::vector<int> talk = numbersBetween(log, "lips ", mapAgain, next);
        ASSERT_FALSE(talk.empty());
        EXPECT_NE(talk[0], ownGreeting[rows[k].scene]);
        EXPECT_GE(talk[0], 10023);
        EXPECT_LE(talk[0], 10027);
    }

    // Up: Jov's walk out (6 pixels left of his place, his body hidden),
    // then the transition picture, at once covered by the gateway.
    const Capture walkOut(captures, "walk-out");
    const Capture gateway(captures, "gateway");
    const long bare = greeted.at(100, 120);
    EXPECT_EQ(greeted.at(196, 300), bare);
    EXPECT_NE(walkOut.at(196, 300), bare);
    EXPECT_EQ(walkOut.at(257, 300), bare);
    EXPECT_NE(greeted.at(257, 300), bare);
    EXPECT_GT(gateway.differences(greeted, {}), 20000);

    // Jov walked in from scene 4, below the stage: nothing of his walk is
    // left in the picture (it was drawn into the clean background).
    const Capture beforeDoor(captures, "map");
    EXPECT_EQ(beforeDoor.at(470, 40), bare);

    // The door asks; "n" stays on the map as it was (the hosts' heads
    // aside: they blink), the window close asks again.
    const long no = inputTime(log, "key n");
    EXPECT_EQ(numbersBetween(log, "sound ", door, no), std::vector<int>{21135});
    EXPECT_TRUE(numbersBetween(log, "background ", door, kEnd).empty());
    EXPECT_EQ(beforeDoor.differences(Capture(captures, "no"), {{200, 240, 260, 290}, {380, 240, 440, 290}}), 0);
}

// Greetings that last 40 s: no hint or twitch while they run; the idle
// action comes 30 s after the talk.
TEST(MapDemoTest, NoIdleActionWhileATalkRuns)
{
    DemoInstall demo("returning", {{"QVPW32/map.list",
                                    "WAVE 10015 speech \"Hello there! Welcome back to the map.\"\n"
                                    "WAVE 10016 speech \"Look who is here! Ready to play?\"\n"
                                    "WAVE 10017 speech \"Hi! Where shall we go today?\"\n",
                                    "WAVE 10015-10017 tone role=speech ms=40000\n"}});
    const std::vector<Line> log = demo.run("at 130 key Enter\nat 90000 close\nafter 1500 key y\n");
    const long map = timeOf(log, "background 10000 10000");
    const std::vector<int> talk = numbersBetween(log, "lips ", map, kEnd);
    ASSERT_GE(talk.size(), 2u);
    const long greeting = timeOf(log, "lips " + std::to_string(talk[0]));
    const long answer = timeOf(log, "lips " + std::to_string(talk[1]));
    EXPECT_GE(answer - greeting, 40000);
    std::vector<long> idle;
    for (const Line& line : log) {
        const int twitch = numberAfter(line.what, "sound ");
        const int hint = numberAfter(line.what, "lips ");
        if ((twitch >= 1600 && twitch <= 1603) || (hint >= 10057 && hint <= 10076))
            idle.push_back(line.time);
    }
    ASSERT_FALSE(idle.empty());
    EXPECT_GE(idle.front() - answer, 30000);
}

TEST(MapDemoTest, AClickOnEachScenesPictureEntersThatScene)
{
    // The scenes' hot spots lie over their pictures: a click on one walks
    // to its scene's gateway.
    DemoInstall demo("returning");
    const struct {
        const char* click;
        const char* gateway;
    } rows[] = {{"click 70 230", "background 1164 1164"},   {"click 320 60", "background 31837 31837"},
                {"click 320 430", "background 16834 16834"}, {"click 570 230", "background 23703 23703"},
                {"click 550 60", "background 10126 10126"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.click);
        const std::vector<Line> log =
            demo.run(std::string("at 130 key Enter\nat 12000 ") + row.click + "\nafter 2000 close\nafter 1500 key y\n");
        const long clicked = inputTime(log, row.click);
        ASSERT_GT(clicked, 0);
        EXPECT_GT(timeOf(log, row.gateway, clicked), clicked);
        EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    }
}

TEST(MapDemoTest, TheBoardShowsNineteenTicketsTheFinaleHiddenAndTwentyOpenTheClosing)
{
    {
        SCOPED_TRACE("finale: 19 tickets");
        DemoInstall demo("finale");
        const std::string captures = demo.folder() + "/captures";
        std::filesystem::create_directories(captures);
        const std::vector<Line> log = demo.run("at 130 key Enter\nat 12000 click 320 325\n"
                                               "after 1500 capture map\nafter 100 click 190 50\n"
                                               "after 1000 capture board\nafter 500 click 10 10\n"
                                               "after 500 capture closed\n"
                                               "after 1000 close\nafter 1500 key y\n",
                                               "QVHOST_CAPTURE_DIR='" + captures + "'");
        EXPECT_EQ(timeOf(log, "background 31000 31000"), -1);
        EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");

        // The board: each ticket at sequence position 2 when earned, else 1;
        // the tickets' pictures differ only in their number and that
        // position's mark, at the bottom. Only the last ticket (game 4's
        // fourth, 12874) is not earned.
        const Capture map(captures, "map");
        const Capture board(captures, "board");
        const Capture closed(captures, "closed");
        constexpr int kLeft[] = {120, 230, 340, 450};
        constexpr int kTop[] = {170, 225, 280, 335, 390};
        int earned = 0;
        for (int top : kTop) {
            for (int left : kLeft) {
                const bool same = board.sameArea(left + 2, top + 27, board, kLeft[0] + 2, kTop[0] + 27, 56, 11);
                earned += same;
                EXPECT_EQ(same, !(left == 450 && top == 390)) << left << " " << top;
            }
        }
        EXPECT_EQ(earned, 19);
        // The titles over the map, and all gone again with the next click.
        EXPECT_GT(map.differences(board, {{0, 165, 640, 480}}), 0);
        EXPECT_EQ(map.differences(closed, {{200, 240, 260, 290}, {380, 240, 440, 290}, {150, 20, 230, 80}}), 0);
    }
    SCOPED_TRACE("alltickets");
    DemoInstall demo("alltickets");
    const std::string prints = demo.folder() + "/print";
    std::filesystem::create_directories(prints);
    const std::vector<Line> log = demo.run(walk("finale"), "QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + prints + "'");
    const long finale = inputTime(log, "click 320 325");
    const std::vector<int> screens = numbersBetween(log, "background ", finale, kEnd);
    ASSERT_GE(screens.size(), 5u);
    EXPECT_EQ(std::vector<int>(screens.begin(), screens.begin() + 5),
              (std::vector<int>{31000, 31400, 32000, 13999, 10000}));
    EXPECT_EQ(linesStarting(log, "print document").size(), 1u);
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>{"print part 0 area 0 0 640 480"});
    EXPECT_TRUE(linesStarting(log, "resource-missing").empty());
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
}

} // namespace
