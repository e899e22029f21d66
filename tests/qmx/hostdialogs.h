#pragma once
// The library's dialogs as host/ shows them in the tests: a headless world
// where the "dialog-answers" setting presses each dialog's controls, the
// host event log to read the answers back from, and a main window (gWnd)
// that owns the dialogs. The main window sees each dialog come up (it loses
// the activation to it): it records "dialog shown" in the call record,
// so that tests see the dialogs in order with the library's other calls,
// and hands the dialog to the test's watcher before it is answered.
#include "qmxtest.h"

#include "wapplic.h"

#include "host/system/eventlog.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_answers.h"
#include "host/ui/window.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qmxtest {

// The "dialog" lines of an event log without their time and kind:
// "3099 \"Quillmoor\" pressed 2 -> 0", "935 cannot be shown".
inline std::vector<std::string> loggedDialogs(const std::string& logPath)
{
    std::vector<std::string> out;
    const std::string text = hosttest::readText(logPath);
    const std::string kind = " dialog ";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space, kind.size(), kind) == 0)
            out.push_back(line.substr(space + kind.size()));
    }
    return out;
}

// Called with each dialog shown over the main window, before it is answered.
using DialogWatcher = std::function<void(host::HWND dialog)>;

inline DialogWatcher& dialogWatcher()
{
    static DialogWatcher watcher;
    return watcher;
}

inline host::LRESULT dialogOwnerProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    if (message == host::WM_ACTIVATE && host::loWord(wParam) == host::WA_INACTIVE) {
        const auto next = reinterpret_cast<host::HWND>(lParam);
        if (next && host::getClassName(next) == host::kDialogClassName) {
            QMXTrace("dialog shown");
            if (dialogWatcher())
                dialogWatcher()(next);
        }
    }
    return host::defWindowProc(hwnd, message, wParam, lParam);
}

class DialogTest : public QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        saved_ = host::settings();
        answer("");
        world_ = std::make_unique<uitest::HeadlessWorld>();
        host::WindowClass owner;
        owner.procedure = dialogOwnerProc;
        owner.name = "QMXDIALOGOWNER";
        host::registerClass(owner);
        gWnd = host::createWindow(owner.name, "owner", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
        ASSERT_EQ(host::getActiveWindow(), gWnd);
    }

    void TearDown() override
    {
        dialogWatcher() = nullptr;
        gWnd = nullptr;
        gInstance = nullptr;
        world_.reset();
        host::resetScreenFormat();
        host::openEventLog("");
        host::useSettings(saved_);
        host::resetDialogAnswers();
        QmxTest::TearDown();
    }

    // The ids the next dialogs are pressed with, "3099:2,2;4011:1" (the
    // way out of a dialog once its ids are used up).
    void answer(const std::string& answers)
    {
        host::useSettings(host::Settings::fromPairs({{"event-log", logPath()}, {"dialog-answers", answers}}));
        host::openEventLog(logPath());
        host::resetDialogAnswers();
    }

    std::string logPath() const { return folder_ / "events.log"; }
    std::vector<std::string> dialogsLogged() const { return loggedDialogs(logPath()); }
    // A fresh event log.
    void forgetLogged() const
    {
        std::remove(logPath().c_str());
        host::openEventLog(logPath());
    }

private:
    hosttest::TempFolder folder_;
    std::unique_ptr<uitest::HeadlessWorld> world_;
    host::Settings saved_ = host::Settings::fromPairs({});
};

} // namespace qmxtest
