// The stage's copy: an 8-bit 640 x 480 memory canvas copied whole onto
// another, the same copy through a region of 50 rectangles (also against one
// memcpy per row of each rectangle), and an 8-bit canvas onto a 32-bit one.
// Each is timed against a memcpy of the bytes written in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine_bench_main.h"
#include "omcanvs.h"
#include "tests/ompp/omappscope.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// Seconds `work` takes, once.
template <class Work>
double timeOnce(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    benchmark::ClobberMemory();
    return secondsSince(start, Clock::now());
}

// Times the copy against a memcpy of `bytes` bytes between two buffers of
// their own. Each iteration times one of each in turns (the copy first in
// one iteration, last in the next), so that both meet the same state of the
// machine, and each keeps its fastest, the one no other process or
// interrupt broke into: summed, copies of some microseconds swing with the
// machine's load; the fastest of many thousands does not. Each is timed
// alone, not in batches: a copy is long enough for the clock, and the next
// of a batch would find its bytes in the caches the first left them in.
// The counter "ratio" is the copy's time over the memcpy's, "goal" its
// upper bound. A second reference, when given, is timed the same way and
// reported as "rows_ratio". The benchmark's time is the copy's.
template <class Copy, class Reference = std::nullptr_t>
void timeAgainstMemcpy(benchmark::State& state, size_t bytes, Copy&& copy, Reference&& second = nullptr)
{
    constexpr bool kSecond = !std::is_same_v<std::decay_t<Reference>, std::nullptr_t>;
    std::vector<uint8_t> in(bytes, 7), out(bytes);
    const auto reference = [&] { std::memcpy(out.data(), in.data(), bytes); };
    double copySeconds = 1e9;
    double memcpySeconds = 1e9;
    double secondSeconds = 1e9;
    bool copyFirst = true;
    for (auto _ : state) {
        double copied = 0;
        if (copyFirst)
            copied = timeOnce(copy);
        memcpySeconds = std::min(memcpySeconds, timeOnce(reference));
        if constexpr (kSecond)
            secondSeconds = std::min(secondSeconds, timeOnce(second));
        if (!copyFirst)
            copied = timeOnce(copy);
        copySeconds = std::min(copySeconds, copied);
        state.SetIterationTime(copied);
        copyFirst = !copyFirst;
    }
    state.counters["ratio"] = copySeconds / memcpySeconds;
    if constexpr (kSecond)
        state.counters["rows_ratio"] = copySeconds / secondSeconds;
    state.counters["goal"] = 3.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void fillPattern(OMMemCanvas& canvas)
{
    host::PixelBuffer& pixels = canvas.getPixels();
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels.row(y)[x] = uint8_t(x * 7 + y * 13);
}

void BM_FullCanvasBlt(benchmark::State& state)
{
    omtest::AppScope app;
    OMMemCanvas from(kWidth, kHeight, 8);
    OMMemCanvas to(kWidth, kHeight, 8);
    fillPattern(from);
    timeAgainstMemcpy(state, size_t(kWidth) * kHeight,
                      [&] { to.blt(&from, 0, 0, kWidth, kHeight, 0, 0, host::SRCCOPY, nullptr); });
}

// Ten columns and five rows of 60 x 90 rectangles, apart from each other.
void BM_RegionBlt(benchmark::State& state)
{
    omtest::AppScope app;
    OMMemCanvas from(kWidth, kHeight, 8);
    OMMemCanvas to(kWidth, kHeight, 8);
    fillPattern(from);
    OMRegion region;
    size_t bytes = 0;
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t column = 0; column < 10; ++column) {
            const OMRect cell(column * 64 + 2, row * 96 + 3, column * 64 + 62, row * 96 + 93);
            region |= OMRegion(cell);
            bytes += size_t(cell.width()) * size_t(cell.height());
        }
    }
    // The second reference: one memcpy per row of each rectangle.
    uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    int32_t pitch = 0;
    from.lockBits(&source, &pitch);
    to.lockBits(&destination, &pitch);
    std::vector<OMRect> cells;
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 10; ++column)
            cells.emplace_back(column * 64 + 2, row * 96 + 3, column * 64 + 62, row * 96 + 93);
    auto rowCopies = [&] {
        for (const OMRect& cell : cells)
            for (int32_t y = cell.top(); y < cell.bottom(); ++y)
                std::memcpy(destination + size_t(y) * size_t(pitch) + size_t(cell.left()),
                            source + size_t(y) * size_t(pitch) + size_t(cell.left()), size_t(cell.width()));
    };
    timeAgainstMemcpy(
        state, bytes, [&] { to.blt(&from, 0, 0, kWidth, kHeight, 0, 0, host::SRCCOPY, &region); },
        rowCopies);
}

// An 8-bit canvas through its palette onto a 32-bit one: against a memcpy
// of the bytes written.
void BM_Blt8To32(benchmark::State& state)
{
    omtest::AppScope app;
    OMMemCanvas from(kWidth, kHeight, 8);
    OMMemCanvas to(kWidth, kHeight, 32);
    fillPattern(from);
    timeAgainstMemcpy(state, size_t(kWidth) * kHeight * 4,
                      [&] { to.blt(&from, 0, 0, kWidth, kHeight, 0, 0, host::SRCCOPY, nullptr); });
}

// Turns enough, over a second or two, for each side to meet the machine's
// quiet moments.
constexpr int kIterations = 50000;
BENCHMARK(BM_FullCanvasBlt)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_RegionBlt)->UseManualTime()->Iterations(kIterations);
BENCHMARK(BM_Blt8To32)->UseManualTime()->Iterations(kIterations);

} // namespace

int main(int argc, char** argv)
{
    return engine_bench::start(argc, argv, "canvas bench");
}
