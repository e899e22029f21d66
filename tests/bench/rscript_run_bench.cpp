// The executor: nested for loops (1,000 x 1,000) with an addition in the
// body, run in keep-running mode, timed against a plain C++ loop doing the
// same additions with each value formatted as text and read back. Counters:
// "instructions_per_second" and "cpp_ratio" (the script's time over the
// plain loop's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "rthread.h"
#include "omwinmain.h"
#include "rvar.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

const char kScript[] = "yield 1\nsum=0\nfor i 1 1000\n[\nfor j 1 1000\n[\nsum=sum+j\n]\n]\n";
// Per inner pass: loop step, jump-if-false, the assignment, the jump back.
constexpr double kInstructions = 1000.0 * (1000.0 * 4 + 6) + 4;

void BM_NestedLoops(benchmark::State& state)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("rscript_run_bench_" + std::to_string(::getpid()) + ".mps")).string();
    const char* kFile = file.c_str();
    if (std::FILE* f = std::fopen(kFile, "wb")) {
        std::fputs(kScript, f);
        std::fclose(f);
    }
    double scriptSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        RThread thread(kFile, nullptr);
        thread.wake();
        const Clock::time_point start = Clock::now();
        RThread::schedulerTick();
        const Clock::time_point ran = Clock::now();
        long sum = 0;
        char text[32];
        for (long i = 1; i <= 1000; ++i) {
            for (long j = 1; j <= 1000; ++j) {
                std::snprintf(text, sizeof text, "%ld", sum + j);
                sum = std::strtol(text, nullptr, 10);
            }
        }
        benchmark::DoNotOptimize(sum);
        const Clock::time_point end = Clock::now();
        scriptSeconds += secondsSince(start, ran);
        plainSeconds += secondsSince(ran, end);
        state.SetIterationTime(secondsSince(start, ran));
        RVarTable& table = RVarTable::instance();
        if (table.at(table.find("sum"))->text() != std::to_string(sum))
            state.SkipWithError("the script's sum differs");
    }
    std::remove(kFile);
    state.counters["cpp_ratio"] = plainSeconds > 0 ? scriptSeconds / plainSeconds : 0;
    state.counters["instructions_per_second"] =
        scriptSeconds > 0 ? kInstructions * double(state.iterations()) / scriptSeconds : 0;
}

BENCHMARK(BM_NestedLoops)->UseManualTime()->Iterations(3);

} // namespace

// The engine is linked, never started.
void (*const OMProgramEntry)() = nullptr;

BENCHMARK_MAIN();
