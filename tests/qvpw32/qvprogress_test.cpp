// qvprogress run as a user runs it on a player's record in an install on
// drive C: the lines its steps print and the record they leave, the meter's
// sounds in the event log, arguments it refuses, and the figures the
// plug-in reports from a record it counted.
#include "tests/host/temp_folder.h"
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/support/tool_run.h"

#include "QVPW/zntprogress.h"
#include "formats/user_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::runTool;
using testsupport::ToolResult;

// A file that cannot be opened reads as no bytes at all, so a record that is missing compares as
// empty, not as an error.
std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own install and its own log folder, and the record does not exist until a
// test or the tool writes it. The tool runs as a separate program, so tests learn what it did only
// from its output, exit code, event log and the record read back.
class QvprogressTest : public ::testing::Test {
protected:
    std::string record() const { return install.root / "Quill/Users/user3GP.DAT"; }

    // The log and the record path are quoted, while the arguments go in bare so that "0 r r@2"
    // reaches the tool as a game number and two steps. An empty path stands for the player's usual
    // record.
    ToolResult qvprogress(const std::string& arguments, const std::string& path = "")
    {
        return runTool("qvprogress", "--host-event-log='" + log() + "' '" + (path.empty() ? record() : path) +
                                         "' " + arguments);
    }

    std::string log() const { return logs.path() + "/events.log"; }

    formats::USER_INFO stored() const { return loadProgressBlock(record()); }

    qvpwtest::InstallFixture install;
    hosttest::TempFolder logs;
};

