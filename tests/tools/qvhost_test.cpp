// qvhost run as a user runs it: the program start, the browser start, the
// wall clock and the registry with the host settings of its command line.
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tests/support/stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosttest::readText;
using hosttest::TempFolder;
using hosttest::writeText;
using testsupport::commandOutput;
using testsupport::linesAfter;
using testsupport::toolCommand;
using testsupport::reportOf;

// qvhost with an empty registry file of its own, so the store's defaults
// answer; its standard output and exit code.
testsupport::CommandOutput qvhost(const TempFolder& root, const std::string& arguments)
{
    // The settings travel inside the same argument string and nothing here quotes them, so each
    // caller must quote what the shell would otherwise split or unescape. Standard error is
    // dropped, which lets the tests compare the output exactly.
    return commandOutput(toolCommand("qvhost") + " --host-registry='" + (root / "none.reg") + "' " + arguments +
                         " 2>/dev/null");
}

TEST(QvhostTest, NowReadsTheHostsWallClock)
{
    TempFolder root;
    // The delay is in milliseconds: 3600000 moves midnight to 01:00:00. June has 30 days, so
    // 2024-06-31 is no date and the clock falls back to 2000-01-01 00:00:00, which 61000 ms later
    // reads 00:01:01.
    const struct {
        const char* arguments;
        const char* printed;
    } rows[] = {
        {"--host-clock=virtual --host-date=2024-06-01 now", "2024-06-01 00:00:00\n"},
        {"--host-clock=virtual --host-date=2024-06-01 now --after 3600000", "2024-06-01 01:00:00\n"},
        {"--host-clock=virtual --host-date=2024-06-31 now --after 61000", "2000-01-01 00:01:01\n"},
        {"--host-date=2024-06-01T10:20:30 now", "2024-06-01 10:20:30\n"},
    };
    for (const auto& row : rows) {
        const auto run = qvhost(root, row.arguments);
        EXPECT_EQ(run.exitCode, 0) << row.arguments;
        EXPECT_EQ(run.out, row.printed) << row.arguments;
    }
}

TEST(QvhostTest, RegAnswersTheStoresValues)
{
    TempFolder root;
    // The single quotes are for the shell, which would otherwise eat the backslashes left after
    // C++ has halved them.
    const std::string command = "'HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command'";
    EXPECT_EQ(qvhost(root, "reg " + command).out, "xdg-open \"%1\"\n");
    // The key is there but has no value called Other; the default value must not answer in its
    // place.
    EXPECT_EQ(qvhost(root, "reg " + command + " Other").out, "missing\n");
    // With drive C mapped to /, the host folder /srv/quill is reported as C:\srv\quill. The
    // lower-case root shows that its spelling does not depend on case.
    EXPECT_EQ(qvhost(root, "--host-drive-c=/ --host-install=/srv/quill reg "
                           "'hkey_local_machine\\SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath'")
                  .out,
              "C:\\srv\\quill\n");
    EXPECT_EQ(qvhost(root, "reg 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Moppetvale\\InstalledPath'").out,
              "missing\n");
    writeText(root / "set.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Q]\n\"N\"=\"v\"\n");
    // The helper would name none.reg, so the command is built here. Outside quotes the four
    // backslashes become two in C++ and one after the shell.
    EXPECT_EQ(commandOutput(toolCommand("qvhost") + " --host-registry='" + (root / "set.reg") + "' reg HKEY_CURRENT_USER\\\\Q N")
                  .out,
              "v\n");
}

TEST(QvhostTest, BrowseAnswersWhatHappened)
{
    TempFolder root;
    EXPECT_EQ(qvhost(root, "browse javascript:alert").out, "refused\n");
    EXPECT_EQ(qvhost(root, "--host-display=headless browse https://example.org").out, "logged\n");
    // In a registry file "@=-" deletes the key's default value. That takes away the xdg-open
    // command which otherwise answers for http, so browse has nothing to start.
    writeText(root / "no.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\n@=-\n");
    EXPECT_EQ(commandOutput(toolCommand("qvhost") + " --host-registry='" + (root / "no.reg") +
                            "' browse http://example.org")
                  .out,
              "no-command\n");
}

TEST(QvhostTest, ExecStartsAProgramWithTheCommandLinesSettings)
{
    TempFolder root;
    testsupport::placeStandIns(root / "programs", {"Assessment"});
    const std::string settings = "--host-programs='" + (root / "programs") + "' --host-stand-in-report='" +
                                 (root / "report.txt") + "' --host-event-log='" + (root / "events.log") + "'";
    for (const char* when : {"", "--at-exit "}) {
        // Both rounds write to the same files. Without the removal, the second could pass on what
        // the first left behind.
        std::remove((root / "report.txt").c_str());
        std::remove((root / "events.log").c_str());
        const auto run = commandOutput(toolCommand("qvchain") + " " + toolCommand("qvhost") + " " + settings +
                                       " --host-marker=7 exec " + when + "ASSESSMENT.EXE one 2>/dev/null");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "result 33") << when;
        const std::vector<std::string> report = reportOf(root / "report.txt", "Assessment");
        EXPECT_EQ(linesAfter(report, "arg "), std::vector<std::string>{"one"});
        const std::vector<std::string> inherited = linesAfter(report, "setting ");
        EXPECT_NE(std::find(inherited.begin(), inherited.end(), "QVHOST_MARKER=7"), inherited.end()) << when;
    }
    // Under starts=log nothing starts.
    std::remove((root / "report.txt").c_str());
    EXPECT_EQ(qvhost(root, settings + " --host-starts=log exec Assessment.exe").out, "result 33\n");
    EXPECT_EQ(readText(root / "report.txt"), "");
    // A path to a program outside the programs folder is not started and gives 2 as the printed
    // result.
    EXPECT_EQ(qvhost(root, settings + " exec /bin/sh").out, "result 2\n");
}

TEST(QvhostTest, BadArgumentsExitWith2)
{
    TempFolder root;
    // In order: no command, an unknown one, exec without a program, one address too many, a delay
    // that is no number, and an unknown registry root.
    for (const char* arguments : {"", "frob", "exec --at-exit", "browse a b", "now --after x", "reg NOWHERE\\\\X"})
        EXPECT_EQ(qvhost(root, arguments).exitCode, 2) << arguments;
}

} // namespace
