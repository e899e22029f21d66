/*
 * Tests the event log by writing to a file in a temporary folder and reading back the exact text.
 * The fixture swaps in a virtual clock that starts at 1234, so the time at the head of a line is
 * known beforehand. The log is process-wide state: opening it with a path starts logging, and
 * opening it with an empty path closes it. Further tests share one file between two processes and
 * let two threads race for the last line.
 */
#include "host/system/eventlog.h"

#include "host/system/clock.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using hosttest::readText;
using hosttest::TempFolder;
using hosttest::writeText;

class EventLogTest : public ::testing::Test {
protected:
    // useClock returns the clock it replaces; the fixture keeps that one so TearDown can put it
    // back.
    void SetUp() override { previousClock = host::useClock(std::make_unique<host::VirtualClock>(1234)); }
    void TearDown() override
    {
        host::openEventLog("");
        host::useClock(std::move(previousClock));
    }
    TempFolder tmp;
    std::unique_ptr<host::Clock> previousClock;
};

TEST_F(EventLogTest, AppendsOneLinePerEvent)
{
    const std::string log = tmp / "events.log";
    writeText(log, "earlier line\n");
    host::logEvent("lost", "before the log is open");

    host::openEventLog(log);
    host::logEvent("start", "Creative.exe /x");
    // Moves the virtual clock from 1234 to 1240, the time the next two lines carry.
    host::clock().wait(6);
    // The carriage return and the line feed each become a space, hence two spaces before Exit; an
    // event stays on one line.
    host::logEvent("dialog", "3040\r\nExit");
    host::logEvent("exit", "");
    host::openEventLog("");
    host::logEvent("lost", "after the log is closed");

    EXPECT_EQ(readText(log), "earlier line\n"
                             "1234 start Creative.exe /x\n"
                             "1240 dialog 3040  Exit\n"
                             "1240 exit\n");
}

TEST_F(EventLogTest, ControlCharactersAreEscaped)
{
    const std::string log = tmp / "events.log";
    host::openEventLog(log);
    // The length is given because the text holds a NUL, which would otherwise end it after ten of
    // its eleven bytes.
    host::logEvent("dialog", std::string("a\x1B[2Jb\tc\x7F\0d", 11));
    host::openEventLog("");
    EXPECT_EQ(readText(log), "1234 dialog a\\x1B[2Jb\\x09c\\x7F\\x00d\n");
}

// A link in the log's place is not followed: nothing is written through it.
TEST_F(EventLogTest, ALinkInTheLogsPlaceIsNotFollowed)
{
    const std::string target = tmp / "elsewhere.txt";
    writeText(target, "kept\n");
    const std::string log = tmp / "events.log";
    ASSERT_EQ(::symlink(target.c_str(), log.c_str()), 0);
    host::openEventLog(log);
    host::logEvent("start", "x");
    host::openEventLog("");
    EXPECT_EQ(readText(target), "kept\n");
}

TEST_F(EventLogTest, ProgramsOfAChainShareTheFile)
{
    const std::string log = tmp / "events.log";
    host::openEventLog(log);
    host::logEvent("start", "parent");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the path itself, as a separate program would, besides what it inherited
        // over the fork.
        host::openEventLog(log);
        for (int i = 0; i < 50; ++i)
            host::logEvent("child", std::to_string(i));
        ::_exit(0);
    }
    for (int i = 0; i < 50; ++i)
        host::logEvent("parent", std::to_string(i));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // Every line whole, none lost.
    const std::string text = readText(log);
    int lines = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(line.rfind("1234 parent", 0) == 0 || line.rfind("1234 child", 0) == 0 ||
                    line == "1234 start parent")
            << line;
        ++lines;
    }
    // One start line and 50 lines from each process.
    EXPECT_EQ(lines, 101);
}

// The exit line is the log's last whatever another thread writes meanwhile
// (the display thread noting a lost display as the program leaves): a line
// under way is written first, one that comes after it is dropped. Opened
// again, the log takes lines again.
TEST_F(EventLogTest, TheLastLineStaysLastWhateverAnotherThreadWrites)
{
    const std::string log = tmp / "events.log";
    host::openEventLog(log);
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; !stop; ++i) {
            // Takes turns between the ordinary call and the one for signal handlers, so both race
            // with the last line.
            if (i % 2)
                host::logEvent("display-lost", ":0");
            else
                host::logEventInSignal("display-lost", ":0");
            ++written;
        }
    });
    // The last line is written only once the other thread is well under way.
    while (written < 100)
        std::this_thread::yield();
    host::logLastEvent("exit", "143");
    // As many lines again come after it.
    const int atExit = written;
    while (written < atExit + 100)
        std::this_thread::yield();
    stop = true;
    other.join();
    // A second last line is dropped too: the first one, with 143, stays at the end.
    host::logLastEvent("exit", "0");
    EXPECT_EQ(readText(log).substr(readText(log).rfind("1234 ")), "1234 exit 143\n");

    host::openEventLog(log);
    host::logEvent("start", "again");
    host::openEventLog("");
    // The expected line is 17 characters long, newline included.
    EXPECT_EQ(readText(log).substr(readText(log).size() - 17), "1234 start again\n");
}

} // namespace
