// The creative program on the demo install (seed ann), headless on the
// virtual clock: it starts on a 640 x 480 and an 801 x 600 screen, shows
// its stage, and a close (no activity keeps the quit panel yet) or the
// session's end quits and writes the player's file back; a missing CD file
// is asked for before any window exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/ui/png_file.h"
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kUserFileSize = 86 + 11778;

struct ProgramRun {
    int exitCode = -1;
    std::string log;
};

class CreativeProgram : public ::testing::Test {
protected:
    // One generated demo for the suite; each test runs on its own copy.
    static void SetUpTestSuite()
    {
        demo_ = new hosttest::TempFolder;
        // The generator's own leak check is not under test here (fontconfig
        // under load has made it fail).
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(QV_BINARY_DIR) + "/tools/mkdemo' '" +
                                    QV_SOURCE_DIR +
                                    "/demo' '" + (*demo_ / "demo") + "' --players ann >/dev/null 2>'" +
                                    (*demo_ / "mkdemo.txt") + "'";
        ASSERT_EQ(testsupport::runCommand(command), 0) << command << "\n" << hosttest::readText(*demo_ / "mkdemo.txt");
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override { fs::copy(*demo_ / "demo", root_, fs::copy_options::recursive); }

    ProgramRun run(const std::string& timeline, const std::string& settings = "")
    {
        hosttest::writeText(folder_ / "walk.txt", timeline);
        // Each run keeps the single-instance lock in its own folder: a second
        // copy of the product only brings the first forward and ends.
        const std::string command =
            "cd '" + root_ + "/c/install' && XDG_RUNTIME_DIR='" + folder_.path() + "' '" + QV_BINARY_DIR + "/programs/Creative' --host-display=headless" +
            " --host-clock=virtual --host-drive-c='" + root_ + "/c' --host-drive-e='" + root_ +
            "/e' --host-install='" + root_ + "/c/install' --host-windows='" + root_ + "/c/windows' --host-registry='" +
            root_ + "/registry.txt' --host-timeline='" + (folder_ / "walk.txt") + "' --host-capture-dir='" +
            (folder_ / "captures") + "' --host-event-log='" + (folder_ / "events.log") + "' --host-time-limit=60000 " +
            settings + " >/dev/null 2>&1";
        fs::create_directories(folder_ / "captures");
        ProgramRun r;
        r.exitCode = testsupport::runCommand(command);
        r.log = hosttest::readText(folder_ / "events.log");
        return r;
    }
    std::string userFile() const { return root_ + "/c/install/users/user3.dat"; }
    static bool has(const std::string& log, const std::string& part) { return log.find(part) != std::string::npos; }

    static hosttest::TempFolder* demo_;
    hosttest::TempFolder folder_;
    std::string root_ = folder_ / "demo";
};

hosttest::TempFolder* CreativeProgram::demo_ = nullptr;

TEST_F(CreativeProgram, StartsShowsItsStageAndACloseQuitsAtOnceSavingThePlayer)
{
    const ProgramRun r = run("at 2000 capture start\nafter 500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, " activity 0 none\n")) << r.log;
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
    const ProgramRun r = run("at 2000 capture start\nafter 500 close\n", "--host-screen=801x600");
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
    const std::string output = hosttest::readText(folder_ / "out.txt");
    EXPECT_TRUE(has(output, " activity 0 none\n")) << output;
    EXPECT_TRUE(fs::exists(folder_ / "out/captures/Creative/start.png")) << output;
    EXPECT_EQ(fs::file_size(folder_ / "out/c/install/users/user3.dat"), kUserFileSize);
}

} // namespace
