// Animation drawing: one 64 x 64 RLE picture (transparent corners, repeat
// and literal runs) drawn 75 times over a 640 x 480 8-bit canvas, unclipped
// and clipped by 8 pixels on every side, each against a memcpy of the
// pixels drawn; and the deep stage's keyed copy of a prepared 32-bit image
// canvas, 75 times, against a memcpy of its bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "aseqdraw.h"
#include "host/system/program.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omwinmain.h"
#include "tools/lib/rle_writer.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kSide = 64;
constexpr int kCount = 75;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

std::vector<uint8_t> picture()
{
    tools::RlePicture p{kSide, kSide, {}};
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t dx = x - kSide / 2, dy = y - kSide / 2;
            const bool inside = dx * dx + dy * dy < (kSide / 2) * (kSide / 2);
            // Bands of one colour between stretches of varying ones.
            p.pixels.push_back(!inside ? tools::kRleTransparent : (x / 8) % 2 ? 40 + y % 7 : 10 + (x * 3 + y) % 200);
        }
    std::vector<uint8_t> out;
    std::string error;
    tools::writeRleCel(p, out, error);
    return out;
}

OMPoint place(int i)
{
    // Ten columns, rows 59 apart: every picture lies inside the canvas.
    return OMPoint((i % 10) * kSide, (i / 10) * 59);
}

// Times the drawing against a memcpy of bytes in every iteration; the
// counter "ratio" is the drawing's time over the memcpy's.
template <class Draw>
void timeAgainstMemcpy(benchmark::State& state, size_t bytes, double goal, Draw&& draw)
{
    std::vector<uint8_t> in(bytes, 7), out(bytes);
    double drawSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        draw();
        benchmark::ClobberMemory();
        const Clock::time_point drawn = Clock::now();
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        drawSeconds += secondsSince(start, drawn);
        memcpySeconds += secondsSince(drawn, end);
        state.SetIterationTime(secondsSince(start, drawn));
    }
    state.counters["ratio"] = memcpySeconds > 0 ? drawSeconds / memcpySeconds : 0;
    state.counters["goal"] = goal;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void drawAll(benchmark::State& state, int32_t inset)
{
    const std::vector<uint8_t> cel = picture();
    const AseqPicture image = *aseqPictureAt(cel.data(), cel.data() + cel.size());
    OMMemCanvas canvas(kWidth, kHeight, 8);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    canvas.lockBits(&bits, &pitch);
    const AseqCanvasBits target{bits, pitch, kWidth, kHeight, 8};
    const int32_t side = kSide - 2 * inset;
    timeAgainstMemcpy(state, size_t(kCount) * size_t(side) * size_t(side), inset ? 80.0 : 40.0, [&] {
        for (int i = 0; i < kCount; ++i) {
            const OMPoint at = place(i);
            const OMRect clip(at.x() + inset, at.y() + inset, at.x() + kSide - inset, at.y() + kSide - inset);
            aseqDrawPicture(target, at.x(), at.y(), image, 0, inset ? &clip : nullptr, nullptr);
        }
    });
}

void BM_DrawUnclipped(benchmark::State& state)
{
    drawAll(state, 0);
}

void BM_DrawClipped(benchmark::State& state)
{
    drawAll(state, 8);
}

// The prepared canvas: the picture converted once, keyed with a colour no
// palette entry gives.
void BM_DeepKeyedCopy(benchmark::State& state)
{
    const std::vector<uint8_t> cel = picture();
    const AseqPicture image = *aseqPictureAt(cel.data(), cel.data() + cel.size());
    OMMemCanvas stage(kWidth, kHeight, 32);
    OMMemCanvas prepared(kSide, kSide, 32);
    OMColor colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = OMColor(uint16_t(i << 8), uint16_t((255 - i) << 8), 0);
    const OMColor key(0, 0, 0x0100);
    prepared.clear(key);
    prepared.setTransparentColor(key);
    AseqDeepPixels deep;
    uint32_t red, green, blue;
    prepared.getPixelMasks(red, green, blue);
    deep.setUp(32, red, green, blue);
    deep.setPalette(colors);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    prepared.lockBits(&bits, &pitch);
    aseqDrawPicture({bits, pitch, kSide, kSide, 32}, 0, 0, image, 0, nullptr, &deep);
    timeAgainstMemcpy(state, size_t(kCount) * kSide * kSide * 4, 40.0, [&] {
        for (int i = 0; i < kCount; ++i) {
            const OMPoint at = place(i);
            stage.blt(&prepared, 0, 0, kSide, kSide, at.x(), at.y(), OMCanvasTransparentBlt | 0x00CC0020u, nullptr);
        }
    });
}

BENCHMARK(BM_DrawUnclipped)->UseManualTime();
BENCHMARK(BM_DrawClipped)->UseManualTime();
BENCHMARK(BM_DeepKeyedCopy)->UseManualTime();

int gArgc = 0;
char** gArgv = nullptr;

void runBenchmarks()
{
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    benchmark::Initialize(&gArgc, gArgv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace

// Canvases need an initialised engine: the run is the program's entry.
void (*const OMProgramEntry)() = runBenchmarks;

int main(int argc, char** argv)
{
    gArgc = argc;
    gArgv = argv;
    // No window and no sound: the canvases are memory canvases.
    host::useSettings(host::Settings::fromPairs({{"display", "headless"}, {"audio", "null"}}));
    host::Instance instance;
    instance.programFile = argv[0];
    instance.versionStrings["ProductName"] = "aseqdraw bench " + std::to_string(::getpid());
    instance.versionStrings["ProductVersion"] = "1.0";
    return WinMain(&instance, nullptr, "", 1);
}
