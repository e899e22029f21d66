// NC1 unpacking of flat data (long runs from one byte back) and of data with
// short repeating patterns, timed against a memcpy of the unpacked bytes in
// the same run; the goal is on the throughput of flat data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "formats/nc1.h"
#include "tools/lib/nc1_packer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kUnpacked = 4 << 20;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

void unpackAgainstMemcpy(benchmark::State& state, const std::vector<uint8_t>& original, bool withGoal)
{
    const std::vector<uint8_t> packed = tools::packNC1(original);
    std::vector<uint8_t> copy(original.size());
    double unpackSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::vector<uint8_t> out = formats::unpackNC1(packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
        const Clock::time_point unpacked = Clock::now();
        std::memcpy(copy.data(), original.data(), original.size());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        if (out.size() != original.size())
            state.SkipWithError("unpacked size differs");
        unpackSeconds += secondsSince(start, unpacked);
        memcpySeconds += secondsSince(unpacked, end);
        state.SetIterationTime(secondsSince(start, unpacked));
    }
    const double bytes = double(state.iterations()) * double(original.size());
    state.counters["memcpy_ratio"] = memcpySeconds > 0 ? unpackSeconds / memcpySeconds : 0;
    state.counters["GBps"] = unpackSeconds > 0 ? bytes / unpackSeconds / 1e9 : 0;
    if (withGoal)
        state.counters["goal_min"] = 1.0;
    state.SetBytesProcessed(int64_t(bytes));
}

void BM_NC1Flat(benchmark::State& state)
{
    unpackAgainstMemcpy(state, std::vector<uint8_t>(kUnpacked, 0x2A), true);
}

// Stripes of a 2- to 7-byte pattern, as dithered fills pack.
void BM_NC1Patterns(benchmark::State& state)
{
    std::vector<uint8_t> data(kUnpacked);
    for (size_t i = 0; i < data.size(); ++i) {
        const size_t period = 2 + (i / 4096) % 6;
        data[i] = uint8_t(i % period * 31 + i / 4096);
    }
    unpackAgainstMemcpy(state, data, false);
}

} // namespace

BENCHMARK(BM_NC1Flat)->UseManualTime();
BENCHMARK(BM_NC1Patterns)->UseManualTime();

BENCHMARK_MAIN();
