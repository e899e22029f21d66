// The start at exit in this process: the CD dialog's Exit gives up, the CD
// copy found starts the product, an end under way asks nothing, and an
// ending for missing data starts nothing. The event log shows what
// happened.
#include "Creative/exitlaunch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/studiousers.h"
#include "host/system/ending.h"
#include "host/system/paths.h"
#include "omapp.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "tests/host/dialogtest.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/dialog_description.h"
#include "tools/lib/file_bytes.h"

namespace {

namespace fs = std::filesystem;

class ExitLaunch : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        // The program's own dialogs: the CD dialog of the first product.
        std::vector<uint8_t> text;
        ASSERT_TRUE(tools::readFileBytes(std::string(QV_SOURCE_DIR) + "/ompp/resources/dialog5000.dlg", text));
        tools::DialogResource dialog;
        std::string error;
        ASSERT_TRUE(tools::parseDialogDescription(std::string(text.begin(), text.end()), dialog, error)) << error;
        std::vector<uint8_t> container;
        ASSERT_TRUE(tools::writeContainer({{"DIALOG", 5000, "", tools::writeDialogTemplate(dialog)}},
                                          tools::ContainerOptions(), container, error))
            << error;
        ASSERT_TRUE(tools::writeFileBytes(folder_ / "program.rsc", container));
        savedProgram_ = OMApp::getInstanceHandle()->programFile;
        OMApp::getInstanceHandle()->programFile = folder_ / "program";

        // The product installed in install\; without a QVCREATE.INI the CD
        // path is "data\", so its HDInstall folder lies under the current
        // folder.
        hosttest::writeText(folder_ / "install/QVPW32.exe", "");
        // The suite's program the start names (starts are only logged here).
        hosttest::writeText(folder_ / "programs/QVPW32", "#!/bin/sh\n");
        fs::permissions(folder_ / "programs/QVPW32", fs::perms::owner_all);
        productPaths[0] = host::paths().toWindows(folder_ / "install").value() + "\\";
        exitProductIndex = 0;
        exitCommand = productPaths[0] + "QVPW32.exe";
        exitForMissingData = false;
    }
    void TearDown() override
    {
        OMApp::getInstanceHandle()->programFile = savedProgram_;
        exitCommand.clear();
        productPaths[0].clear();
        fs::current_path(previous_);
        DialogTest::TearDown();
    }

    // The handler runs in a child, as at the end of a process: the CD path
    // it keeps then stays out of this one.
    void runHandler()
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            runAtExit();
            host::openEventLog("");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::string savedProgram_;
    fs::path previous_;
};

// The start run by the program before its exit gives the exit code: the
// CD dialog's Exit, or the dialog closed any other way, gives up (255) and
// starts nothing; once an end is under way (a SIGTERM's, the display's end)
// no dialog is shown and the end keeps its code.
TEST_F(ExitLaunch, WhatTheStartComesToIsTheExitCode)
{
    enum class End { None, Term, DisplayLost };
    const struct {
        const char* name;
        bool cdCopy;
        const char* answers;
        End end;
        int exitCode;
        std::vector<std::string> dialogs;
        bool started;
    } rows[] = {
        {"Exit", false, "5000:1001", End::None, 255, {"5000 \"Quillmoor\" pressed 1001 -> 2"}, false},
        {"closed another way", false, "5000:2", End::None, 255, {"5000 \"Quillmoor\" pressed 2 -> 0"}, false},
        {"the CD there", true, "", End::None, 0, {}, true},
        {"a SIGTERM's end under way", false, "", End::Term, 128 + SIGTERM, {}, false},
        {"the display's end under way", false, "", End::DisplayLost, host::kHangUpExitCode, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.cdCopy)
            hosttest::writeText(folder_ / "data/HDInstall/QVPW32.exe", "");
        else
            fs::remove(folder_ / "data/HDInstall/QVPW32.exe");
        fs::remove(folder_ / "events.log");
        host::openEventLog("");
        useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}, {"dialog-answers", row.answers}});
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (row.end == End::Term)
                host::setEndingOnSignal(true);
            else if (row.end == End::DisplayLost)
                host::requestSessionEnd(host::kHangUpExitCode);
            const int code = launchBeforeExit(0);
            // Run at exit after it, the handler finds nothing to do.
            runAtExit();
            host::openEventLog("");
            ::_exit(code & 0xFF);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.exitCode);
        EXPECT_EQ(logged("dialog"), row.dialogs);
        EXPECT_EQ(logged("program-start").size(), row.started ? 1u : 0u);
    }
}

TEST_F(ExitLaunch, ContinueAsksAgainUntilTheCDIsThere)
{
    useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}, {"dialog-answers", "5000:1002,1002,1001"}});
    runHandler();
    EXPECT_EQ(logged("dialog").size(), 3u);
    EXPECT_TRUE(logged("program-start").empty());

    hosttest::writeText(folder_ / "data/HDInstall/QVPW32.exe", "");
    host::openEventLog("");
    fs::remove(folder_ / "events.log");
    useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}});
    runHandler();
    EXPECT_TRUE(logged("dialog").empty());
    const std::vector<std::string> started = logged("program-start");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].rfind(exitCommand + " -> ", 0), 0u) << started[0];
}

TEST_F(ExitLaunch, NothingStartsWithoutACommandOrAfterMissingData)
{
    hosttest::writeText(folder_ / "data/HDInstall/QVPW32.exe", "");
    useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}});
    exitForMissingData = true;
    runHandler();
    exitForMissingData = false;
    exitCommand.clear();
    runHandler();
    EXPECT_TRUE(logged("program-start").empty());
    EXPECT_TRUE(logged("dialog").empty());
}

// A child registers the start, then ends as the case says; its exit code.
int endRegistered(void (*ending)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        launchAtExit(exitCommand.c_str());
        setResourceDialogHook([](int32_t) { return kDialogAnswerExit; });
        ending();
        std::exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(ExitLaunch, TheCDDialogsExitEndsWith255AndStartsNothing)
{
    hosttest::writeText(folder_ / "data/HDInstall/QVPW32.exe", "");
    useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}});
    // An ordinary end starts the product.
    EXPECT_EQ(endRegistered([] {}), 0);
    EXPECT_EQ(logged("program-start").size(), 1u);

    // Exit at dialog 4011, asked by the resource files and by the engine's
    // own lookup: the program ends at once and starts nothing.
    EXPECT_EQ(endRegistered([] { openResourceFile("Never"); }), 255);
    EXPECT_EQ(endRegistered([] { OMResFile::openResource(4242, "WAVE", -1); }), 255);
    EXPECT_EQ(logged("program-start").size(), 1u);
    EXPECT_FALSE(exitForMissingData) << "set in the children only";
}

TEST_F(ExitLaunch, ACommandTooLongForItsTextIsNotKept)
{
    // A cut command would name another program: nothing starts.
    launchAtExit(std::string(300, 'x').c_str());
    EXPECT_EQ(exitCommand, "");
    launchAtExit((productPaths[0] + "QVPW32.exe").c_str());
    EXPECT_EQ(exitCommand, productPaths[0] + "QVPW32.exe");
}

} // namespace
