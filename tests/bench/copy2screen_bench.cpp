// The older library's Copy2Screen of the whole stage: the window repaints
// at once and copies the working half of the screen buffer through the
// palette onto its surface. Each buffer kind is timed against a memcpy of
// the bytes the surface takes (640 x 480 at its depth) in the same run;
// the counter "ratio" is the copy's time over the memcpy's, "goal" its bound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qmxhooks.h"
#include "wapplic.h"
#include "wqmxres.h"
#include "wresfile.h"
#include "wscreen.h"

#include "host/system/clock.h"
#include "host/system/paths.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/window.h"
#include "tools/lib/container_writer.h"

#include "tests/host/temp_folder.h"

// The program's hooks: the benchmark runs no program.
QMXPROC gMainNewProc;
QMXPROC gKeyboardHandler;
int16_t gCursorType;
USER_INFO* gUser;
int16_t CheckWINGDLL() { return 1; }
int16_t CheckSystem() { return 1; }
void PollEventQueue() {}
void ProcessEvent() {}
void CheckTerminate() {}
void EndSessionSave() {}
void LogoDriver() {}
void MarkPlayerRec() {}
void SetWatchCursor() {}
void SetArrowCursor() {}
void ResetTimer() {}
char FullCDPath[260];
void ErrorMsg(const char*) {}
char* GetDataPath()
{
    static char path[] = "C:\\";
    return path;
}
const SHELLBUILD& ShellBuild()
{
    return kPreschoolShell;
}

namespace {

constexpr int16_t kPalette = 500;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// A machine with WinG, a screen of this depth, the library's window and
// buffer of this kind, and a palette set up from a QVGB resource.
class Stage {
public:
    Stage(bool wing, int depth)
    {
        hosttest::writeText(folder_ / "windows/SYSTEM/WING32.DLL", "");
        host::useSettings(host::Settings::fromPairs({{"windows", folder_ / "windows"}}));
        host::setScreenFormat(host::ScreenFormat{640, 480, depth, 1});
        host::useClock(std::make_unique<host::VirtualClock>());
        host::useDisplay(std::make_unique<host::HeadlessDisplay>());
        // The last stage's window left with WM_DESTROY's quit.
        gQuitFlag = 0;

        host::WindowClass windowClass;
        windowClass.style = host::CS_BYTEALIGNCLIENT | host::CS_CLASSDC;
        windowClass.procedure = MainWndProc;
        windowClass.name = "QMXBENCH";
        host::registerClass(windowClass);
        gWnd = host::createWindow("QMXBENCH", "bench", host::WS_POPUP, 0, 0, 642, 480, nullptr);
        host::showWindow(gWnd, host::SW_SHOWNORMAL);
        host::updateWindow(gWnd);
        gUseWING = wing ? 1 : 0;
        gUseDib = wing ? 0 : 1;
        gNumColors = depth == 8 ? 256 : 0;
        InitVScreen();

        std::vector<uint8_t> palette;
        for (int i = 0; i < 256; ++i)
            for (int v : {i, 255 - i, (i * 7) & 255})
                palette.insert(palette.end(), {uint8_t(v), 0});
        std::string error;
        const std::string file = folder_ / "GRAPHIC.DAT";
        tools::writeContainerFile(file, {{"QVGB", uint16_t(kPalette), "", palette}}, {}, error);
        DLLInfo[kGraphicFile] = xLoadLibrary(host::paths().toWindows(file).value_or("").c_str());
        SetupPalette(kPalette);

        const VSCREENROWS rows = LockVScreen();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                rows.row(y)[x] = uint8_t(10 + (x + y) % 236);
        UnlockVScreen();
    }

    ~Stage()
    {
        TermVScreen();
        CloseDLLs();
        host::resetWindows();
        host::useDisplay(nullptr);
        host::useClock(nullptr);
        host::resetScreenFormat();
    }

private:
    hosttest::TempFolder folder_;
};

void copyWholeStage(benchmark::State& state, bool wing, int depth)
{
    Stage stage(wing, depth);
    // The reference copies the bytes the window's surface takes.
    const size_t kBytes = size_t(kStageWidth) * kStageHeight * size_t(depth / 8);
    std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> target(kBytes);
    double copySeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Copy2Screen(0, 0, kStageWidth, kStageHeight);
        const Clock::time_point copied = Clock::now();
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        copySeconds += secondsSince(start, copied);
        memcpySeconds += secondsSince(copied, end);
        state.SetIterationTime(secondsSince(start, copied));
    }
    state.counters["ratio"] = memcpySeconds > 0 ? copySeconds / memcpySeconds : 0;
    state.counters["goal"] = 3.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_Copy2ScreenWinG(benchmark::State& state)
{
    copyWholeStage(state, true, 8);
}

void BM_Copy2ScreenDib(benchmark::State& state)
{
    copyWholeStage(state, false, 8);
}

void BM_Copy2ScreenWinG32(benchmark::State& state)
{
    copyWholeStage(state, true, 32);
}

} // namespace

BENCHMARK(BM_Copy2ScreenWinG)->UseManualTime();
BENCHMARK(BM_Copy2ScreenDib)->UseManualTime();
BENCHMARK(BM_Copy2ScreenWinG32)->UseManualTime();

BENCHMARK_MAIN();
