// scripts/random-walks.sh: over a build of stand-in programs (shell scripts
// that end as a fault would, with the build's qvchain, qvusers and
// qvrandwalk) it says which runs failed and why, keeps their folders and
// tables them; over the test build's creative program a walk that starts
// with the composer's walk reaches the composer and ends as it should.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tools/lib/random_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using hosttest::readText;
using hosttest::TempFolder;
using hosttest::writeText;

void writeProgram(const fs::path& path, const std::string& body)
{
    writeText(path, "#!/bin/sh\nlog() { echo \"$1\" >>\"$QVHOST_EVENT_LOG\"; }\nlog \"0 start $(basename \"$0\")\"\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

std::string tool(const std::string& name)
{
    return std::string(QV_BINARY_DIR) + "/tools/" + name;
}

struct Row {
    const char* program;
    std::string body;      // the stand-in's end
    const char* tableRow;  // its row of the table, as a pattern (a stand-in
                           // takes no step of its walk)
    const char* said;      // its fault as printed, or nothing when it is fine
};

// The users folder of "qvusers signin" for each name.
void makeSeed(const fs::path& users, const TempFolder& temp)
{
    const std::string drive = temp / "seed";
    fs::create_directories(drive + "/users");
    ASSERT_EQ(testsupport::runCommand("'" + tool("qvusers") + "' --host-drive-c='" + drive + "' '" + drive +
                                      "' signin Anna signin Otto >/dev/null 2>&1"),
              0);
    fs::create_directories(users.parent_path());
    fs::rename(drive + "/users", users);
}

// A build of stand-ins: the test build's tools, a bare demo install with
// the players seed "s" (Anna and Otto) and the programs given.
void makeBuild(const fs::path& build, const TempFolder& temp, const std::vector<Row>& programs)
{
    fs::create_directories(build / "tools");
    for (const char* name : {"qvchain", "qvusers", "qvrandwalk"})
        fs::create_symlink(tool(name), build / "tools" / name);
    const fs::path demo = build / "demo";
    writeText(demo / "manifest.tsv", "#mkdemo\n");
    writeText(demo / "e/CD.TXT", "the CD\n");
    fs::create_directories(demo / "c/install/users");
    writeText(demo / "demo.env", "demo_root=$(cd \"$(dirname \"${BASH_SOURCE[0]}\")\" && pwd)\n"
                                 "export QVHOST_DRIVE_C=\"$demo_root/c\"\n");
    writeText(demo / "registry-all.txt", "");
    makeSeed(demo / "seeds/s/users", temp);
    for (const Row& row : programs)
        writeProgram(build / "programs" / row.program, row.body);
}

std::string script()
{
    return "bash '" + std::string(QV_SOURCE_DIR) + "/scripts/random-walks.sh'";
}

TEST(RandomWalksScriptTest, SaysEachFaultKeepsItsRunAndTablesThem)
{
    const std::string removeAnna = "'" + tool("qvusers") + "' --host-drive-c=\"$(cd .. && pwd)\" \"$PWD\" remove Anna >/dev/null 2>&1\n";
    const std::vector<Row> rows = {
        {"Fine", "log '9 exit 0'\nexit 0\n", "1  0:1 +0 +0 +0 +0 +0", nullptr},
        {"Report",
         "echo '==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602' >&2\nexit 86\n",
         "1  86:1 +0 +1 +0 +0 +1",
         "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602"},
        // It ignores the end qvchain passes on (the suite's programs take it).
        {"Hang", "exec sleep 60\n", "1  137:1 +0 +0 +1 +0 +1",
         "it did not end within 5 s of the wall clock (ended by the bound, exit code 137)"},
        {"Limit", "log '700 time-limit 700'\nlog '700 exit 124'\nexit 124\n", "1  124:1 +0 +0 +1 +0 +1",
         "it did not end within 60 s of its timeline's last step"},
        {"Loses", removeAnna + "log '9 exit 0'\n", "1  0:1 +0 +0 +0 +1 +1", "child lost: 1 Anna"},
        {"Deletes", "rm users/globals.dat\nlog '9 exit 0'\n", "1  0:1 +0 +0 +0 +1 +1", "file lost: users/globals.dat"},
        {"Product", "log '5 dialog 5001 \"Quillmoor\" pressed -> 2'\nlog '9 exit 255'\nexit 255\n",
         "1  255:1 +0 +0 +0 +0 +0", nullptr},
        {"NoCD", "log '5 dialog 4011 \"Quillmoor\" pressed -> 2'\nlog '9 exit 255'\nexit 255\n",
         "1  255:1 +0 +0 +0 +0 +1", "it ended with exit code 255 (dialogs 4011)"},
        {"Crash", "kill -SEGV $$\n", "1  139:1 +0 +0 +0 +0 +1", "it ended with exit code 139"},
    };
    TempFolder temp;
    makeBuild(temp / "b", temp, rows);
    std::string programs;
    for (const Row& row : rows)
        programs += std::string(programs.empty() ? "" : ",") + row.program;
    const testsupport::CommandOutput run = testsupport::commandOutput(
        script() + " --build '" + (temp / "b") + "' --programs " + programs +
        " --seeds 7 --players s --jobs 4 --timeout 5 --out '" + (temp / "out") + "' 2>&1");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    for (const Row& row : rows) {
        EXPECT_TRUE(std::regex_search(run.out, std::regex("\n" + std::string(row.program) + " +" + row.tableRow + "\n")))
            << row.program << "\n" << run.out;
        const fs::path kept = fs::path(temp / "out") / (std::string(row.program) + "-7");
        if (row.said) {
            EXPECT_NE(run.out.find("== " + std::string(row.program) + " 7 (players s): kept in " + kept.string()),
                      std::string::npos)
                << row.program << "\n" << run.out;
            EXPECT_NE(run.out.find("  " + std::string(row.said)), std::string::npos) << row.program << "\n" << run.out;
            EXPECT_TRUE(fs::is_regular_file(kept / "timeline.txt")) << row.program;
            EXPECT_TRUE(fs::is_regular_file(kept / "stderr.txt")) << row.program;
        } else {
            EXPECT_EQ(run.out.find("== " + std::string(row.program) + " 7"), std::string::npos) << run.out;
            EXPECT_FALSE(fs::exists(kept)) << row.program;
        }
    }
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nall +9 +0 +1 +2 +2 +7\n"))) << run.out;
    EXPECT_NE(run.out.find("random-walks: failed: 7 of 9 runs"), std::string::npos) << run.out;
    // The wall-clock bound left nothing of the hung run behind.
    EXPECT_EQ(testsupport::runCommand("find /proc -mindepth 2 -maxdepth 2 -name cwd -lname '" + (temp / "out") +
                                      "/*' 2>/dev/null | grep -q ."),
              1);
}

// Only the launcher removes a child, after Ctrl+R: a run of it whose
// timeline pressed Ctrl+R may leave a child fewer; without Ctrl+R that child
// is lost. A replayed run keeps its folder.
TEST(RandomWalksScriptTest, OnlyTheLaunchersCtrlRMayRemoveAChild)
{
    const std::string removeAnna = "'" + tool("qvusers") + "' --host-drive-c=\"$(cd .. && pwd)\" \"$PWD\" remove Anna >/dev/null 2>&1\n";
    TempFolder temp;
    makeBuild(temp / "b", temp, {{"QV", removeAnna + "log '9 exit 0'\n", "", nullptr}});
    const struct {
        const char* timeline;
        int code;
        const char* said;
    } cases[] = {
        {"# seed s\nafter 100 key Ctrl+R\nafter 100 key y\n", 0, "random-walks: 1 runs, each ended as it should"},
        {"# seed s\nafter 100 key Ctrl+P\nafter 100 key y\n", 1, "  child lost: 1 Anna"},
    };
    for (const auto& c : cases) {
        writeText(temp / "walk.txt", c.timeline);
        fs::remove_all(temp / "out");
        const testsupport::CommandOutput run =
            testsupport::commandOutput(script() + " --build '" + (temp / "b") + "' --replay '" + (temp / "walk.txt") +
                                       "' --program QV --out '" + (temp / "out") + "' 2>&1");
        EXPECT_EQ(run.exitCode, c.code) << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        EXPECT_EQ(readText(temp / "out/QV-replay/timeline.txt"), c.timeline);
    }
}

// The shortest of the first walks of the creative program that start with
// the composer's walk: run on the test build it makes the composer
// (activity 3), takes every step, and ends as it should.
TEST(RandomWalksScriptTest, AWalkReachesTheScreenItsPrefixLeadsTo)
{
    tools::RandomWalkSources sources;
    std::string error;
    ASSERT_TRUE(tools::readRandomWalkSources(std::string(QV_SOURCE_DIR) + "/demo", "Creative", sources, error)) << error;
    tools::RandomWalk chosen;
    for (uint64_t n = 0; n < 200; ++n) {
        tools::RandomWalk walk = tools::makeRandomWalk(sources, n);
        if (walk.prefixWalk == "composer" && walk.prefixSteps >= 1 && walk.quitPanels == 0 &&
            (chosen.text.empty() || walk.lastDue < chosen.lastDue))
            chosen = std::move(walk);
    }
    ASSERT_FALSE(chosen.text.empty());
    TempFolder temp;
    writeText(temp / "walk.txt", chosen.text);
    const testsupport::CommandOutput run = testsupport::commandOutput(
        script() + " --build '" + QV_BINARY_DIR + "' --replay '" + (temp / "walk.txt") + "' --program Creative --out '" +
        (temp / "out") + "' 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nCreative +1  0:1 +1 +0 +0 +0 +0\n"))) << run.out;
    const std::string log = readText(temp / "out/Creative-replay/events.log");
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]+ activity 3\n"))) << log;
    size_t steps = 0, taken = 0;
    for (const std::string& line : hosttest::splitLines(chosen.text))
        steps += !line.empty() && line[0] != '#';
    for (const std::string& line : hosttest::splitLines(log))
        taken += std::regex_search(line, std::regex("^[0-9]+ input "));
    EXPECT_EQ(taken, steps) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("[0-9]+ exit 0\n$"))) << log;
}

} // namespace
