// The repository's demo install (made by mkdemo from demo/) walked by the
// pre-assessment headless: the "extras" timeline (the title with its music,
// the extras screen's sound player and stage effects, back to the title,
// then "go"), and the plain walk (the title shows, "go" starts the product
// program).
#include "tests/assessment/assessmentrun.h"
#include "tests/support/child_status.h"

#include "host/ui/png.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(DemoWalkTest, TheExtrasWalkRunsTheSoundPlayer)
{
    hosttest::TempFolder temp;
    const std::string demo = temp / "demo";
    ASSERT_EQ(testsupport::runCommand(testsupport::toolCommand("mkdemo") + " '" QV_SOURCE_DIR "/demo' '" + demo +
                                      "' >'" + (temp / "mkdemo.txt") + "' 2>&1"),
              0)
        << hosttest::readText(temp / "mkdemo.txt");
    // The product program "go" starts: present, never run (starts=log).
    const std::string programs = temp / "programs";
    hosttest::writeText(programs + "/QVPW32", "#!/bin/sh\nexit 0\n");
    ::chmod((programs + "/QVPW32").c_str(), 0755);

    const std::string install = demo + "/c/install";
    const std::string command =
        "cd '" + install + "' && env QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual QVHOST_STARTS=log" +
        " QVHOST_TIME_LIMIT=60000 QVHOST_DRIVE_C='" + demo + "/c' QVHOST_DRIVE_E='" + demo + "/e'" +
        " QVHOST_INSTALL='" + install + "' QVHOST_WINDOWS='" + demo + "/c/windows' QVHOST_REGISTRY='" + demo +
        "/registry.txt' QVHOST_PROGRAMS='" + programs + "' QVHOST_EVENT_LOG='" + (temp / "log.txt") +
        "' QVHOST_TIMELINE='" + demo + "/timelines/Assessment/extras.txt' QVHOST_CAPTURE_DIR='" +
        (temp / "captures") + "' '" QV_ASSESSMENT "' >'" + (temp / "out.txt") + "' 2>&1";
    std::filesystem::create_directories(temp / "captures");
    EXPECT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(temp / "out.txt");

    const Lines trace = hosttest::splitLines(hosttest::readText(install + "/debug.txt"));
    const Lines expected = {"exitButtonID 210", "extras",         "number 4",       "one sound",
                            "sound started",    "sound finished", "an album",       "sound started",
                            "sound started",    "sound started",  "sound finished", "a random pick",
                            "sound started",    "sound finished", "the stage",      "number 1",
                            "to the title",     "exitButtonID 210", "go"};
    // The two random numbers depend on the seed: only their place counts.
    ASSERT_EQ(trace.size(), expected.size()) << hosttest::readText(install + "/debug.txt");
    for (size_t i = 0; i < trace.size(); ++i) {
        if (expected[i].rfind("number ", 0) == 0)
            EXPECT_EQ(trace[i].substr(0, 7), "number ") << i;
        else
            EXPECT_EQ(trace[i], expected[i]) << i;
    }
    const Lines log = hosttest::splitLines(hosttest::readText(temp / "log.txt"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("exit 0"), std::string::npos);

    // The title faded in over the black stage; the extras' black fill, the
    // palette copy and the dissolve to black each change the picture.
    const auto shot = [&](const std::string& name) {
        const std::optional<host::PixelBuffer> png = host::readPng(temp / ("captures/" + name + ".png"));
        return png ? png->pixel(320, 100) : 0xFFFFFFFFu;
    };
    EXPECT_EQ(shot("title"), shot("title-again"));
    EXPECT_EQ(shot("extras"), shot("extras-again"));
    EXPECT_NE(shot("title"), shot("extras"));
    EXPECT_NE(shot("filled"), shot("extras"));
    EXPECT_NE(shot("copied"), shot("extras"));
    EXPECT_EQ(shot("faded"), 0u);
}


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
