// The shape game's frame at level 2 with a drag in progress: the drag step,
// the update list (the draw hook drawMask on every flagged object) and the
// copy of what changed to the window, as the game's idle step runs them 60
// times a second. Each frame moves the mouse, so the object in hand is
// erased and drawn anew. Timed against a memcpy of the stage's bytes
// (640 x 480, 8 bits) in the same run; the counter "ratio" is the frame's
// time over the memcpy's, "goal" its bound, "frame_ms" the frame in
// milliseconds (a frame has 16).
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "activities.h"
#include "animlist.h"
#include "asequtil.h"
#include "frame.h"
#include "lipsutil.h"
#include "resutil.h"
#include "wsndfile.h"
#include "dispatch.h"
#include "playerrec.h"
#include "progbuild.h"
#include "qmxhooks.h"
#include "shipshape.h"
#include "wapplic.h"
#include "wresfile.h"
#include "wscreen.h"
#include "zntprogress.h"

#include "host/system/clock.h"
#include "host/system/paths.h"
#include "host/system/screen.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/window.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/container_writer.h"

#include "tests/bench/preschool_bench.h"
#include "tests/host/temp_folder.h"
#include "tests/qvpw32/shippictures.h"

namespace {

int16_t dataHandle;
std::string dataFile;

void openData()
{
    dataHandle = dataFile.empty() ? 0 : xLoadLibrary(dataFile.c_str());
}

void closeData()
{
    if (dataHandle)
        xFreeLibrary(dataHandle);
    dataHandle = 0;
}

void loadData(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    const int16_t found = dataHandle ? xFindResource(dataHandle, number, type) : 0;
    *handle = found ? xLoadResource(dataHandle, found) : nullptr;
    *data = xLockResource(*handle);
}

int16_t unloadData(HGLOBAL handle)
{
    xFreeResource(handle);
    return 0;
}

bool holdsData(const char* type, int16_t number)
{
    return dataHandle && xFindResource(dataHandle, number, type) != 0;
}

} // namespace

// The program's hooks: the benchmark's data file and a silent player.
const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD shell =
        LauncherShell(openData, closeData, loadData, unloadData, holdsData, &preschoolbench::kSilence);
    return shell;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// An ASEQ block: n steps (at least two) of one w x h picture.
std::vector<uint8_t> steps(int n, int w, int h, int colour)
{
    tools::AseqDescription d;
    std::vector<tools::AseqStepRecord> s;
    for (int i = 0; i < std::max(n, 2); ++i)
        s.push_back({0, 0, 0, 0});
    s.push_back({0, 0, -1, 0});
    d.sequences = {s};
    tools::RlePicture picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(size_t(w) * size_t(h), colour);
    d.images = {picture};
    std::vector<uint8_t> out;
    std::string error;
    tools::writeAseq(d, out, error);
    return out;
}

// The game at level 2 on a headless 8-bit window, waiting for the child,
// with object 10 picked up and in hand.
class Game {
public:
    Game()
    {
        preschoolbench::openWindow(folder_ / "windows", "SHIPBENCH");
        // The library's set-up, as the program's start makes it.
        SetupLIPS();
        InitVScreen();
        QMXInitResource();
        InitAnim();
        smQuerySoundHardware();
        smInit();
        cClearClip();

        std::string error;
        const std::string file = folder_ / "DATA.DAT";
        tools::writeContainerFile(file, shippictures::pictures(steps), {}, error);
        dataFile = host::paths().toWindows(file).value_or("");
        openData();

        InitGame();
        InitPlayerRec();
        SetUserLevel(ship::kGame, 2);
        SetUserKeyPos(ship::kGame, 0);
        ship::InitShipShape();
        ShipShapeDriver();
        // Past the opening sound, then straight to waiting for the child.
        for (int i = 0; i < 10 && ship::animSeq < 0; ++i)
            gMainIdleProc();
        ship::prepareHost(15);
        ship::animSeq = 21;
        ship::gElapsedTime = timerGetMilliSecondCount() + 3600000;
        ship::hintFlag = 0;
        for (int i = 0; i < 60; ++i)
            gMainIdleProc();
        // A click on the first floor place's object; the next frame takes
        // it in hand, and with the button up it follows the mouse until the
        // next click.
        gMouseX = 248;
        gMouseY = 330;
        ship::pressBoard(gMouseX, gMouseY);
        gMainIdleProc();
    }

    ~Game()
    {
        if (gMainDisposeProc)
            gMainDisposeProc();
        DisposeGame();
        smEnd();
        CloseAnim();
        QMXCloseResource();
        closeData();
        TermVScreen();
        ClearLIPS();
        preschoolbench::closeWindow();
    }

    static bool dragging() { return ship::gDragIndx > 0 && ship::objectInfo; }

private:
    hosttest::TempFolder folder_;
};

void BM_ShipShapeDragFrame(benchmark::State& state)
{
    Game game;
    if (!Game::dragging()) {
        state.SkipWithError("no drag in progress");
        return;
    }
    const size_t kBytes = size_t(kStageWidth) * kStageHeight;
    std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> target(kBytes);
    double frameSeconds = 0;
    double memcpySeconds = 0;
    int step = 0;
    for (auto _ : state) {
        // Back and forth across the stage's middle, 4 pixels a frame.
        const int along = step++ % 200;
        gMouseX = int16_t(200 + 4 * (along < 100 ? along : 200 - along));
        gMouseY = int16_t(300 + (along % 10));
        const Clock::time_point start = Clock::now();
        gMainIdleProc();
        const Clock::time_point drawn = Clock::now();
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        frameSeconds += secondsSince(start, drawn);
        memcpySeconds += secondsSince(drawn, end);
        state.SetIterationTime(secondsSince(start, drawn));
    }
    if (!Game::dragging()) {
        state.SkipWithError("the drag ended during the run");
        return;
    }
    // The object in hand followed the mouse: the frames drew it moving.
    const FRAME& held = ship::objectInfo->next->f;
    if (gMouseX < held.xL - 60 || gMouseX > held.xR + 60) {
        state.SkipWithError("the object in hand did not follow the mouse");
        return;
    }
    state.counters["ratio"] = memcpySeconds > 0 ? frameSeconds / memcpySeconds : 0;
    state.counters["goal"] = 100.0;
    state.counters["frame_ms"] = state.iterations() ? 1000 * frameSeconds / double(state.iterations()) : 0;
}

} // namespace

BENCHMARK(BM_ShipShapeDragFrame)->UseManualTime();

BENCHMARK_MAIN();
