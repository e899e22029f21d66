// The start at exit in this process: the CD dialog closed any other way
// starts nothing, the CD copy found starts the product, and an ending for
// missing data starts nothing. The event log shows what happened.
#include "Creative/exitlaunch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/studiousers.h"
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

TEST_F(ExitLaunch, TheCDDialogClosedAnyOtherWayStartsNothing)
{
    useSettings({{"programs", folder_ / "programs"}, {"starts", "log"}, {"dialog-answers", "5000:2"}});
    runHandler();
    EXPECT_EQ(logged("dialog"), std::vector<std::string>{"5000 \"Quillmoor\" pressed 2 -> 0"});
    EXPECT_TRUE(logged("program-start").empty());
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
