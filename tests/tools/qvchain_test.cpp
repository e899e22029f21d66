// qvchain over a chain of stand-ins for the suite's programs, each started
// from its starter's exit handler through host/'s program start.
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tests/support/stand_in.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using hosttest::readText;
using hosttest::splitLines;
using hosttest::TempFolder;
using hosttest::writeText;
using testsupport::linesAfter;
using testsupport::toolCommand;
using testsupport::reportOf;

// The event log's lines without their times.
std::vector<std::string> events(const std::string& path)
{
    std::vector<std::string> out;
    for (const std::string& line : splitLines(readText(path)))
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class QvchainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        testsupport::placeStandIns(root / "programs", {"QV", "Assessment", "Creative"});
    }

    // The host settings every program of a chain inherits.
    std::string settings() const
    {
        return " --host-programs='" + (root / "programs") + "' --host-stand-in-report='" + (root / "report.txt") +
               "' --host-event-log='" + (root / "events.log") + "'";
    }

    TempFolder root;
};

TEST_F(QvchainTest, WaitsForTheWholeChainAndAnswersTheFirstFailure)
{
    // Each program ends only once its starter is gone, so they end in order.
    const auto run = testsupport::commandOutput(
        toolCommand("qvchain") + " -- '" + (root / "programs/QV") + "'" + settings() +
        " --exit 5 --at-exit Assessment.exe --outlive %starter"
        " --at-exit Creative.exe --outlive %starter --exit 3 2>/dev/null");
    EXPECT_EQ(run.exitCode, 5);
    const std::vector<std::string> printed = splitLines(run.out);
    ASSERT_EQ(printed.size(), 3u) << run.out;
    const char* programs[] = {"QV", "Assessment", "Creative"};
    const int codes[] = {5, 0, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(printed[i], std::regex("exit [0-9]+ " + std::string(programs[i]) + " " +
                                                            std::to_string(codes[i]))))
            << printed[i];
    }
    EXPECT_EQ(linesAfter(reportOf(root / "report.txt", "QV"), "at-exit-result "), std::vector<std::string>{"33"});
    EXPECT_EQ(linesAfter(reportOf(root / "report.txt", "Assessment"), "at-exit-result "),
              std::vector<std::string>{"33"});

    // A start from an exit handler is logged before the starter's own exit.
    const std::vector<std::string> log = events(root / "events.log");
    const auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind(prefix, 0) == 0)
                return int(i);
        }
        return -1;
    };
    EXPECT_GE(at("program-start Assessment.exe"), 0);
    EXPECT_LT(at("program-start Assessment.exe"), at("exit 5"));
    EXPECT_LT(at("program-start Creative.exe"), at("exit 0"));
}

TEST_F(QvchainTest, EachProgramOfAChainReadsItsOwnTimeline)
{
    writeText(root / "timelines/QV.txt", "at 10 click\nat 20 click\n");
    writeText(root / "timelines/Assessment.txt", "at 10 click\n");
    std::filesystem::create_directories(root / "captures");
    const auto run = testsupport::commandOutput(
        toolCommand("qvchain") + " '" + (root / "programs/QV") + "'" + settings() + " --host-display=headless" +
        " --host-timeline='" + (root / "timelines/%p.txt") + "' --host-capture-dir='" + (root / "captures/%p") +
        "' --display --at-exit Assessment.exe --display --at-exit Creative.exe --display 2>/dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const struct {
        const char* program;
        const char* steps;
    } expected[] = {{"QV", "2"}, {"Assessment", "1"}, {"Creative", "0"}};
    for (const auto& e : expected) {
        const std::vector<std::string> report = reportOf(root / "report.txt", e.program);
        EXPECT_EQ(linesAfter(report, "timeline-steps "), std::vector<std::string>{e.steps}) << e.program;
        EXPECT_EQ(linesAfter(report, "capture-dir "), std::vector<std::string>{root / "captures/" + e.program});
    }
    const std::vector<std::string> log = events(root / "events.log");
    EXPECT_NE(std::find(log.begin(), log.end(), "timeline none " + (root / "timelines/Creative.txt")), log.end());

    // Without "%p" a missing timeline stays an error.
    const auto plain = testsupport::commandOutput("'" + (root / "programs/QV") + "'" + settings() +
                                                  " --host-display=headless --host-timeline='" +
                                                  (root / "timelines/none.txt") + "' --display 2>/dev/null");
    EXPECT_EQ(plain.exitCode, 2);
}

TEST_F(QvchainTest, BadArgumentsAndAProgramThatCannotStart)
{
    EXPECT_EQ(testsupport::commandOutput(toolCommand("qvchain") + " 2>/dev/null").exitCode, 2);
    EXPECT_EQ(testsupport::commandOutput(toolCommand("qvchain") + " -- 2>/dev/null").exitCode, 2);
    EXPECT_EQ(testsupport::commandOutput(toolCommand("qvchain") + " '" + (root / "nothing") + "' 2>/dev/null").exitCode, 127);
}

