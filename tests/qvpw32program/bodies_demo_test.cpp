// The bodies activity on the demo install, headless on the virtual clock,
// read from the event log, the captures and the install's files: the first
// visit's welcome, the ask line, a click during it, a mixed figure and its
// comment, the asked figure built and its reward, printed during the reward,
// the reward position in the record, a recording from a file microphone and
// its playback, print, and the playback offered again on the return; then
// the same walk with the record's reward position, printing off and too
// little room to record.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

constexpr long kEnd = 1L << 40;

// Clicks of the walk (the gateway's arrow is 0).
enum {
    kDuringAsk = 1,
    kFirstSelection = 2,
    kSixthSelection = 7,
    kLastSelection = 25,
    kRewardPrint = 26,
    kRecord = 27,
    kPlayback = 29,
    kRecordAgain = 31,
    kPrint = 33,
    kClicks = 34,
};

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int puzzle0(const std::string& users)
{
    const std::vector<uint8_t> record = fileBytes(users + "user1GP.DAT");
    return record.size() >= 320 ? record[318] | record[319] << 8 : -1;
}

// A 22050 Hz 8-bit mono WAVE whose samples count up.
std::vector<uint8_t> rampWave(const std::string& path)
{
    std::vector<uint8_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 7 % 251);
    auto le = [](std::ofstream& o, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            o.put(char(v >> (8 * i) & 0xFF));
    };
    std::ofstream o(path, std::ios::binary);
    o << "RIFF";
    le(o, uint32_t(36 + samples.size()), 4);
    o << "WAVEfmt ";
    le(o, 16, 4);
    le(o, 1, 2);
    le(o, 1, 2);
    le(o, 22050, 4);
    le(o, 22050, 4);
    le(o, 1, 2);
    le(o, 8, 2);
    o << "data";
    le(o, uint32_t(samples.size()), 4);
    o.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
    return samples;
}

int count(const std::vector<int>& all, int from, int to)
{
    return int(only(all, from, to).size());
}

