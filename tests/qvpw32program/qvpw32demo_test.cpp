// The preschool program on the demo install through the run command,
// headless, the child coming from the creative program's clubhouse: the
// opening leads a returning child to the map, closing the window asks, "y" ends the
// program after the goodbye with the record written once and the creative
// program started at exit.
#include "tests/host/temp_folder.h"
#include "tests/qvpw32program/demoinstall.h"
#include "tests/support/child_status.h"

#include "wqmxres.h"
#include "wresfile.h"

#include "formats/user_info.h"
#include "host/system/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The event log of the run command on a demo install in temp (host settings in
// front as environment words).
std::string runDemo(const hosttest::TempFolder& temp, const std::string& arguments, const std::string& environment = "")
{
    // The single-instance lock in the test's own folder.
    const std::string command = "cd '" + temp.path() + "' && XDG_RUNTIME_DIR='" + temp.path() + "' " + environment +
                                " QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR +
                                "' bash '" + QV_SOURCE_DIR + "/scripts/demo.sh' --headless --no-build --program QVPW32 " +
                                arguments + " --starts=log --out out 2>&1";
    const testsupport::CommandOutput run = testsupport::commandOutput(command);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return hosttest::readText(temp / "out/events.log");
}

TEST(PreschoolDemoTest, TheClubhouseChildQuitsThroughTheOverlayAndGoesBackToTheCreativeProgram)
{
    hosttest::TempFolder temp;
    const std::string output = runDemo(temp, "--players clubhouse");

    EXPECT_NE(output.find(" start QVPW32"), std::string::npos) << output;
    EXPECT_EQ(output.find(" dialog "), std::string::npos) << output;
    const size_t asked = output.find(" sound 21135\n");
    const size_t goodbye = output.find(" sound 21006\n");
    // The start at exit, logged: the creative program is one of the build's
    // programs, so it is found.
    const size_t started = output.find(" program-start ", goodbye == std::string::npos ? 0 : goodbye);
    ASSERT_NE(asked, std::string::npos) << output;
    ASSERT_NE(goodbye, std::string::npos) << output;
    ASSERT_NE(started, std::string::npos) << output;
    EXPECT_LT(asked, goodbye) << output;
    EXPECT_LT(goodbye, started) << output;
    EXPECT_EQ(output.compare(started + 15, 12, "Creative.exe"), 0) << output;
    EXPECT_EQ(output.find(" program-start-failed"), std::string::npos) << output;
    EXPECT_EQ(output.find(" program-start", started + 1), std::string::npos) << output;
    EXPECT_EQ(output.find(" program-start"), started) << output;
    EXPECT_NE(output.find(" exit 0"), std::string::npos) << output;

    // The signed-in child's record, whole.
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "out/c/install/users")) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "user1gp.dat") {
            found = true;
            EXPECT_EQ(std::filesystem::file_size(entry.path()), formats::kUserInfoSize);
        }
    }
    EXPECT_TRUE(found);

    // Each sound lies in the data file the library looks in for its number,
    // and only there; the pictures in the first.
    for (int16_t file = 0; file < kDataFileCount; ++file) {
        const std::string path =
            host::paths().toWindows(temp / ("out/e/DATAPW/" + std::string(DLLName[file]) + ".DAT")).value();
        const int16_t handle = xLoadLibrary(path.c_str());
        ASSERT_NE(handle, 0) << path;
        for (const int16_t sound : {21135, 21006})
            EXPECT_EQ(xFindResource(handle, sound, "WAVE") != 0, file == FindSoundDLL(sound)) << path << " " << sound;
        EXPECT_EQ(xFindResource(handle, 22009, "ASEQ") != 0, file == kGraphicFile) << path;
        xFreeLibrary(handle);
    }
}

// The time limit ends the clubhouse child's run as a logout does: the
// creative program is not started at exit.
TEST(PreschoolDemoTest, TheTimeLimitStartsNothingAtExit)
{
    qvpw32demo::DemoInstall demo("clubhouse");
    const std::vector<qvpw32demo::Line> lines = demo.run("", "QVHOST_TIME_LIMIT=3000", 124);
    EXPECT_NE(qvpw32demo::timeOf(lines, "time-limit 3000"), -1);
    EXPECT_EQ(qvpw32demo::linesStarting(lines, "program-start"),
              std::vector<std::string>{"program-start Creative.exe (not started: ending)"});
    EXPECT_NE(qvpw32demo::timeOf(lines, "exit 124"), -1);
}

// The grown-ups' overlay walked over the map: every page, the pattern game
// set to level 3, the board printed once, the sound button's two messages,
// quit then no; then the window closed and "y".
TEST(PreschoolDemoTest, TheOverlayWalk)
{
    hosttest::TempFolder temp;
    const std::string output =
        runDemo(temp, "--players returning --walk overlay", "QVHOST_PRINTER=pdf QVHOST_PRINT_DIR='" + temp.path() + "/pdf'");
    EXPECT_EQ(output.find(" dialog "), std::string::npos) << output;
    EXPECT_EQ(output.find("resource-missing"), std::string::npos) << output;
    size_t from = 0;
    for (const char* line : {" sound 1237\n", " sound 1210\n", " sound 1234\n", " sound 1231\n", " sound 1244\n",
                             " sound 1240\n", " print document", " sound 1238\n", " sound 1239\n", " sound 21135\n",
                             " sound 21135\n", " sound 21006\n", " exit 0"}) {
        const size_t at = output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << output;
        from = at + 1;
    }
    EXPECT_EQ(output.find(" print document", output.find(" print document") + 1), std::string::npos) << output;

    // Anna's record: the pattern game at level 3, printing on, sound on.
    const std::filesystem::path record = temp / "out/c/install/users/user1GP.DAT";
    std::ifstream in(record, std::ios::binary);
    formats::USER_INFO u{};
    in.read(reinterpret_cast<char*>(&u), sizeof u);
    ASSERT_EQ(in.gcount(), std::streamsize(sizeof u));
    EXPECT_EQ(std::vector<int>(u.level, u.level + 5), (std::vector<int>{1, 2, 1, 3, 1}));
    EXPECT_EQ(u.print, 1);
    EXPECT_EQ(u.sound, 1);
}

} // namespace
