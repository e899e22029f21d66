// A variables file kept by a script run through `qvmps run`, as the
// pre-assessment's scripts keep GLOBALS.DAT: the tool in a folder with a
// users folder, its output and the files it leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/formats/variables_records.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"

namespace {

TEST(RDatFileScript, AScriptCreatesSetsReadsAndDumpsVariables)
{
    hosttest::TempFolder folder;
    // Writing a file is what makes the users folder, which the store needs in order to create
    // GLOBALS.DAT.
    hosttest::writeText(folder / "users/keep.txt", "");
    hosttest::writeText(folder / "store.mps",
                        "d=RDatFile 10 users\\GLOBALS.DAT\n"
                        "set d var currentUser 3\n"
                        "set d newVar totalUsers 2\n"
                        "set d subVar flags 2 x\n"
                        "play d incSubVar flags 2\n"
                        "play d createArray score 45 -\n"
                        "set d arrayVar score 31 Z\n"
                        "get d var currentUser v\nsay v\n"
                        "get d subVar flags 2 c\nsay c\n"
                        "get d arrayVar score 31 a\nsay a\n"
                        "get d var nobody n\nsay n\n"
                        "play d dump\n"
                        "d=\n"
                        "quit\n");
    const std::string command =
        "cd '" + folder.path() + "' && " + testsupport::toolCommand("qvmps") + " run store.mps >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << hosttest::readText(folder / "err.txt");
    // The four lines follow from the script: currentUser reads 3; the x set at position 2 of flags
    // went up one to y; position 31 of score holds the Z; and a name that was not stored reads as
    // "empty".
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "3\ny\nZ\nempty\n");

    // Dropping the store wrote it back.
    const std::string stored = hosttest::readText(folder / "users/GLOBALS.DAT");
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    // The file is a count of 4 bytes and ten records of 68, 684 bytes in all. Five records are
    // used, because the 45 characters of score need two records of 30.
    ASSERT_EQ(bytes.size(), 4u + 68u * 10u);
    EXPECT_EQ(varrecords::usedCount(bytes), 5);
    // Position 31 is the second character of score30to59, hence "-Z". In flags two blanks, the y
    // and 28 blanks make 31 characters. The sixth row checks that the next record is still free.
    const std::vector<std::pair<std::string, std::string>> records = {
        {"currentUser", "3"},
        {"totalUsers", "2"},
        {"flags", "  y" + std::string(28, ' ')},
        {"score0to29", std::string(30, '-')},
        {"score30to59", "-Z" + std::string(28, '-')},
        {"empty", " "},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(varrecords::recordAt(bytes, i).name, records[i].first) << i;
        EXPECT_EQ(varrecords::recordAt(bytes, i).value, records[i].second) << i;
    }
    const std::string dump = hosttest::readText(folder / "users/GLOBALS.TXT");
    // The first line is 29 characters with its line end. The comparison of the second stops before
    // the time of change, which differs from run to run.
    EXPECT_EQ(dump.substr(0, 29), "# of used variables =    5 \r\n");
    EXPECT_EQ(dump.substr(29, 43), "   0) currentUser                      = 3 ");
}

// A script that holds a changed variable and waits for ever.
constexpr const char* kHoldingScript = "d=RDatFile 10 users\\GLOBALS.DAT\n"
                                       "set d var currentUser 3\n"
                                       "say ready\n"
                                       "wait\n";

// Starts `qvmps run ARGUMENTS` in the folder, its output in out.txt and
// err.txt and its event log in events.log; the process's id.
pid_t startQvmps(const hosttest::TempFolder& folder, const std::string& arguments)
{
    // The exec makes the tool take the place of the shell, so the process id returned is the
    // tool's own and a signal sent to it does not stop at a shell in between.
    const std::string command = "cd '" + folder.path() +
                                "' && QVHOST_EVENT_LOG=events.log QVHOST_CAPTURE_DIR=. exec " +
                                testsupport::toolCommand("qvmps") + " run " + arguments + " >out.txt 2>err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits until the script has said it is ready (at most 30 seconds).
bool waitUntilReady(const hosttest::TempFolder& folder)
{
    // 1,500 looks 20 milliseconds apart make the 30 seconds. The whole text with its line end is
    // compared, so a half-written line does not count.
    for (int i = 0; i < 1500; ++i) {
        if (hosttest::readText(folder / "out.txt") == "ready\n")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits for the child and reaps it. A process that a signal kills outright has no exit code and
// gives -1, so the codes of 128 and more expected below prove that the program caught the signal
// and exited by itself.
int exitCodeOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    EXPECT_NE(WEXITSTATUS(status), 86) << "a sanitizer reported an error";
    return WEXITSTATUS(status);
}

// The value of currentUser in the folder's GLOBALS.DAT, as the tests' reader sees it.
std::string storedCurrentUser(const hosttest::TempFolder& folder)
{
    const std::string stored = hosttest::readText(folder / "users/GLOBALS.DAT");
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    // A file of another size, or a count other than one, gives an empty text, which fails the
    // caller's comparison without reading records that may not be there.
    if (bytes.size() != 4u + 68u * 10u || varrecords::usedCount(bytes) != 1)
        return "";
    return varrecords::recordAt(bytes, 0).name + "=" + varrecords::recordAt(bytes, 0).value;
}

TEST(RDatFileScript, ASignalEndsTheProgramInOrderAndTheVariablesAreWrittenBack)
{
    struct Row {
        int signal;
        const char* logged;
    };
    // A logout or a hang-up ends the session; an interrupt closes the window.
    const Row rows[] = {{SIGTERM, "signal SIGTERM"}, {SIGHUP, "signal SIGHUP"}, {SIGINT, "signal SIGINT"}};
    for (const Row& row : rows) {
        hosttest::TempFolder folder;
        hosttest::writeText(folder / "users/keep.txt", "");
        hosttest::writeText(folder / "hold.mps", kHoldingScript);
        // The limit of 0 leaves the ending to the signal, and the expected codes are 128 plus its
        // number: 143 for SIGTERM, 129 for SIGHUP and 130 for SIGINT.
        const pid_t pid = startQvmps(folder, "--time-limit 0 hold.mps");
        ASSERT_GT(pid, 0);
        // The script says ready after it has set the variable, so a signal sent now finds a change
        // to write back. If that does not come, the child is killed and reaped before the test
        // fails, as it would wait on without a limit.
        if (!waitUntilReady(folder)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << row.logged << ": " << hosttest::readText(folder / "err.txt");
        }
        ::kill(pid, row.signal);
        EXPECT_EQ(exitCodeOf(pid), 128 + row.signal) << row.logged;
        EXPECT_EQ(storedCurrentUser(folder), "currentUser=3") << row.logged;
        EXPECT_NE(hosttest::readText(folder / "events.log").find(row.logged), std::string::npos) << row.logged;
    }
}

TEST(RDatFileScript, TheTimeLimitEndsTheProgramInOrderToo)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "users/keep.txt", "");
    hosttest::writeText(folder / "hold.mps", kHoldingScript);
    // No wait for "ready" is needed: the script has half a second to set its variable, and the
    // limit then ends it with 124.
    EXPECT_EQ(exitCodeOf(startQvmps(folder, "--time-limit 500 hold.mps")), 124);
    EXPECT_EQ(storedCurrentUser(folder), "currentUser=3");
    // The picture lands in the folder because startQvmps sets the capture folder to the working
    // one.
    EXPECT_TRUE(std::filesystem::exists(folder / "exit.png"));
    EXPECT_NE(hosttest::readText(folder / "events.log").find(" time-limit 500\n"), std::string::npos);
}

} // namespace
