#pragma once
// Shared ground of the dispatcher's tests: the test program run headless on
// the virtual clock, with a Windows folder, an event log and the program's
// globals as a fresh program has them, before and after each test.
#include "dispatchprogram.h"

#include "dispatch.h"
#include "syspaths.h"

#include "tests/qmx/qmxtest.h"
#include "tests/qmx/shellglobals.h"
#include "tests/host/uitest.h"

#include "graphhi.h"
#include "wapplic.h"
#include "wscreen.h"

#include "host/system/eventlog.h"
#include "host/system/program_resources.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/dialog_answers.h"

#include <memory>
#include <string>

namespace dispatchtest {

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
    // A chain left named would start at the test program's exit.
    chainAppPath[0] = 0;
    ResetDispatcher();
}

class DispatchTest : public qmxtest::QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        saved_ = host::settings();
        resetProgramGlobals();
        dispatchprogram::reset(false);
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

    // A fresh headless world with this timeline.
    void startWorld(const std::string& timeline = "")
    {
        world_.reset();
        host::useSettings(host::Settings::fromPairs({{"windows", windows_.path()},
                                                     {"event-log", logPath()},
                                                     {"audio", "null"},
                                                     {"audio-in", "null"}}));
        host::openEventLog(logPath());
        host::resetDialogAnswers();
        world_ = std::make_unique<uitest::HeadlessWorld>(timeline);
    }

    // Runs the test program with the preschool program's build record or
    // the launcher's, from a fresh world.
    int run(bool launcher, const std::string& timeline = "")
    {
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(launcher);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld(timeline);
        host::Instance instance;
        instance.programFile = host::runningProgramFile();
        return WinMain(&instance, nullptr, "", host::SW_SHOWNORMAL);
    }

    std::string logPath() const { return logs_ / "events.log"; }

    std::unique_ptr<uitest::HeadlessWorld> world_;

private:
    host::Settings saved_;
    hosttest::TempFolder logs_;
    hosttest::TempFolder windows_;
    // The single-instance locks live in a folder of the test's own.
    hosttest::TempFolder locks_;
    hosttest::ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", locks_.path().c_str()};
};

} // namespace dispatchtest