TEST(BodiesDemoTest, TheBodiesWalk)
{
    DemoInstall demo("activities");
    const std::string captures = demo.folder() + "/captures";
    const std::string printed = demo.folder() + "/printed";
    std::filesystem::create_directories(captures);
    std::filesystem::create_directories(printed);
    const std::vector<uint8_t> ramp = rampWave(demo.folder() + "/voice.wav");
    const std::string settings = "QVHOST_CAPTURE_DIR='" + captures + "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" +
                                 printed + "' QVHOST_DISK_FREE=1003520 QVHOST_AUDIO_IN='file:" + demo.folder() +
                                 "/voice.wav'";
    const std::vector<Line> log = demo.run(walk("bodies"), settings);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit").back(), "exit 0");
    const std::vector<long> tabs = inputs(log, "key Tab");
    const std::vector<long> clicks = inputs(log, "click");
    const std::vector<long> escapes = inputs(log, "key Escape");
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(clicks.size(), size_t(kClicks));
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_GE(timeOf(log, "background 2300 2300", tabs[0]), tabs[0]);

    // The first visit's welcome, then the ask line of one character and
    // the sound that sends the asked figure away.
    const std::vector<int> spoken = numbers(log, "lips", tabs[0], clicks[kDuringAsk]);
    ASSERT_GE(spoken.size(), 5u);
    EXPECT_EQ(std::vector<int>(spoken.begin(), spoken.begin() + 4), (std::vector<int>{20021, 20022, 15984, 20008}));
    const std::vector<int> asks = only(spoken, 20029, 20036);
    ASSERT_EQ(asks.size(), 1u);
    const std::vector<int> askLines = {20034, 20030, 20031, 20029, 20036, 20035, 20033, 20032};
    const int asked = int(std::find(askLines.begin(), askLines.end(), asks[0]) - askLines.begin()) + 1;

    // A click during the ask line cuts it short and selects nothing.
    const std::vector<int> afterCut = numbers(log, "sound", clicks[kDuringAsk], clicks[kFirstSelection]);
    EXPECT_EQ(count(afterCut, 7103, 7107), 0);
    EXPECT_EQ(count(afterCut, 20098, 20098), 0);
    EXPECT_EQ(count(afterCut, 15987, 15987), 0);

    // Each selection clicks; the mixed figure of the first six is
    // commented 2 s after the last of them, and not again within the next
    // six, a pause included.
    const std::vector<int> building = numbers(log, "sound", clicks[kFirstSelection], clicks[kLastSelection]);
    EXPECT_EQ(count(building, 7103, 7107), kLastSelection - kFirstSelection);
    const std::vector<int> comments = only(numbers(log, "sound", tabs[0], kEnd), 20051, 20055);
    ASSERT_EQ(comments.size(), 1u);
    const long commented = timeOf(log, "sound " + std::to_string(comments[0]), clicks[kSixthSelection]);
    EXPECT_GE(commented - clicks[kSixthSelection], 2000);
    EXPECT_LT(commented - clicks[kSixthSelection], 3000);
    EXPECT_EQ(count(building, 20098, 20098), 0);

    // The last selection completes the asked character: its completed
    // line, then the first reward of the order (reward 5) with its sounds
    // once each; then another character is asked for.
    const long done = timeOf(log, "sound 20098", clicks[kLastSelection]);
    EXPECT_GE(done, clicks[kLastSelection]);
    EXPECT_LT(done, clicks[kLastSelection] + 200);
    const std::vector<int> completedLines = {20040, 20037, 20043, 20044, 20042, 20041, 20039, 20038};
    const std::vector<int> after = numbers(log, "lips", done, clicks[kRecord]);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], completedLines[asked - 1]);
    const long reward = timeOf(log, "background 2340 0", done);
    EXPECT_GT(reward, done);
    const std::vector<int> rewardSounds = numbers(log, "sound", reward, clicks[kRecord]);
    for (int id : {20088, 15993, 15990})
        EXPECT_EQ(count(rewardSounds, id, id), 1) << id;
    const std::vector<int> nextAsk = only(numbers(log, "lips", reward, clicks[kRecord]), 20029, 20036);
    ASSERT_EQ(nextAsk.size(), 1u);
    EXPECT_NE(nextAsk[0], asks[0]);
    EXPECT_EQ(puzzle0(demo.users()), 1);

    // Recorded from the file microphone, twice (the second replaces the
    // first), and played back.
    const std::vector<uint8_t> recorded = fileBytes(demo.users() + "GP.WAV");
    ASSERT_GT(recorded.size(), 44u + 1000u);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.begin() + 1000, recorded.begin() + 44));
    EXPECT_LT(recorded.size(), 44u + 22050u * 3);

    // Print: the whole stage, during the reward (its picture) and after it,
    // a document each.
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>(2, "print part 0 area 0 0 640 480"));
    const long rewardPrint = timeOf(log, "print part 0 area 0 0 640 480", clicks[kRewardPrint]);
    EXPECT_GT(rewardPrint, reward);
    EXPECT_LT(rewardPrint, timeOf(log, "background 2300 2300", reward));
    EXPECT_GE(timeOf(log, "print part 0 area 0 0 640 480", clicks[kPrint]), clicks[kPrint]);
    EXPECT_EQ(linesStarting(log, "print document").size(), 2u);

    // Back in the activity, the recording on disk is offered for playback:
    // the button as after the recording.
    const Capture afterwards(captures, "after");
    const Capture back(captures, "return");
    EXPECT_TRUE(back.sameArea(92, 10, afterwards, 92, 10, 70, 40));

    // Esc: one of the six leaving sounds.
    EXPECT_EQ(count(numbers(log, "sound", escapes[0], escapes[0] + 500), 32000, 32005), 1);

    // The same walk for a child whose record holds reward position 4, with
    // printing off and less than the recording's room free: reward 8 is
    // next, the print button disabled, the record button disabled, nothing
    // recorded and nothing to play back on the return.
    DemoInstall other("activities", {{"players/activities.txt", "record 1 print=1 record=1",
                                      "record 1 print=0 record=1 puzzle[0]=4"}});
    const std::string otherCaptures = other.folder() + "/captures";
    std::filesystem::create_directories(otherCaptures);
    const std::vector<Line> otherLog =
        other.run(walk("bodies"), "QVHOST_CAPTURE_DIR='" + otherCaptures + "' QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" +
                                      printed + "' QVHOST_DISK_FREE=999424");
    EXPECT_GE(timeOf(otherLog, "background 2346 0"), 0);
    EXPECT_EQ(timeOf(otherLog, "background 2340 0"), -1);
    EXPECT_EQ(puzzle0(other.users()), 5);
    EXPECT_FALSE(std::filesystem::exists(other.users() + "GP.WAV"));
    EXPECT_EQ(linesStarting(otherLog, "print part"), std::vector<std::string>{});
    const Capture hidden(otherCaptures, "after");
    EXPECT_GT(afterwards.differences(527, 5, hidden, 527, 5, 40, 40), 0);
    // The record button is not offered: its disabled cel.
    EXPECT_GT(afterwards.differences(10, 10, hidden, 10, 10, 70, 40), 0);
    EXPECT_GT(back.differences(92, 10, Capture(otherCaptures, "return"), 92, 10, 70, 40), 0);
}

} // namespace
