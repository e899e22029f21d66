#pragma once
// Shared ground of the launcher's tests: the launcher's own hooks and
// resources (QV.rsc beside the test program), an install folder that is
// the current folder, a CD folder, and the dialogs as the event log has
// them.
#include "tests/qmx/hostdialogs.h"
#include "tests/qvpw32/programtest.h"

#include "qvcheck.h"
#include "qvres.h"

#include "qmxtrace.h"
#include "windlog.h"

#include "host/system/paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace launchertest {

class LauncherTest : public programtest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        instance_.programFile = host::runningProgramFile();
        gInstance = &instance_;
        here_ = std::make_unique<programtest::ScopedFolder>(install_.path());
    }

    void TearDown() override
    {
        while (resFileCount > 0)
            resCloseFile(resFileTable[resFileCount - 1]);
        qmxtest::dialogWatcher() = nullptr;
        here_.reset();
        gInstance = nullptr;
        ProgramTest::TearDown();
    }

    // The dialogs shown so far: "3040 \"Quillmoor\" pressed 1001 -> 1".
    std::vector<std::string> dialogs() const { return qmxtest::loggedDialogs(logPath()); }

    // Files of the install folder (the current folder) and of the CD, by
    // relative host path; Windows paths of the folders, with a backslash.
    const qmxtest::Folder& install() const { return install_; }
    const qmxtest::Folder& cd() const { return cd_; }
    std::string cdPath() const { return host::paths().toWindows(cd_.path().string()).value() + "\\"; }
    std::string installPath() const { return host::paths().toWindows(install_.path().string()).value() + "\\"; }

    // A world whose only window is the dialogs' owner, as the launcher's
    // window is while it checks the system.
    void startChecks(std::map<std::string, std::string> settings = {})
    {
        startWorld("", std::move(settings));
        host::WindowClass owner;
        owner.procedure = qmxtest::dialogOwnerProc;
        owner.name = "QVDIALOGOWNER";
        host::registerClass(owner);
        gWnd = host::createWindow(owner.name, "owner", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    }

private:
    host::Instance instance_;
    qmxtest::Folder install_;
    qmxtest::Folder cd_;
    std::unique_ptr<programtest::ScopedFolder> here_;
};

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return qmxtest::bytesOf(text);
}

} // namespace launchertest
