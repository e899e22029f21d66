// Ends asked for from outside: a signal or the time limit becomes the
// session's end or a close, run at the next pass of the loop. Each case runs
// in a child process, since a session's end once asked for cannot be taken
// back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"

namespace {

using namespace host;

// What the program's windows were told, as "frame 0x11 0" lines.
std::string& told()
{
    static std::string text;
    return text;
}

// When, on the program's clock, each close command came.
std::vector<uint32_t>& closeTimes()
{
    static std::vector<uint32_t> times;
    return times;
}

LRESULT tellingProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_SYSCOMMAND)
        closeTimes().push_back(host::clock().milliseconds());
    if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION || message == WM_SYSCOMMAND) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %#x %#lx\n", getWindowText(hwnd).c_str(), unsigned(message),
                      static_cast<unsigned long>(wParam));
        told() += line;
    }
    // Drawn, so that the loop finds nothing to do and its clock moves on.
    if (message == WM_PAINT)
        return defWindowProc(hwnd, message, wParam, 0);
    // Asked whether the session may end, the frame says no: it ends anyway.
    return message == WM_QUERYENDSESSION ? 0 : 1;
}

HWND makeWindow(const char* title, HWND owner)
{
    registerClass(WindowClass{0, tellingProc, 0, nullptr, "Told"});
    return createWindow("Told", title, WS_POPUP, 0, 0, 64, 48, owner);
}

// Runs the loop until WM_QUIT or 50 passes; true when WM_QUIT came. The
// program's clock moves on 10 ms each time the loop finds nothing to do.
bool runLoop()
{
    for (int pass = 0; pass < 50; ++pass) {
        MSG msg;
        if (!peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            host::clock().wait(10);
            continue;
        }
        if (msg.message == WM_QUIT)
            return true;
        dispatchMessage(msg);
    }
    return false;
}

// Ends the child: 0 when what the windows were told and the log match.
[[noreturn]] void check(const std::string& expectTold, bool expectQuit, bool quit, const std::string& log,
                        const std::string& expectLogged)
{
    const std::string logged = hosttest::readText(log);
    const bool ok = told() == expectTold && quit == expectQuit && logged.find(expectLogged) != std::string::npos;
    if (!ok)
        std::fprintf(stderr, "told:\n%squit %d\nlog:\n%s", told().c_str(), int(quit), logged.c_str());
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// The program's start, with its exit line's handler and its event log.
void startWithLog(const std::string& log)
{
    std::string program = "ending_test";
    std::string logSetting = "--host-event-log=" + log;
    std::vector<char*> argv = {program.data(), logSetting.data(), nullptr};
    startProcess(2, argv.data());
}

class EndingDeathTest : public ::testing::Test {
protected:
    hosttest::TempFolder folder;
    std::string log = folder / "events.log";
};

TEST_F(EndingDeathTest, ATermOrHangUpEndsTheSessionWhateverTheWindowsAnswer)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                openEventLog(log);
                installEndingSignals();
                makeWindow("frame", nullptr);
                makeWindow("second", nullptr);
                std::raise(signal);
                // The grace runs.
                if (!endingOnSignal() || endingExitCode() != 128 + signal || ::alarm(0) == 0)
                    std::_Exit(3);
                const bool quit = runLoop();
                check("second 0x11 0\nframe 0x11 0\nsecond 0x16 0x1\nframe 0x16 0x1\n", true, quit, log,
                      std::string(" signal ") + signalName(signal) + "\n");
            },
            testing::ExitedWithCode(0), "")
            << signalName(signal);
    }
}

