// Making a font around every text draw, as programs of that era do: the
// time of one creation (and release) of the same TrueType font, against the
// first creation of a font of that description in the same run (the
// fontconfig match and the face load). Goal: a repeated creation costs at
// most a fiftieth of the first.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/drawing/font.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_FontCreation(benchmark::State& state)
{
    host::LogFont description;
    description.height = -21;
    description.weight = host::FW_BOLD;
    description.faceName = "Arial";
    // Each run a size of its own, so that its first creation is a first.
    static int32_t run = 0;
    description.height -= ++run;
    const Clock::time_point firstStart = Clock::now();
    std::unique_ptr<host::Font> first = host::createFont(description);
    const double firstSeconds = std::chrono::duration<double>(Clock::now() - firstStart).count();
    if (!first) {
        state.SkipWithError("no TrueType font");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<host::Font> font = host::createFont(description);
        benchmark::DoNotOptimize(font.get());
    }
    const Clock::time_point start = Clock::now();
    const int kTimed = 200;
    for (int i = 0; i < kTimed; ++i) {
        std::unique_ptr<host::Font> font = host::createFont(description);
        benchmark::DoNotOptimize(font.get());
    }
    const double each = std::chrono::duration<double>(Clock::now() - start).count() / kTimed;
    state.counters["first_us"] = firstSeconds * 1e6;
    state.counters["ratio"] = firstSeconds > 0 ? each / firstSeconds : 0;
    state.counters["goal"] = 0.02;
}

} // namespace

BENCHMARK(BM_FontCreation);

BENCHMARK_MAIN();
