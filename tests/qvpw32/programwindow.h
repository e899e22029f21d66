#pragma once
// A headless world and the program's window (gWnd), over which the older
// library's programs show their message boxes; gWnd is null again after.
#include "wapplic.h"

#include "host/ui/window.h"
#include "tests/host/uitest.h"

namespace programtest {

class ProgramWindow {
public:
    ProgramWindow()
    {
        host::WindowClass frame;
        frame.procedure = host::defWindowProc;
        frame.name = "QVPROGRAMWINDOW";
        host::registerClass(frame);
        gWnd = host::createWindow(frame.name, "program", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    }
    ~ProgramWindow() { gWnd = nullptr; }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

private:
    uitest::HeadlessWorld world_;
};

} // namespace programtest
