#pragma once
// What a benchmark of the preschool program's modules needs without the
// program: a silent effects player, the program's build record and start
// hooks, and a headless 8-bit window with the DIB screen buffer on the
// virtual clock. Included by one source of each benchmark, which defines
// its own ShellBuild with kSilence.
#include "dispatch.h"
#include "progbuild.h"
#include "qmxhooks.h"
#include "wapplic.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/window.h"

#include <memory>
#include <string>

namespace preschoolbench {

// Silence: every sound has ended at once.
inline void soundStart(int16_t) {}
inline void soundStop() {}
inline int16_t soundTest()
{
    return 0;
}
inline const SOUNDPLAYER kSilence = {soundStart, soundStop, soundTest, nullptr};

inline void noRecord() {}

// The headless window (of this class name) and the hosts it runs on; the
// screen buffer is the DIB kind, not yet made.
inline void openWindow(const std::string& windowsFolder, const char* name)
{
    host::useSettings(host::Settings::fromPairs({{"windows", windowsFolder}, {"audio", "null"}}));
    host::setScreenFormat(host::ScreenFormat{640, 480, 8, 1});
    host::useClock(std::make_unique<host::VirtualClock>());
    host::useDisplay(std::make_unique<host::HeadlessDisplay>());
    gQuitFlag = 0;
    host::WindowClass windowClass;
    windowClass.style = host::CS_BYTEALIGNCLIENT | host::CS_CLASSDC;
    windowClass.procedure = MainWndProc;
    windowClass.name = name;
    host::registerClass(windowClass);
    gWnd = host::createWindow(name, "bench", host::WS_POPUP, 0, 0, 642, 480, nullptr);
    host::showWindow(gWnd, host::SW_SHOWNORMAL);
    host::updateWindow(gWnd);
    gUseWING = 0;
    gUseDib = 1;
    gNumColors = 256;
}

inline void closeWindow()
{
    host::resetWindows();
    host::useDisplay(nullptr);
    host::useClock(nullptr);
    host::resetScreenFormat();
}

} // namespace preschoolbench

const PROGRAMBUILD& ProgramBuild()
{
    static const PROGRAMBUILD build = PreschoolProgram(preschoolbench::noRecord, preschoolbench::noRecord);
    return build;
}

int16_t CheckSystem()
{
    return 1;
}

void LogoDriver() {}
