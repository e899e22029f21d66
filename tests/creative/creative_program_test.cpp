// The creative program on the demo install (seed ann), headless on the
// virtual clock: it starts on a 640 x 480 and an 801 x 600 screen on the
// clubhouse, whose quit panel a close raises and a second close a second
// later answers, or the session's end quits, writing the player's file
// back; a missing CD file is asked for before any window exists. The demo
// command runs its walks, every door leading somewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/ui/png_file.h"
#include "tests/creative/creativeprogram.h"

namespace {

namespace fs = std::filesystem;
using creativetest::CreativeProgram;
using creativetest::ProgramRun;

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

} // namespace