TEST_F(QvchainTest, TerminationReachesTheWholeChain)
{
    // QV starts a program that would run for a long time, and ends.
    writeText(root / "programs/Creative", "#!/bin/sh\nexec sleep 60\n");
    ::chmod((root / "programs/Creative").c_str(), 0755);
    const std::string out = root / "chain.out";
    const auto run = testsupport::commandOutput(
        toolCommand("qvchain") + " '" + (root / "programs/QV") + "'" + settings() + " --at-exit Creative.exe >'" + out +
        "' 2>/dev/null & chain=$!; i=0; while ! grep -q ' QV 0' '" + out +
        "' && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done; kill -TERM $chain; wait $chain; echo code $?");
    EXPECT_EQ(run.out, "code 143\n");
    const std::vector<std::string> printed = splitLines(readText(out));
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(std::regex_match(printed[0], std::regex("exit [0-9]+ QV 0"))) << printed[0];
    EXPECT_TRUE(std::regex_match(printed[1], std::regex("exit [0-9]+ (Creative|sleep) 143"))) << printed[1];
}

TEST_F(QvchainTest, ABrowserLeftOpenIsNotWaitedFor)
{
    // QV starts a browser command that never ends, in a group of its own as
    // host/ starts the browser, and ends; qvchain ends with it.
    const std::string browser = root / "browser.pid";
    // (It ends once the browser has left its group, as a start that sets
    // the group itself has.)
    writeText(root / "programs/QV", "#!/bin/sh\nsetsid sleep 600 </dev/null >/dev/null 2>&1 &\n"
                                    "while [ \"$(cut -d' ' -f5 /proc/$!/stat)\" = $$ ]; do :; done\n"
                                    "echo $! >'" + browser + "'\n");
    ::chmod((root / "programs/QV").c_str(), 0755);
    const auto run = testsupport::commandOutput(toolCommand("qvchain") + " '" + (root / "programs/QV") + "' 2>/dev/null");
    const pid_t left = pid_t(std::atoi(readText(browser).c_str()));
    ASSERT_GT(left, 0);
    // Still running when qvchain has ended: never waited for, nor ended by
    // it. (It has the chain's first program's ending signals held.)
    EXPECT_EQ(::kill(left, 0), 0);
    ::kill(left, SIGKILL);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> printed = splitLines(run.out);
    ASSERT_EQ(printed.size(), 1u) << run.out;
    EXPECT_TRUE(std::regex_match(printed[0], std::regex("exit [0-9]+ QV 0"))) << printed[0];
}

// A print's lp is a helper, not a program of the suite: the chain neither
// waits for it nor prints or counts its end, however it ends once the
// program has stopped waiting for it (after its bound), and it ends with
// the chain's last program. The rows run side by side: each program waits
// out its print's bound.
TEST_F(QvchainTest, APrintsLpIsNotOfTheChain)
{
    const struct {
        const char* name;
        const char* lp;  // after its number into lp.pid, its words dropped
    } rows[] = {
        {"fails once the program no longer waits", "while kill -0 $PPID 2>/dev/null; do sleep 0.01; done\nexit 1\n"},
        {"never returns", "exec sleep 3600\n"},
    };
    std::vector<std::future<testsupport::CommandOutput>> runs;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string folder = root / ("row" + std::to_string(i));
        writeText(folder + "/bin/lp", "#!/bin/sh\necho $$ >'" + folder + "/lp.pid'\nexec </dev/null >/dev/null 2>&1\n" +
                                          rows[i].lp);
        ::chmod((folder + "/bin/lp").c_str(), 0755);
        // A chain that still waited for an lp that never returns would
        // wait for ever: the shell's bound ends it.
        runs.push_back(std::async(std::launch::async, [this, folder] {
            return testsupport::commandOutput("PATH='" + folder + "/bin':\"$PATH\" timeout -s KILL 120 " +
                                              toolCommand("qvchain") + " -- '" + (root / "programs/QV") +
                                              "' --host-programs='" + (root / "programs") +
                                              "' --host-stand-in-report='" + folder + "/report.txt' --print Office" +
                                              " --at-exit Assessment.exe --outlive %starter 2>/dev/null");
        }));
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string folder = root / ("row" + std::to_string(i));
        const auto run = runs[i].get();
        // The lp still running: ended here.
        if (const pid_t lp = pid_t(std::atoi(readText(folder + "/lp.pid").c_str())); lp > 0)
            ::kill(lp, SIGKILL);
        EXPECT_EQ(run.exitCode, 0);
        // The print was not taken within its bound.
        EXPECT_EQ(linesAfter(reportOf(folder + "/report.txt", "QV"), "print-result "), std::vector<std::string>{"2"});
        EXPECT_TRUE(std::regex_match(run.out, std::regex("exit [0-9]+ QV 0\nexit [0-9]+ Assessment 0\n"))) << run.out;
    }
}

} // namespace
