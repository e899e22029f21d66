// The colouring book's fill of a whole canvas of about 400 x 400 pixels
// with no outline in it, on the screen buffer of a headless 8-bit window,
// as a click runs it: the breadth-first fill through the buffer's pixel
// access and the copy of the canvas to the window. Each iteration fills
// the area in the other of two colours. Timed against a memcpy of the
// stage's bytes (640 x 480, 8 bits) in the same run; the counter "ratio"
// is the fill's time over the memcpy's, "goal" its bound (20 ms where the
// memcpy takes about 33 microseconds), "fill_ms" the fill in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "paint.h"
#include "wdrawrle.h"

#include "tests/bench/preschool_bench.h"
#include "tests/host/temp_folder.h"

namespace {

void noFiles() {}

void loadNothing(const char*, int16_t, HGLOBAL* handle, void** data)
{
    *handle = nullptr;
    *data = nullptr;
}

int16_t unloadNothing(HGLOBAL)
{
    return 0;
}

bool holdsNothing(const char*, int16_t)
{
    return false;
}

} // namespace

// The program's hooks: no data file and a silent player.
const SHELLBUILD& ShellBuild()
{
    static const SHELLBUILD shell = LauncherShell(noFiles, noFiles, loadNothing, unloadNothing, holdsNothing,
                                                  &preschoolbench::kSilence);
    return shell;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// The canvas's frame: 400 x 400 pixels strictly inside it.
constexpr FRAME kCanvas{119, 39, 520, 440};
constexpr int16_t kColourA = 136;
constexpr int16_t kColourB = 113;

// A headless 8-bit window with the screen buffer, the canvas drawn in one
// colour.
class Screen {
public:
    Screen()
    {
        preschoolbench::openWindow(folder_ / "windows", "PAINTBENCH");
        InitVScreen();
        xSolidBox(kCanvas, kColourA);
        paint::frameCanvas = kCanvas;
    }

    ~Screen()
    {
        TermVScreen();
        preschoolbench::closeWindow();
    }

private:
    hosttest::TempFolder folder_;
};

void BM_PaintFillWholeCanvas(benchmark::State& state)
{
    Screen screen;
    const uint8_t colours[2] = {xGetPixel(200, 200), uint8_t(kColourB)};
    const size_t kBytes = size_t(kStageWidth) * kStageHeight;
    std::vector<uint8_t> source(kBytes, 7);
    std::vector<uint8_t> target(kBytes);
    double fillSeconds = 0;
    double memcpySeconds = 0;
    int step = 0;
    for (auto _ : state) {
        paint::newColor = colours[++step % 2];
        const Clock::time_point start = Clock::now();
        paint::FloodYX(300, 240);
        const Clock::time_point filled = Clock::now();
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        fillSeconds += secondsSince(start, filled);
        memcpySeconds += secondsSince(filled, end);
        state.SetIterationTime(secondsSince(start, filled));
    }
    // The last fill in the second colour: every inner pixel takes it, the
    // frame's border keeps the first.
    if (xGetPixel(300, 240) != colours[1]) {
        paint::newColor = colours[1];
        paint::FloodYX(300, 240);
    }
    if (xGetPixel(kCanvas.xL + 1, kCanvas.yT + 1) != colours[1] ||
        xGetPixel(kCanvas.xR - 1, kCanvas.yB - 1) != colours[1] ||
        xGetPixel(kCanvas.xL, kCanvas.yT) != colours[0]) {
        state.SkipWithError("the fill did not cover the canvas");
        return;
    }
    state.counters["ratio"] = memcpySeconds > 0 ? fillSeconds / memcpySeconds : 0;
    state.counters["goal"] = 600.0;
    state.counters["fill_ms"] = state.iterations() ? 1000 * fillSeconds / double(state.iterations()) : 0;
}

} // namespace

BENCHMARK(BM_PaintFillWholeCanvas)->UseManualTime();

BENCHMARK_MAIN();
