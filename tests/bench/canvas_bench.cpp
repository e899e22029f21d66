// The stage's copy: an 8-bit 640 x 480 memory canvas copied whole onto
// another, the same copy through a region of 50 rectangles (also against one
// memcpy per row of each rectangle), and an 8-bit canvas onto a 32-bit one.
// Each is timed against a memcpy of the bytes written in the same run.
#include <benchmark/benchmark.h>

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

// Runs the copy, then a memcpy of `bytes` bytes between the canvases' own
// pixels, in every iteration; the copy's time is the benchmark's time.
// The counter "ratio" is the copy's time over the memcpy's, "goal" its
// upper bound. A second reference, when given, is timed the same way and
// reported as "rows_ratio".
template <class Copy, class Reference = std::nullptr_t>
void timeAgainstMemcpy(benchmark::State& state, OMMemCanvas& from, OMMemCanvas& to, size_t bytes, Copy&& copy,
                       Reference&& second = nullptr)
{
    uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    int32_t pitch = 0;
    from.lockBits(&source, &pitch);
    to.lockBits(&destination, &pitch);
    // A memcpy of `bytes` between two buffers of that size.
    std::vector<uint8_t> in(bytes, 7), out(bytes);
    double copySeconds = 0;
    double memcpySeconds = 0;
    double secondSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        copy();
        const Clock::time_point copied = Clock::now();
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        if constexpr (!std::is_same_v<std::decay_t<Reference>, std::nullptr_t>) {
            second();
            benchmark::ClobberMemory();
            secondSeconds += secondsSince(end, Clock::now());
        }
        copySeconds += secondsSince(start, copied);
        memcpySeconds += secondsSince(copied, end);
        state.SetIterationTime(secondsSince(start, copied));
    }
    state.counters["ratio"] = memcpySeconds > 0 ? copySeconds / memcpySeconds : 0;
    if (secondSeconds > 0)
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
    timeAgainstMemcpy(state, from, to, size_t(kWidth) * kHeight,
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
        state, from, to, bytes, [&] { to.blt(&from, 0, 0, kWidth, kHeight, 0, 0, host::SRCCOPY, &region); },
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
    timeAgainstMemcpy(state, from, to, size_t(kWidth) * kHeight * 4,
                      [&] { to.blt(&from, 0, 0, kWidth, kHeight, 0, 0, host::SRCCOPY, nullptr); });
}

BENCHMARK(BM_FullCanvasBlt)->UseManualTime();
BENCHMARK(BM_RegionBlt)->UseManualTime();
BENCHMARK(BM_Blt8To32)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return engine_bench::start(argc, argv, "canvas bench");
}
