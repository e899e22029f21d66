#pragma once
// Shared ground of the shell's tests: a headless world with the virtual
// clock and a timeline, a Windows folder with or without WinG, an event
// log, the toy program, and the library's shell and screen globals as a
// fresh program has them, before and after each test.
#include "hostdialogs.h"
#include "screencolours.h"
#include "shellglobals.h"
#include "tests/host/temp_folder.h"
#include "toyprogram.h"

#include "frame.h"
#include "wapplic.h"
#include "wdibutil.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include "host/drawing/pixels.h"
#include "host/system/program_resources.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "tests/host/uitest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shelltest {

enum class Buffer { WinGTopDown, WinGBottomUp, Dib };

inline const char* bufferName(Buffer kind)
{
    switch (kind) {
    case Buffer::WinGTopDown:
        return "WinG top-down";
    case Buffer::WinGBottomUp:
        return "WinG bottom-up";
    case Buffer::Dib:
        return "DIB";
    }
    return "";
}

class ShellTest : public qmxtest::QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        savedSettings_ = host::settings();
        resetShell();
        toy::reset();
    }

    void TearDown() override
    {
        TermVScreen();
        world_.reset();
        host::openEventLog("");
        host::useSettings(savedSettings_);
        host::resetDialogAnswers();
        host::resetScreenFormat();
        resetShell();
        toy::clear();
        QmxTest::TearDown();
    }

    // A fresh headless world with this timeline, on a machine with WinG
    // (recommending the bottom-up layout when asked) or without it.
    void startWorld(const std::string& timeline = "", bool wing = true, bool bottomUp = false)
    {
        world_.reset();
        windows_ = std::make_unique<qmxtest::Folder>();
        if (wing)
            windows_->write("SYSTEM/WING32.DLL", qmxtest::bytesOf("WinG"));
        else
            windows_->write("SYSTEM/README", qmxtest::bytesOf("no WinG"));
        host::useSettings(host::Settings::fromPairs({{"windows", windows_->path().string()},
                                                     {"wing-layout", bottomUp ? "bottom-up" : "top-down"},
                                                     {"event-log", logPath()}}));
        host::openEventLog(logPath());
        host::resetDialogAnswers();
        world_ = std::make_unique<uitest::HeadlessWorld>(timeline);
    }

    std::string windowsFolder() const { return windows_ ? windows_->path().string() : std::string(); }
    std::string logPath() const { return logs_ / "events.log"; }
    // The dialogs the runs showed, as the event log has them.
    std::vector<std::string> dialogsLogged() const { return qmxtest::loggedDialogs(logPath()); }
    // A fresh event log.
    void forgetLogged() const
    {
        std::remove(logPath().c_str());
        host::openEventLog(logPath());
    }

    int runProgram(const std::string& commandLine = "")
    {
        host::Instance instance;
        instance.programFile = host::runningProgramFile();
        return WinMain(&instance, nullptr, commandLine.c_str(), host::SW_SHOWNORMAL);
    }

    // The window and buffer as WinMain and the program's checks leave them,
    // without the program: a screen of this size and depth, the window
    // 2 pixels wider, the buffer of this kind and the clip the whole buffer.
    // A test may put its own procedure in front of MainWndProc.
    void openScreen(Buffer kind, int width = 640, int height = 480, int depth = 8,
                    host::WNDPROC procedure = MainWndProc, const std::string& timeline = "")
    {
        // A screen a test opened before goes first, with the world it was on.
        TermVScreen();
        host::setScreenFormat(host::ScreenFormat{width, height, depth, 1});
        startWorld(timeline, kind != Buffer::Dib, kind == Buffer::WinGBottomUp);
        // The last world's window went with WM_DESTROY's quit.
        resetShell();
        host::WindowClass windowClass;
        windowClass.style = host::CS_BYTEALIGNCLIENT | host::CS_CLASSDC;
        windowClass.procedure = procedure;
        windowClass.name = "QMXTEST";
        host::registerClass(windowClass);
        gWnd = host::createWindow("QMXTEST", "screen", host::WS_POPUP, 0, 0, width + 2, height, nullptr);
        host::showWindow(gWnd, host::SW_SHOWNORMAL);
        host::updateWindow(gWnd);
        gUseWING = kind == Buffer::Dib ? 0 : 1;
        gUseDib = kind == Buffer::Dib ? 1 : 0;
        gNumColors = depth == 8 ? 256 : 0;
        InitVScreen();
        cClearClip();
    }

    // Opens a data file holding these resources as the first data file.
    void openData(const std::vector<tools::ContainerResource>& resources)
    {
        CloseDLLs();
        data_ = std::make_unique<qmxtest::Folder>();
        const std::string path = data_->write("GRAPHIC.DAT", qmxtest::buildContainer(resources));
        DLLInfo[kGraphicFile] = xLoadLibrary(path.c_str());
        ASSERT_NE(DLLInfo[kGraphicFile], 0);
    }

    static void resetShell() { resetShellGlobals(); }

    std::unique_ptr<uitest::HeadlessWorld> world_;

private:
    host::Settings savedSettings_;
    hosttest::TempFolder logs_;
    // The single-instance locks live in a folder of the test's own: test
    // processes running at once (one per test) never meet as second copies,
    // whatever title their build gives the window.
    hosttest::TempFolder locks_;
    hosttest::ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", locks_.path().c_str()};
    std::unique_ptr<qmxtest::Folder> windows_;
    std::unique_ptr<qmxtest::Folder> data_;
};

} // namespace shelltest
