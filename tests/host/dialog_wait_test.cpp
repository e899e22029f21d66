// Headless dialogs wait in their loop for "dialog-wait" milliseconds of
// virtual time: the timeline's steps reach them meanwhile, the program's
// passes run, and an end asked for unwinds the loop; once the wait is over
// they answer themselves as before.
#include "tests/host/dialogtest.h"

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/system/ending.h"

namespace {

using namespace dialogtest;

// When, on the program's clock, the dialog got its last command.
uint32_t& waitCommandTime()
{
    static uint32_t at = 0;
    return at;
}

host::INT_PTR waitTimedProc(host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    if (message == host::WM_COMMAND)
        waitCommandTime() = host::clock().milliseconds();
    return recordingProc(dialog, message, wParam, lParam);
}

// Where a control of the question dialog is on the screen: the control
// asked for, then its centre.
struct WaitPlace {
    int id = 0;
    host::POINT centre{};
};

WaitPlace& waitPlace()
{
    static WaitPlace p;
    return p;
}

host::INT_PTR waitPlaceProc(host::HWND dialog, uint32_t message, host::WPARAM, host::LPARAM)
{
    if (message != host::WM_INITDIALOG)
        return 0;
    waitPlace().centre = centreOf(host::getDlgItem(dialog, waitPlace().id));
    host::endDialog(dialog, 0);
    return 1;
}

host::POINT waitPlaceOf(int id)
{
    waitPlace().id = id;
    const std::vector<uint8_t> bytes = bytesOf(questionDialog());
    host::dialogBoxIndirectParam(bytes.data(), bytes.size(), nullptr, &waitPlaceProc, 0, 9);
    return waitPlace().centre;
}

class DialogWaitTest : public DialogTest {
protected:
    host::INT_PTR runTimed()
    {
        const std::vector<uint8_t> bytes = bytesOf(questionDialog());
        return host::dialogBoxIndirectParam(bytes.data(), bytes.size(), nullptr, &waitTimedProc, 0, 9);
    }
};

TEST_F(DialogWaitTest, TheTimelineReachesADialogThatWaitsAndTheWaitAnswersIt)
{
    const host::POINT exit = waitPlaceOf(1002);
    const std::string clickExit = "at 200 click " + std::to_string(exit.x) + " " + std::to_string(exit.y);
    const struct {
        const char* what;
        const char* wait;
        std::string timeline;
        const char* answers;
        std::vector<int> commands;
        host::INT_PTR result;
        uint32_t answeredAt;
    } rows[] = {
        {"a click on its button", "1000", clickExit, "", {1002}, 1, 200},
        {"Escape", "1000", "at 200 key Esc", "", {2}, 0, 200},
        {"Enter, its default button", "1000", "at 200 key Enter", "", {1001}, 2, 200},
        {"its accelerator", "1000", "at 200 key x", "", {1002}, 1, 200},
        {"the window's close", "1000", "at 200 close", "", {2}, 0, 200},
        {"nothing: its way out once the wait is over", "1000", "", "", {1002}, 1, 1000},
        {"the setting's ids once the wait is over", "1000", "", "9:1601,1001", {1601, 1001}, 2, 1000},
        {"a step due as the wait ends comes after the answer", "1000", "at 1000 key Esc", "", {1002}, 1, 1000},
        {"a step after the wait", "1000", "at 1500 key Esc", "", {1002}, 1, 1000},
        {"no wait: answered before a step due as it shows", "0", "at 0 key Esc", "", {1002}, 1, 0},
        {"no wait by default", "", "at 0 key Esc", "", {1002}, 1, 0},
    };
    for (const auto& row : rows) {
        record() = Record();
        world_.reset();
        world_ = std::make_unique<uitest::HeadlessWorld>(row.timeline);
        std::map<std::string, std::string> pairs{{"dialog-answers", row.answers}};
        if (*row.wait)
            pairs["dialog-wait"] = row.wait;
        useSettings(pairs);
        EXPECT_EQ(runTimed(), row.result) << row.what;
        EXPECT_EQ(record().commands, row.commands) << row.what;
        EXPECT_EQ(waitCommandTime(), row.answeredAt) << row.what;
        EXPECT_EQ(host::findWindow(host::kDialogClassName, nullptr), nullptr) << row.what;
    }
}

// The program's own work done at each pass of its loop (a timer of its
// own) goes on while a dialog waits, on the moving clock.
TEST_F(DialogWaitTest, TheProgramsPassesRunWhileADialogWaits)
{
    useSettings({{"dialog-wait", "1000"}});
    uint32_t firedAt = 0;
    host::setPassHook([&] {
        if (firedAt == 0 && host::clock().milliseconds() >= 300)
            firedAt = host::clock().milliseconds();
    });
    EXPECT_EQ(runTimed(), 1);
    host::setPassHook(nullptr);
    EXPECT_EQ(firedAt, 300u);
    EXPECT_EQ(waitCommandTime(), 1000u);
}

// Dialogs opened from a dialog's command wait each for its own time; the
// first answers once the second has gone.
TEST_F(DialogWaitTest, ADialogOpenedWhileAnotherWaitsWaitsItsOwnTime)
{
    world_.reset();
    world_ = std::make_unique<uitest::HeadlessWorld>("at 200 key k\nat 700 key Esc");
    useSettings({{"dialog-wait", "1000"}});
    static std::vector<std::string> seen;
    seen.clear();
    auto outerProc = [](host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM) -> host::INT_PTR {
        if (message != host::WM_COMMAND)
            return message == host::WM_INITDIALOG;
        const int id = host::loWord(wParam);
        seen.push_back(std::to_string(id) + " at " + std::to_string(host::clock().milliseconds()));
        if (id == 1601) {
            const std::vector<uint8_t> bytes = bytesOf(questionDialog());
            seen.push_back("inner " + std::to_string(host::dialogBoxIndirectParam(bytes.data(), bytes.size(), dialog,
                                                                                   &waitTimedProc, 0, 10)));
        } else {
            host::endDialog(dialog, id);
        }
        return 1;
    };
    const std::vector<uint8_t> bytes = bytesOf(questionDialog());
    EXPECT_EQ(host::dialogBoxIndirectParam(bytes.data(), bytes.size(), nullptr, outerProc, 0, 9), 1002);
    EXPECT_EQ(seen, (std::vector<std::string>{"1601 at 200", "inner 0", "1002 at 1000"}));
    EXPECT_EQ(waitCommandTime(), 700u);
}

// The program's start with these host settings: its event log, its exit
// line and the ending signals.
void startWaitingProgram(std::vector<std::string> settings)
{
    settings.insert(settings.begin(), "dialog_wait_test");
    std::vector<char*> argv;
    for (std::string& arg : settings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    host::startProcess(int(settings.size()), argv.data());
}

TEST_F(DialogWaitTest, AMalformedWaitIsReportedAtTheStart)
{
    for (const char* bad : {"soon", "-5", "1.5", "99999999999"}) {
        const std::string log = folder_ / "bad.log";
        EXPECT_EXIT(
            {
                startWaitingProgram({"--host-event-log=" + log, std::string("--host-dialog-wait=") + bad});
                std::_Exit(host::dialogWaitMs() == 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), std::string("host setting dialog-wait: not a number of milliseconds: ") + bad)
            << bad;
        EXPECT_NE(hosttest::readText(log).find(std::string(" settings-error dialog-wait ") + bad + "\n"),
                  std::string::npos)
            << bad;
        std::filesystem::remove(log);
    }
}

// Shows the question dialog over a frame, its wait 1000 ms, and runs the
// program's loop after it; exits with the code its quit gives.
[[noreturn]] void endWhileTheDialogWaits(const std::string& log, const char* timeline, uint32_t timeLimit)
{
    startWaitingProgram({"--host-event-log=" + log, "--host-dialog-wait=1000"});
    uitest::HeadlessWorld world;
    host::HeadlessOptions options;
    options.steps = uitest::steps(timeline);
    options.timeLimitMs = timeLimit;
    host::useDisplay(std::make_unique<host::HeadlessDisplay>(std::move(options)));
    host::WindowClass frameClass;
    frameClass.name = "Frame";
    frameClass.procedure = &host::defWindowProc;
    host::registerClass(frameClass);
    host::HWND frame = host::createWindow("Frame", "", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    const std::vector<uint8_t> bytes = bytesOf(questionDialog());
    const host::INT_PTR result = host::dialogBoxIndirectParam(bytes.data(), bytes.size(), frame, &waitTimedProc, 0, 9);
    host::logEvent("test", "dialog returned " + std::to_string(result) + " at " +
                               std::to_string(host::clock().milliseconds()));
    host::MSG msg;
    while (host::getMessage(msg, nullptr, 0, 0))
        host::dispatchMessage(msg);
    std::exit(int(msg.wParam));
}

// A signal step (or the time limit) while a dialog waits ends the session
// in order: the dialog's loop gives way to the end, the program's loop
// takes the quit and the process ends with the end's code.
TEST_F(DialogWaitTest, AnEndWhileADialogWaitsUnwindsItsLoop)
{
    const struct {
        const char* timeline;
        uint32_t timeLimit;
        int exitCode;
        const char* said;
    } rows[] = {
        {"at 300 signal TERM", 0, 128 + SIGTERM, "signal SIGTERM"},
        {"at 300 signal HUP", 0, 128 + SIGHUP, "signal SIGHUP"},
        {"", 300, host::kTimeLimitExitCode, "time-limit 300"},
    };
    for (const auto& row : rows) {
        const std::string log = folder_ / (std::to_string(row.exitCode) + ".log");
        EXPECT_EXIT(endWhileTheDialogWaits(log, row.timeline, row.timeLimit), testing::ExitedWithCode(row.exitCode),
                    "")
            << row.timeline;
        const std::string logged = hosttest::readText(log);
        size_t at = 0;
        for (const std::string& line : {std::string(row.said), std::string("dialog 9 \"Question\" -> 0"),
                                       std::string("test dialog returned 0 at 300"),
                                       "exit " + std::to_string(row.exitCode)}) {
            const size_t found = logged.find(" " + line + "\n", at);
            EXPECT_NE(found, std::string::npos) << line << " in order in:\n" << logged;
            at = found == std::string::npos ? at : found;
        }
    }
}

} // namespace