// A logout's SIGTERM and a desktop's SIGHUP pending together (the program
// busy, or stopped): the system hands the SIGHUP over first, and the end is
// the termination's all the same.
TEST_F(EndingDeathTest, ATermAndAHangUpPendingTogetherEndAsTheTerm)
{
    for (const bool termFirst : {true, false}) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                openEventLog(log);
                installEndingSignals();
                makeWindow("frame", nullptr);
                sigset_t both;
                sigemptyset(&both);
                sigaddset(&both, SIGTERM);
                sigaddset(&both, SIGHUP);
                sigprocmask(SIG_BLOCK, &both, nullptr);
                std::raise(termFirst ? SIGTERM : SIGHUP);
                std::raise(termFirst ? SIGHUP : SIGTERM);
                sigprocmask(SIG_UNBLOCK, &both, nullptr);
                if (endingExitCode() != 128 + SIGTERM || !endingOnSignal())
                    std::_Exit(3);
                const bool quit = runLoop();
                if (hosttest::readText(log).find("SIGHUP") != std::string::npos)
                    std::_Exit(4);
                check("frame 0x11 0\nframe 0x16 0x1\n", true, quit, log, " signal SIGTERM\n");
            },
            testing::ExitedWithCode(0), "")
            << (termFirst ? "the termination sent first" : "the hang-up sent first");
    }
}

// A display whose work is noted among what the windows were told; its
// connection may be lost during that work.
class NotingDisplay : public Display {
public:
    explicit NotingDisplay(bool losesConnection) : losesConnection_(losesConnection) {}
    void beginPass() override
    {
        told() += "display\n";
        if (losesConnection_)
            requestSessionEnd(kHangUpExitCode);
    }
    void waitForInput(bool) override {}

private:
    bool losesConnection_;
};

// In a pass of the loop the end asked for runs before the display's work,
// which may meet the display gone in the same instant; one asked for during
// that work runs in the same pass.
TEST_F(EndingDeathTest, APassRunsTheEndBeforeTheDisplaysWorkAndOneAskedDuringIt)
{
    const struct {
        bool term;
        bool losesConnection;
        const char* told;
        int exitCode;
    } rows[] = {
        {true, false, "frame 0x11 0\nframe 0x16 0x1\ndisplay\n", 128 + SIGTERM},
        {false, true, "display\nframe 0x11 0\nframe 0x16 0x1\n", kHangUpExitCode},
        {true, true, "frame 0x11 0\nframe 0x16 0x1\ndisplay\n", 128 + SIGTERM},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                useDisplay(std::make_unique<NotingDisplay>(row.losesConnection));
                installEndingSignals();
                makeWindow("frame", nullptr);
                if (row.term)
                    std::raise(SIGTERM);
                MSG msg;
                peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
                const bool ok = told() == row.told && endingExitCode() == row.exitCode;
                if (!ok)
                    std::fprintf(stderr, "told:\n%sexit code %d\n", told().c_str(), endingExitCode());
                std::fflush(stderr);
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << row.told;
    }
}

TEST_F(EndingDeathTest, AnInterruptClosesTheMainWindow)
{
    EXPECT_EXIT(
        {
            uitest::HeadlessWorld world;
            openEventLog(log);
            installEndingSignals();
            makeWindow("hidden", nullptr);
            showWindow(makeWindow("frame", nullptr), SW_SHOW);
            makeWindow("helper", nullptr);
            std::raise(SIGINT);
            // No grace: the close may ask, and a question left a while
            // unanswered must not end the program unsaved.
            if (::alarm(0) != 0)
                std::_Exit(3);
            const bool quit = runLoop();
            check("frame 0x112 0xf060\n", false, quit, log, " signal SIGINT\n");
        },
        testing::ExitedWithCode(0), "");
}

