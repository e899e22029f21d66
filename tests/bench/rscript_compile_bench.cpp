// The script compiler on a 64 KB script of mixed statements, timed against
// reading the same file from disk in the same run. The counter
// "read_ratio" is the compile's time over the read's; "ms" is the compile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "rcompiler.h"
#include "rscript.h"
#include "rvar.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// Procedures, loops, conditions, assignments with expressions, lists,
// calls and statements with operand lists, until 64 KB.
std::string mixedScript()
{
    std::string s;
    for (int n = 0; s.size() < 65000; ++n) {
        std::string k = std::to_string(n);
        std::string block = "procedure p" + k + " a b\n[\nfor i 1 10\n[\nif a=i\n[\nx" + k + "=x" + k +
                            "+i*2\nbreak\n]\nelse\n[\nsay \"step\" i b\n]\n]\nl" + k +
                            "=[ one two \"three four\" ]\nplay t walk 1 2 }\nset t mouseDown +1\nRandomNumber 1 " +
                            k + "\n]\ncall p" + k + " 1 2\n; a comment line\n";
        if (s.size() + block.size() > 65000)
            break;
        s += block;
    }
    return s;
}

void BM_CompileMixedScript(benchmark::State& state)
{
    const std::string source = mixedScript();
    const std::string path = "rscript_compile_bench.mps";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(source.data(), 1, source.size(), f);
        std::fclose(f);
    }
    double compileSeconds = 0;
    double readSeconds = 0;
    std::vector<uint8_t> bytes(source.size());
    for (auto _ : state) {
        RVarTable::instance().reset();
        const Clock::time_point start = Clock::now();
        RScriptCompiler compiler;
        RCompiledScript script;
        bool ok = compiler.compile("bench.mps", reinterpret_cast<const uint8_t*>(source.data()), source.size(), script);
        benchmark::DoNotOptimize(ok);
        const Clock::time_point compiled = Clock::now();
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
            benchmark::DoNotOptimize(n);
            std::fclose(f);
        }
        const Clock::time_point end = Clock::now();
        compileSeconds += secondsSince(start, compiled);
        readSeconds += secondsSince(compiled, end);
        state.SetIterationTime(secondsSince(start, compiled));
    }
    std::remove(path.c_str());
    state.counters["read_ratio"] = readSeconds > 0 ? compileSeconds / readSeconds : 0;
    state.counters["ms"] = state.iterations() ? 1000 * compileSeconds / double(state.iterations()) : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

BENCHMARK(BM_CompileMixedScript)->UseManualTime();

} // namespace

// The engine is linked, never started.
void (*const OMProgramEntry)() = nullptr;

BENCHMARK_MAIN();
