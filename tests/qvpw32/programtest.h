#pragma once
// Shared ground of the tests that run a program of the preschool program's
// shared modules (the test program, the launcher): a headless world on the
// virtual clock with a Windows folder, an event log, the single-instance
// locks in a folder of the test's own, and the program's globals as a
// fresh program has them, before and after each test.
#include "dispatch.h"
#include "syspaths.h"

#include "tests/host/uitest.h"
#include "tests/qmx/qmxtest.h"
#include "tests/qmx/shellglobals.h"

#include "graphhi.h"
#include "wapplic.h"
#include "wscreen.h"

#include "host/system/eventlog.h"
#include "host/system/program_resources.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/dialog_answers.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace programtest {

// The process's current folder, changed for a scope (made when missing).
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& folder) : saved_(std::filesystem::current_path().string())
    {
        std::filesystem::create_directories(folder);
        EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
    }
    ~ScopedFolder() { EXPECT_EQ(::chdir(saved_.c_str()), 0); }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

private:
    std::string saved_;
};

// The dispatcher's slots and the program's globals as at start.
inline void resetProgramGlobals()
{
    shelltest::resetShellGlobals();
    for (QMXPROC* slot : {&gMainNewProc, &gMainDisposeProc, &gMainIdleProc, &gKeyboardHandler, &gMouseHandler,
                          &gHelpNewProc, &gHelpDisposeProc, &gHelpIdleProc, &gPopNewProc, &gPopDisposeProc,
                          &gPopIdleProc})
        *slot = nullptr;
    gTransitionFlag = 0;
    gTransitionSound = 0;
    gCursorType = 0;
    gShowCursor = 1;
    gClubHouseFlag = 0;
    gCursorIndx = 0;
    FullDataPath[0] = 0;
    FullCDPath[0] = 0;
    gDataPath[0] = 0;
    // A chain left named would start at the test program's exit.
    chainAppPath[0] = 0;
    ResetDispatcher();
}

class ProgramTest : public qmxtest::QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        saved_ = host::settings();
        resetProgramGlobals();
    }

    void TearDown() override
    {
        TermVScreen();
        world_.reset();
        host::openEventLog("");
        host::useSettings(saved_);
        host::resetDialogAnswers();
        host::resetScreenFormat();
        resetProgramGlobals();
        QmxTest::TearDown();
    }

    // A fresh headless world with this timeline and these settings beside
    // the Windows folder, a fresh event log and silent sound devices.
    void startWorld(const std::string& timeline = "", std::map<std::string, std::string> settings = {},
                    const std::string& captureDir = "")
    {
        world_.reset();
        settings.emplace("windows", windows_.path());
        settings.emplace("event-log", logPath());
        settings.emplace("audio", "null");
        settings.emplace("audio-in", "null");
        host::useSettings(host::Settings::fromPairs(settings));
        std::remove(logPath().c_str());
        host::openEventLog(logPath());
        host::resetDialogAnswers();
        host::resetScreenFormat();
        world_ = std::make_unique<uitest::HeadlessWorld>(timeline, captureDir);
    }

    // The library's program start, as the program's main reaches it.
    static int runWinMain(const std::string& commandLine = "")
    {
        host::Instance instance;
        instance.programFile = host::runningProgramFile();
        return WinMain(&instance, nullptr, commandLine.c_str(), host::SW_SHOWNORMAL);
    }

    std::string logPath() const { return logs_ / "events.log"; }
    std::string windowsFolder() const { return windows_.path(); }
    std::string eventLog() const { return hosttest::readText(logPath()); }

    std::unique_ptr<uitest::HeadlessWorld> world_;

private:
    host::Settings saved_;
    hosttest::TempFolder logs_;
    hosttest::TempFolder windows_;
    hosttest::TempFolder locks_;
    hosttest::ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", locks_.path().c_str()};
};

} // namespace programtest
