// The creative program on the demo install (seed ann), headless on the
// virtual clock: it starts on a 640 x 480 and an 801 x 600 screen on the
// clubhouse, whose quit panel a close raises and a second close a second
// later answers, or the session's end quits, writing the player's file
// back; a missing CD file is asked for before any window exists. The demo
// command runs its walks, every door leading somewhere. Whatever is pressed
// during the goodbye, it ends with 0 when the goodbye ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/ui/png_file.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/logtime.h"

namespace {

namespace fs = std::filesystem;
using creativetest::CreativeProgram;
using creativetest::ProgramRun;
using creativetest::timeOf;

TEST_F(CreativeProgram, StartsOnTheClubhouseAndTwoClosesQuitSavingThePlayer)
{
    const ProgramRun r = run("at 2000 capture start\nafter 500 close\nafter 1500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, " activity 0\n")) << r.log;
    // The first close raises the quit panel (its question), the second says
    // goodbye.
    EXPECT_TRUE(has(r.log, " sound 29100\n")) << r.log;
    EXPECT_TRUE(has(r.log, " sound 29101\n")) << r.log;
    EXPECT_TRUE(has(r.log, " exit 0\n")) << r.log;
    ASSERT_TRUE(fs::exists(userFile()));
    EXPECT_EQ(fs::file_size(userFile()), kUserFileSize);
    const auto shot = host::readPngFile(folder_ / "captures/start.png", host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
}

TEST_F(CreativeProgram, OnAWiderScreenTheStageStandsInTheMiddle)
{
    const ProgramRun r = run("at 2000 capture start\nafter 500 close\nafter 1500 close\n", "--host-screen=801x600");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto shot = host::readPngFile(folder_ / "captures/start.png", host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 801);
    ASSERT_EQ(shot->height, 600);
    for (int32_t y = 0; y < shot->height; ++y)
        for (int32_t x = 0; x < shot->width; ++x) {
            if (x >= 80 && x < 720 && y >= 60 && y < 540)
                continue;
            const uint8_t* p = &shot->bytes[size_t(y * shot->width + x) * 3];
            ASSERT_EQ(p[0] | p[1] | p[2], 0) << "outside the stage at " << x << "," << y;
        }
    EXPECT_EQ(fs::file_size(userFile()), kUserFileSize);
}

TEST_F(CreativeProgram, TheSessionsEndSavesAndEnds)
{
    const ProgramRun r = run("at 1500 shutdown\n");
    EXPECT_TRUE(has(r.log, " shutdown-query allowed\n")) << r.log;
    EXPECT_FALSE(has(r.log, "time-limit")) << r.log;
    ASSERT_TRUE(fs::exists(userFile()));
    EXPECT_EQ(fs::file_size(userFile()), kUserFileSize);
}

TEST_F(CreativeProgram, AMissingCursorsFileIsAskedForBeforeAnyWindow)
{
    fs::remove(root_ + "/e/data/Cursors.rsc");
    const ProgramRun r = run("at 2000 close\n");
    EXPECT_EQ(r.exitCode, 255) << r.log;
    EXPECT_TRUE(has(r.log, " dialog 4011 ")) << r.log;
    EXPECT_FALSE(has(r.log, " activity ")) << r.log;
    EXPECT_FALSE(fs::exists(userFile()));
}

TEST_F(CreativeProgram, TheDemoCommandRunsTheDefaultWalk)
{
    const std::string command = "cd '" + folder_.path() + "' && XDG_RUNTIME_DIR='" + folder_.path() + "' QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR +
                                "' bash '" + QV_SOURCE_DIR + "/scripts/demo.sh' --no-build --headless --players ann" +
                                " --program Creative --out out > '" + (folder_ / "out.txt") + "' 2>&1";
    EXPECT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(folder_ / "out.txt");
    const std::string events = hosttest::readText(folder_ / "out/events.log");
    EXPECT_TRUE(has(events, " activity 0\n")) << events;
    EXPECT_TRUE(fs::exists(folder_ / "out/captures/Creative/start.png"));
    EXPECT_EQ(fs::file_size(folder_ / "out/c/install/users/user3.dat"), kUserFileSize);
}

// The demo command's default registry installs every sibling product, so
// the clubhouse's music door leads to the composer. The run plays through
// SDL's audio as in a window: on a machine without a sound card ALSA's own
// error lines must not reach the terminal, while the event log still says
// that sounds play on the null device.
TEST_F(CreativeProgram, TheDemoCommandsMusicDoorLeadsToTheComposerAndAlsaStaysQuiet)
{
    const std::string command = "cd '" + folder_.path() + "' && XDG_RUNTIME_DIR='" + folder_.path() +
                                "' QVHOST_AUDIO=sdl QVHOST_AUDIO_IN=sdl QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR +
                                "' bash '" + QV_SOURCE_DIR + "/scripts/demo.sh' --no-build --headless" +
                                " --program Creative --walk composer-edit --out out > '" + (folder_ / "out.txt") +
                                "' 2>&1";
    EXPECT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(folder_ / "out.txt");
    const std::string output = hosttest::readText(folder_ / "out.txt");
    const std::string events = hosttest::readText(folder_ / "out/events.log");
    EXPECT_TRUE(has(events, " activity 3\n")) << events;
    EXPECT_FALSE(has(output, "ALSA lib")) << output;
    // No card, and no sound server named outside the test's own folder.
    if (!fs::exists("/dev/snd") && !std::getenv("PULSE_SERVER")) {
        EXPECT_TRUE(has(events, " audio no sound output (")) << events;
    }
}

// The quit panel answered yes in the clubhouse and in each activity, then,
// 100 ms into the goodbye, a key that plays a note or strikes a pad,
// Escape, or a click, the yes and no keys and a second close: the program
// stays where it said goodbye and ends with 0 when the goodbye (some 600
// ms) has played to its end.
class GoodbyeProgram : public CreativeProgram {
protected:
    // In through the door (none: the clubhouse), the panel raised and
    // answered yes, then the input.
    void sayGoodbye(const char* place, const char* door, int activity)
    {
        struct Input {
            const char* name;
            const char* step;
        };
        const Input inputs[] = {
            {"a note or a pad", "after 100 key a\n"},
            {"Escape", "after 100 key Esc\n"},
            {"a click, the answer keys and a second close",
             "after 100 click 320 240\nafter 50 key y\nafter 50 key n\nafter 50 close\n"},
        };
        const std::string start = std::string(door) + "at 9000 close\nat 11000 key y\n";
        const std::string all = "--host-registry='" + root_ + "/registry-all.txt'";
        const std::string entered = "activity " + std::to_string(activity);
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(place) + ", " + input.name);
            const ProgramRun r = run(start + input.step, all);
            EXPECT_EQ(r.exitCode, 0) << r.log;
            const long long goodbye = timeOf(r.log, "sound 29101");
            const long long exit = timeOf(r.log, "exit 0");
            ASSERT_GE(goodbye, 11000) << r.log;
            EXPECT_GT(exit, goodbye + 500) << "the goodbye played to its end\n" << r.log;
            // The place was entered before the goodbye, and no switch came
            // after it.
            EXPECT_LT(timeOf(r.log, entered), goodbye) << r.log;
            for (const std::string& line : hosttest::splitLines(r.log))
                if (line.find(" activity ") != std::string::npos)
                    EXPECT_LT(std::atoll(line.c_str()), goodbye) << line;
            EXPECT_EQ(fs::file_size(userFile()), kUserFileSize);
        }
    }
};

TEST_F(GoodbyeProgram, InTheClubhouse) { sayGoodbye("the clubhouse", "", 0); }

TEST_F(GoodbyeProgram, InTheCalendar) { sayGoodbye("the calendar", "at 3000 click 340 80\n", 1); }

TEST_F(GoodbyeProgram, InFreePainting) { sayGoodbye("free painting", "at 3000 click 430 80\n", 2); }

TEST_F(GoodbyeProgram, InTheComposer) { sayGoodbye("the composer", "at 3000 click 340 210\n", 3); }

TEST_F(GoodbyeProgram, InTheRhythmActivity) { sayGoodbye("the rhythm activity", "at 3000 click 430 210\n", 4); }

} // namespace