// A close is a request until the program answers; a session's end (a
// signal, the time limit) overrides it whatever the answer.
TEST_F(EndingDeathTest, ACloseEndsNothingUntilTheProgramAcceptsIt)
{
    constexpr const char* kClose = "frame 0x112 0xf060\n";
    constexpr const char* kSessionEnd = "frame 0x11 0\nframe 0x16 0x1\n";
    const struct {
        const char* steps;  // INT, TERM, HUP: a signal; limit: the time limit; lost: a lost display;
                            // loop: a run of the loop; show: the main window shown; stay, closes:
                            // the program's answer
        std::string told;
        int exitCode;
        bool onSignal;
    } rows[] = {
        {"show INT loop", kClose, -1, false},
        {"show INT loop stay", kClose, -1, false},
        {"show INT loop stay INT loop", std::string(kClose) + kClose, -1, false},
        {"show INT loop stay TERM loop", std::string(kClose) + kSessionEnd, 128 + SIGTERM, true},
        {"show INT loop closes", kClose, 128 + SIGINT, true},
        {"show INT loop closes INT loop", std::string(kClose) + kClose, 128 + SIGINT, true},
        {"show INT loop closes TERM loop", std::string(kClose) + kSessionEnd, 128 + SIGTERM, true},
        {"show INT loop TERM loop", std::string(kClose) + kSessionEnd, 128 + SIGTERM, true},
        {"show INT loop limit loop closes", std::string(kClose) + kSessionEnd, 124, false},
        {"show TERM INT loop", kSessionEnd, 128 + SIGTERM, true},
        // Two presses before the loop runs: the close box pressed twice.
        {"show INT INT loop", std::string(kClose) + kClose, -1, false},
        {"show INT loop stay INT INT loop", std::string(kClose) + kClose + kClose, -1, false},
        {"show INT INT loop closes", std::string(kClose) + kClose, 128 + SIGINT, true},
        // One logout signals the program and its starter, a desktop adds a
        // hang-up: the end under way goes on, with the first one's code.
        {"show TERM TERM loop", kSessionEnd, 128 + SIGTERM, true},
        {"show TERM loop HUP loop", kSessionEnd, 128 + SIGTERM, true},
        {"show limit HUP loop", kSessionEnd, 124, false},
        {"show limit TERM loop", kSessionEnd, 124, false},
        // A termination before the loop took a hang-up's end (or a lost
        // display's) takes it over; once taken, the hang-up's stands.
        {"show HUP TERM loop", kSessionEnd, 128 + SIGTERM, true},
        {"show lost TERM loop", kSessionEnd, 128 + SIGTERM, true},
        {"show HUP loop TERM loop", kSessionEnd, kHangUpExitCode, true},
        {"show lost loop TERM loop", kSessionEnd, kHangUpExitCode, false},
        {"show lost HUP loop", kSessionEnd, kHangUpExitCode, false},
        // An answer to a question asked before the close reached the program
        // is not the close's.
        {"show INT stay loop closes", kClose, 128 + SIGINT, true},
        // A close waits for a window to close.
        {"INT loop show loop", kClose, -1, false},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                installEndingSignals();
                HWND frame = makeWindow("frame", nullptr);
                std::string steps = row.steps;
                for (size_t at = 0; at < steps.size();) {
                    const size_t end = std::min(steps.find(' ', at), steps.size());
                    const std::string step = steps.substr(at, end - at);
                    at = end + 1;
                    if (step == "INT")
                        std::raise(SIGINT);
                    else if (step == "TERM")
                        std::raise(SIGTERM);
                    else if (step == "HUP")
                        std::raise(SIGHUP);
                    else if (step == "limit")
                        requestSessionEnd(124);
                    else if (step == "lost")
                        requestSessionEnd(kHangUpExitCode);
                    else if (step == "loop")
                        runLoop();
                    else if (step == "show")
                        showWindow(frame, SW_SHOW);
                    else
                        answerClose(step == "closes");
                }
                const bool ok = told() == row.told && endingExitCode() == row.exitCode &&
                                endingUnderway() == (row.exitCode >= 0) && endingOnSignal() == row.onSignal;
                if (!ok)
                    std::fprintf(stderr, "told:\n%sexit code %d, on a signal %d\n", told().c_str(), endingExitCode(),
                                 int(endingOnSignal()));
                std::fflush(stderr);
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << row.steps;
    }
}