TEST_F(QvprogressTest, StepsPrintTheGameStateAndLeaveItInTheRecord)
{
    struct Row {
        const char* what;
        const char* arguments;
        const char* out;
    };
    // The output has one line for each step, giving the state after it. A step such as "wwr" is
    // one problem: the wrong tries before the final r make it count once as not right, so the
    // streak moves by one. In the cheat row the eighth + reports ticket 0 with keycount still 0;
    // the r after it makes keycount 1 and starts the meter again at 1.
    const Row rows[] = {
        {"shapes: two right in a row go up a level", "0 r r@2",
         "level 0 streak 1 keypos 1 keycount 0 meter 1 ticket -\n"
         "level 1 streak 0 keypos 2 keycount 0 meter 2 ticket -\n"},
        {"a wrong answer: counted, the meter stays", "3 wr wwr",
         "level 0 streak -1 keypos 0 keycount 0 meter - ticket -\n"
         "level 0 streak -2 keypos 0 keycount 0 meter - ticket -\n"},
        {"counting: down after two, not below 0", "1 L2 wr wr wr wr",
         "level 2 streak 0 keypos 0 keycount 0 meter - ticket -\n"
         "level 2 streak -1 keypos 0 keycount 0 meter - ticket -\n"
         "level 1 streak 0 keypos 0 keycount 0 meter - ticket -\n"
         "level 1 streak -1 keypos 0 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 0 keycount 0 meter - ticket -\n"},
        {"the cheat key fills the meter; the next problem settles the key", "2 + + + + + + + + r",
         "level 0 streak 0 keypos 1 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 2 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 3 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 4 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 5 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 6 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 7 keycount 0 meter - ticket -\n"
         "level 0 streak 0 keypos 8 keycount 0 meter - ticket 0\n"
         "level 0 streak 1 keypos 1 keycount 1 meter 1 ticket -\n"},
        {"a game that is none: nothing changes", "7 r L2",
         "level 0 streak 0 keypos 0 keycount 0 meter 1 ticket -\n"
         "level 0 streak 0 keypos 0 keycount 0 meter - ticket -\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row must start from a new player; otherwise levels and streaks of the row before
        // would carry over. Removing a record that is not there is no error.
        std::filesystem::remove(record());
        const ToolResult r = qvprogress(row.arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, row.out);
    }
    // The last row's record is a new player's, written whole.
    EXPECT_EQ(bytesOf(record()), [] {
        const auto bytes = formats::userInfoBytes(tools::newPlayerRecord());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }());

    // Steps on a record already there go on from it.
    std::filesystem::remove(record());
    // This run leaves streak 1 and keypos 1. The next run's wrong answer turns the streak to -1
    // and keeps keypos 1, and its right answer then gives streak 1 and keypos 2.
    ASSERT_EQ(qvprogress("0 r@4").exitCode, 0);
    const ToolResult r = qvprogress("0 wr@5 r@1");
    EXPECT_EQ(r.out, "level 0 streak -1 keypos 1 keycount 0 meter - ticket -\n"
                     "level 0 streak 1 keypos 2 keycount 0 meter 2 ticket -\n");
    const formats::USER_INFO u = stored();
    EXPECT_EQ(u.numProb[0][0], 3);
    EXPECT_EQ(u.numCorrect[0][0], 2);
    // One bit for each problem number: 1 << 1, 1 << 4 and 1 << 5 add up to 2 + 16 + 32 = 0x32.
    // Problem 5 is in it although its first try was wrong.
    EXPECT_EQ(u.zntAttempted[0][0], 3);
    // Problems 4, 5 and 1 are done.
    EXPECT_EQ(u.completed[0][0], 0x32);
}

TEST_F(QvprogressTest, TheMetersSoundsGoToTheEventLog)
{
    // Eight right answers fill the meter, two to each of four sounds; the ninth settles the key
    // and sounds the first step of an empty meter again.
    ASSERT_EQ(qvprogress("4 r r r r r r r r r").exitCode, 0);
    const std::string log = hosttest::readText(this->log());
    std::vector<std::string> sounds;
    // The 7 is the length of " sound ", so what is kept runs from there to the end of the line.
    for (size_t at = log.find(" sound "); at != std::string::npos; at = log.find(" sound ", at + 1))
        sounds.push_back(log.substr(at + 7, log.find('\n', at) - at - 7));
    EXPECT_EQ(sounds, (std::vector<std::string>{"25001", "25001", "25002", "25002", "25003", "25003", "25004",
                                                "25004", "25001"}));
    const formats::USER_INFO u = stored();
    EXPECT_EQ(u.keyAvail[4][0], 1);
    EXPECT_EQ(u.keyCount[4], 1);
}

TEST_F(QvprogressTest, ArgumentsItCannotReadOrARecordItCannotWriteLeaveTheFileAsItWas)
{
    // Values unlike a new player's, so that a record written afresh would show in the comparison.
    qvpwtest::writeRecord(record(), {"level=1,2,3", "numProb[0][1]=9"});
    const std::vector<uint8_t> before = bytesOf(record());
    // "0 r x" begins with a good step, and the empty output shows that no step runs before all of
    // them have been read. A game number like 7 is accepted elsewhere, but 70000 is refused.
    for (const char* arguments : {"0", "x r", "0 r x", "0 rw", "0 r@", "0 r@-1", "0 r@x", "0 L4", "0 w", "70000 r"}) {
        SCOPED_TRACE(arguments);
        const ToolResult r = qvprogress(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(bytesOf(record()), before);
    }
    // A folder that is not there cannot take the record.
    const std::string lost = install.root / "Quill/none/user3GP.DAT";
    EXPECT_EQ(qvprogress("0 r", lost).exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(lost));
}

TEST_F(QvprogressTest, ThePluginReportsWhatItCounted)
{
    install.writePlayers();
    install.writeRegistry("C:\\Quill\\");
    // Shapes at level 0: 2 of 5 right; then one right at level 1.
    ASSERT_EQ(qvprogress("0 r wr r wr wwr L1 r").exitCode, 0);
    // Cara (player 3) is the first entry: skill 0, level 0 then 1.
    const ToolResult r = runTool("qvplug", "'" + qvpwtest::kPluginPath +
                                               "' 4:0:null 7:0:null 14 15:0 17 18 20 15:1 17 18");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // One line for each of the ten requests. After 15:0, request 17 gives 40 (2 of 5 in percent)
    // and 18 gives the 5 problems; 20 gives 6, the problems of both levels together. After 15:1
    // the same two requests give 100 and 1.
    EXPECT_EQ(r.out, "0\t\n0\t\n0\t1\n0\t\n0\t40\n0\t5\n0\t6\n0\t\n0\t100\n0\t1\n");
}

} // namespace
