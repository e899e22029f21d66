// The demo install's pre-assessment along its walk: the title shows, and
// its "go" button ends the pre-assessment and starts the product program.
#include "tests/assessment/assessmentrun.h"
#include "tests/support/child_status.h"

#include "host/ui/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;

TEST(DemoWalkTest, TheTitleShowsAndGoStartsTheProductProgram)
{
    ProgramFolder folder;
    const std::string demo = folder.path("demo");
    const std::string mkdemo = "'" QV_MKDEMO "' '" QV_SOURCE_DIR "/demo' '" + demo + "' --programs '" +
                               folder.path("programs") + "' >'" + folder.path("mkdemo.txt") + "' 2>&1";
    ASSERT_EQ(testsupport::runCommand(mkdemo), 0);
    // The demo's settings in place of the fixture's, its install folder and
    // walk.
    folder.runIn("demo/c/install");
    std::filesystem::create_directories(folder.path("captures"));
    const RunResult r = folder.run({"drive-c=" + demo + "/c", "drive-e=" + demo + "/e",
                                    "windows=" + demo + "/c/windows", "registry=" + demo + "/registry.txt",
                                    "timeline=" + demo + "/timelines/Assessment/walk.txt",
                                    "capture-dir=" + folder.path("captures")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "exitButtonID 210\ngo\n");
    EXPECT_TRUE(r.of("message-box").empty());
    const std::vector<std::string> starts = r.of("program-start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(0, 14), "QVPW32.exe -> ");

    // The title's fill covers the stage's corner; the greeting's font and
    // the button draw over it further down.
    const std::optional<host::PixelBuffer> title = host::readPng(folder.path("captures/title.png"));
    ASSERT_TRUE(title);
    ASSERT_EQ(title->width(), 640);
    EXPECT_NE(title->pixel(10, 10), 0u);
}

} // namespace