// Ctrl+C presses that waited together (the program busy, or stopped) reach
// it one at a time, as far apart on its clock as they came, so that a
// question that takes a second close a second after the first as its yes
// tells the two apart; two that came at once come at once. Every one
// counts, however many wait.
TEST_F(EndingDeathTest, PressesThatWaitedTogetherComeAsFarApartAsTheyCame)
{
    const struct {
        std::vector<int> gapsMs;  // before each press after the first
        std::vector<bool> aSecondApart;
    } rows[] = {
        {{0}, {false}},
        {{20, 20, 1100}, {false, false, true}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1100}, {false, false, false, false, false, false, false, false, false, false, true}},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                installEndingSignals();
                showWindow(makeWindow("frame", nullptr), SW_SHOW);
                std::raise(SIGINT);
                for (const int gap : row.gapsMs) {
                    ::usleep(useconds_t(gap) * 1000);
                    std::raise(SIGINT);
                }
                const size_t presses = row.gapsMs.size() + 1;
                for (int i = 0; i < 10 && closeTimes().size() < presses; ++i)
                    runLoop();
                const std::vector<uint32_t>& times = closeTimes();
                bool ok = times.size() == presses;
                for (size_t i = 1; ok && i < presses; ++i) {
                    const uint32_t apart = times[i] - times[i - 1];
                    ok = (apart >= 1000) == row.aSecondApart[i - 1] && apart < 2000;
                }
                for (const uint32_t at : times)
                    std::fprintf(stderr, "a close at %u\n", at);
                std::fflush(stderr);
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << row.gapsMs.size() + 1 << " presses";
    }
}

// A CD dialog's question (answerUnlessEnding) cannot be closed as the main
// window is (its close is one of its answers) and leaves the program no
// room for its own question: a Ctrl+C while it asks, or one waiting as it
// begins, ends the session in order with the interrupt's code, and the
// dialog's answer is nobody's.
TEST_F(EndingDeathTest, ACtrlCWhileACDDialogAsksEndsTheSession)
{
    const struct {
        const char* name;
        bool waiting;        // a Ctrl+C not yet taken as the dialog begins
        bool during;         // a Ctrl+C while it asks
        bool askedBefore;    // a close handed over before (its question up)
        bool asked;          // the dialog is shown
    } rows[] = {
        {"while it asks", false, true, false, true},
        {"waiting as it begins", true, false, false, false},
        {"a second one while it asks", false, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(log.c_str());
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                openEventLog(log);
                installEndingSignals();
                showWindow(makeWindow("frame", nullptr), SW_SHOW);
                if (row.askedBefore) {
                    std::raise(SIGINT);
                    runLoop();
                }
                if (row.waiting)
                    std::raise(SIGINT);
                bool asked = false;
                const std::optional<int> answer = answerUnlessEnding([&] {
                    asked = true;
                    if (row.during)
                        std::raise(SIGINT);
                    return 2;
                });
                if (answer || asked != row.asked || endingExitCode() != 128 + SIGINT || !endingOnSignal() ||
                    ::alarm(0) == 0)
                    std::_Exit(3);
                // A Ctrl+C after it adds nothing.
                std::raise(SIGINT);
                const bool quit = runLoop();
                const std::string closes = row.askedBefore ? "frame 0x112 0xf060\n" : "";
                check(closes + "frame 0x11 0\nframe 0x16 0x1\n", true, quit, log,
                      row.askedBefore ? " signal SIGINT\n" : "");
            },
            testing::ExitedWithCode(0), "");
        // One line for the close, one for the end.
        const std::string logged = hosttest::readText(log);
        size_t lines = 0;
        for (size_t at = logged.find(" signal SIGINT\n"); at != std::string::npos;
             at = logged.find(" signal SIGINT\n", at + 1))
            ++lines;
        EXPECT_EQ(lines, row.askedBefore ? 2u : 1u) << logged;
    }
}

