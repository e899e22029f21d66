// qvchain over a chain of stand-ins for the suite's programs, each started
// from its starter's exit handler through host/'s program start.
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tests/support/stand_in.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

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

// A stand-in that a chain's program left running (a helper, in a process
// group of its own), named by the number it wrote into the file: ended with
// its group and reaped, but only while it is this test's own child not yet
// reaped (a chain's helper comes back to the test, the child subreaper, once
// the chain has ended), so that its number is nobody else's. True when it
// was still running.
bool endOwnStandIn(const std::string& pidFile)
{
    const pid_t pid = pid_t(std::atoi(readText(pidFile).c_str()));
    siginfo_t info{};
    if (pid <= 0 || ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    const bool running = info.si_pid == 0;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return running;
}

// A chain run with its standard output and error on a pipe, read until the
// pipe's end (every writer gone) or the bound.
struct PipedRun {
    std::string out;
    bool ended = false;  // the pipe's end came within the bound
    int exitCode = -1;
};

PipedRun runThroughPipe(const std::vector<std::string>& args, const std::string& path, std::chrono::seconds bound)
{
    PipedRun run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return run;
    std::vector<std::string> env = {"PATH=" + path};
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("PATH=", 0) != 0)
            env.emplace_back(*e);
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t pid = 0;
    const int e = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (e != 0) {
        ::close(ends[0]);
        return run;
    }
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        struct pollfd readable = {ends[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) {
            run.ended = n == 0;
            break;
        }
        run.out.append(buffer, size_t(n));
    }
    ::close(ends[0]);
    int status = 0;
    if (!run.ended)
        ::kill(pid, SIGKILL);
    if (::waitpid(pid, &status, 0) == pid)
        run.exitCode = testsupport::childExitCode(status, args[0]);
    return run;
}

class QvchainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        testsupport::placeStandIns(root / "programs", {"QV", "Assessment", "Creative"});
        // What the chains' programs leave running comes back here once the
        // chain has ended: the test ends its own stand-ins and nothing else.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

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
    // Still running when qvchain has ended: never waited for, nor ended by
    // it. (It has the chain's first program's ending signals held.)
    EXPECT_TRUE(endOwnStandIn(browser));
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> printed = splitLines(run.out);
    ASSERT_EQ(printed.size(), 1u) << run.out;
    EXPECT_TRUE(std::regex_match(printed[0], std::regex("exit [0-9]+ QV 0"))) << printed[0];
}

// A print's lp is a helper, not a program of the suite: the chain neither
// waits for it nor prints or counts its end, however it ends once the
// program has stopped waiting for it (after its bound), and it ends with
// the chain's last program. Nor does it get the program's standard output
// or error: what it prints is nowhere in the chain's, and the chain's,
// read through a pipe, ends with the chain though lp runs on (for ever, for
// one that never returns). The rows run side by side: each program waits
// out its print's bound.
TEST_F(QvchainTest, APrintsLpIsNotOfTheChain)
{
    const struct {
        const char* name;
        const char* lp;  // after its number into lp.pid and its words
        bool runsOn;     // still running once the chain has ended
    } rows[] = {
        {"fails once the program no longer waits", "while kill -0 $PPID 2>/dev/null; do sleep 0.01; done\nexit 1\n",
         false},
        {"never returns", "exec sleep 3600\n", true},
    };
    std::vector<std::future<PipedRun>> runs;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string folder = root / ("row" + std::to_string(i));
        writeText(folder + "/bin/lp", "#!/bin/sh\necho $$ >'" + folder + "/lp.pid'\necho lp took it\n"
                                      "echo lp complains >&2\n" + rows[i].lp);
        ::chmod((folder + "/bin/lp").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // A reader held by an lp that never returns would wait for ever:
        // the bound ends the wait.
        runs.push_back(std::async(std::launch::async, [this, folder, path] {
            return runThroughPipe({testsupport::toolPath("qvchain"), "--", root / "programs/QV",
                                   "--host-programs=" + (root / "programs"),
                                   "--host-stand-in-report=" + folder + "/report.txt", "--print", "Office",
                                   "--at-exit", "Assessment.exe", "--outlive", "%starter"},
                                  folder + "/bin:" + (path ? path : "/usr/bin:/bin"), std::chrono::seconds(60));
        }));
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string folder = root / ("row" + std::to_string(i));
        const PipedRun run = runs[i].get();
        // Read, and qvchain reaped: the lp still running is this test's.
        const bool lpRanOn = endOwnStandIn(folder + "/lp.pid");
        EXPECT_TRUE(run.ended) << "the chain's output was held open" << run.out;
        if (rows[i].runsOn)
            EXPECT_TRUE(lpRanOn);
        EXPECT_EQ(run.exitCode, 0);
        // The print was not taken within its bound.
        EXPECT_EQ(linesAfter(reportOf(folder + "/report.txt", "QV"), "print-result "), std::vector<std::string>{"2"});
        EXPECT_TRUE(std::regex_search(run.out, std::regex("(^|\n)exit [0-9]+ QV 0\nexit [0-9]+ Assessment 0\n$")))
            << run.out;
        EXPECT_EQ(run.out.find("lp "), std::string::npos) << run.out;
    }
}

} // namespace