// An end on a signal that the program's loop never took (the program ended
// before its first pass) says its signal before the exit line all the same;
// one the loop took says it once.
TEST_F(EndingDeathTest, EveryEndOnASignalSaysItsSignal)
{
    const struct {
        const char* name;
        bool taken;
        int status;
        const char* lines;
    } rows[] = {
        {"never taken", false, 128 + SIGTERM, " signal SIGTERM\n exit 143\n"},
        {"taken", true, 128 + SIGTERM, " signal SIGTERM\n exit 143\n"},
        {"an exit of its own", false, 3, " exit 3\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(log.c_str());
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                startWithLog(log);
                makeWindow("frame", nullptr);
                std::raise(SIGTERM);
                if (row.taken)
                    runLoop();
                logExitLine(row.status);
                std::_Exit(row.status);
            },
            testing::ExitedWithCode(row.status), "");
        std::string lines;
        for (const std::string& line : hosttest::splitLines(hosttest::readText(log))) {
            if (line.find(" signal ") != std::string::npos || line.find(" exit ") != std::string::npos)
                lines += line.substr(line.find(' ')) + "\n";
        }
        EXPECT_EQ(lines, row.lines);
    }
}

TEST_F(EndingDeathTest, AFurtherEndOfTheSessionLetsTheEndFinish)
{
    const struct {
        int first;  // 0: the time limit
        int further;
        int exitCode;
    } rows[] = {{SIGTERM, SIGTERM, 128 + SIGTERM},
                {SIGTERM, SIGHUP, 128 + SIGTERM},
                // The loop has not taken the hang-up: the termination takes it over.
                {SIGHUP, SIGTERM, 128 + SIGTERM},
                {SIGHUP, SIGHUP, 128 + SIGHUP},
                {0, SIGHUP, 124}};
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                installEndingSignals();
                if (row.first)
                    std::raise(row.first);
                else
                    requestSessionEnd(124);
                std::raise(row.further);
                std::raise(row.further);
                // Still here, with the end's code and the first one's grace
                // running: only the grace ends the process at once.
                if (endingExitCode() != row.exitCode || ::alarm(0) == 0)
                    std::_Exit(3);
                std::raise(SIGALRM);
                std::_Exit(0);
            },
            testing::ExitedWithCode(row.exitCode), "")
            << row.first << " " << row.further;
    }
    // An interrupt is no end of the session: before it, while it waits for
    // its answer, and after one, it ends nothing at once.
    EXPECT_EXIT(
        {
            installEndingSignals();
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

volatile std::sig_atomic_t gOwnAlarms = 0;

void countAlarm(int)
{
    gOwnAlarms = gOwnAlarms + 1;
}

TEST_F(EndingDeathTest, TheAlarmStaysFreeUntilAnEndIsUnderWay)
{
    // Another part of the process times with SIGALRM (a test driver, a
    // library): its alarms end nothing, before or after the signals are set.
    EXPECT_EXIT(
        {
            std::signal(SIGALRM, countAlarm);
            installEndingSignals();
            std::raise(SIGALRM);
            std::_Exit(gOwnAlarms == 1 && !endingUnderway() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Once an end is under way the alarm is the grace's: it ends the process
    // with the end's code.
    EXPECT_EXIT(
        {
            installEndingSignals();
            requestSessionEnd(124);
            std::raise(SIGALRM);
            std::_Exit(0);
        },
        testing::ExitedWithCode(124), "");
}

// A write-back that never ends.
int stallTheWrite(SafeSaveStep step, int)
{
    if (step == SafeSaveStep::Write) {
        for (;;)
            ::pause();
    }
    return 0;
}

// The grace cuts the end short with the end's code, and says so in the
// event log and on stderr, with what the end was doing when it is known.
TEST_F(EndingDeathTest, TheGraceRunningOutIsSaid)
{
    const struct {
        const char* end;  // stalled: a SIGTERM, then a save that stalls for the whole grace;
                          // untaken: the time limit the loop never took; taken: a hang-up it took
        int code;
        std::string line;
        std::string said;
    } rows[] = {
        {"stalled", 128 + SIGTERM, "grace-over 143 write-back", " \\(write-back\\); exit code 143"},
        {"untaken", 124, "grace-over 124 not-taken", " \\(not-taken\\); exit code 124"},
        {"taken", kHangUpExitCode, "grace-over 129", "; exit code 129"},
    };
    for (const auto& row : rows) {
        const std::string rowLog = folder / (std::string(row.end) + ".log");
        EXPECT_EXIT(
            {
                openEventLog(rowLog);
                installEndingSignals();
                if (row.end == std::string("stalled")) {
                    // The grace's own alarm, 5 seconds on, ends it.
                    std::raise(SIGTERM);
                    setSafeSaveProbe(stallTheWrite);
                    safeSaveHost(folder / "user1GP.DAT", "x", 1);
                } else {
                    if (row.end == std::string("untaken")) {
                        requestSessionEnd(124);
                    } else {
                        std::raise(SIGHUP);
                        takeEndingRequest();
                    }
                    std::raise(SIGALRM);
                }
                std::_Exit(0);
            },
            testing::ExitedWithCode(row.code), ": the end was cut short after 5 seconds" + row.said + "\n")
            << row.end;
        const std::string logged = hosttest::readText(rowLog);
        EXPECT_NE(logged.find(" " + row.line + "\n"), std::string::npos) << logged;
    }
}

// Once the exit line is written the grace is over and the rest of the exit
// has a bound of its own: an exit that hangs after its line (a library's
// exit work on a dead connection, a flush into a pipe nobody reads) leaves
// with its status a few seconds later and says so on stderr. An end that
// comes meanwhile changes nothing, and a line written after the exit line
// is dropped: the exit line stays the event log's last.
TEST_F(EndingDeathTest, AnExitThatHangsAfterItsLineLeavesWithItsStatus)
{
    const struct {
        const char* name;
        bool term;  // the exit is a SIGTERM's
        int status;
    } rows[] = {
        {"a session's end", true, 128 + SIGTERM},
        {"the program's own end", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(log.c_str());
        EXPECT_EXIT(
            {
                startWithLog(log);
                if (row.term) {
                    std::raise(SIGTERM);
                    takeEndingRequest();
                }
                logExitLine(row.status);
                std::raise(SIGHUP);
                logEventInSignal("display-lost", ":0");
                logEvent("audio", "late");
                for (;;)
                    ::pause();
            },
            testing::ExitedWithCode(row.status),
            "the exit did not end within " + std::to_string(kExitWorkSeconds) +
                " seconds of its exit line; exit code " + std::to_string(row.status) +
                "\n");
        const std::string logged = hosttest::readText(log);
        const std::vector<std::string> lines = hosttest::splitLines(logged);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(" exit " + std::to_string(row.status)), std::string::npos) << logged;
        EXPECT_EQ(logged.find("grace-over"), std::string::npos) << logged;
    }
}

// A pipe whose reader has gone (here the event log's) fails the write; the
// program goes on.
TEST_F(EndingDeathTest, AClosedPipeEndsNothing)
{
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            installEndingSignals();
            ignoreBrokenPipes();
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            openEventLog(fifo);
            ::close(reader);
            logEvent("start", "nobody reads");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(EndingDeathTest, TheTimeLimitEndsTheSessionWithoutASignal)
{
    EXPECT_EXIT(
        {
            uitest::HeadlessWorld world;
            openEventLog(log);
            makeWindow("frame", nullptr);
            requestSessionEnd(124);
            requestSessionEnd(7);
            const bool quit = runLoop();
            if (endingOnSignal() || endingExitCode() != 124 || !endingUnderway())
                std::_Exit(3);
            check("frame 0x11 0\nframe 0x16 0x1\n", true, quit, log, "");
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
