#pragma once
// The start of a benchmark program that needs an initialised engine: the
// engine starts as a program does, and the program's entry runs the
// registered benchmarks. Include it in one file of the program.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "host/system/program.h"
#include "omwinmain.h"

namespace engine_bench {

inline int gArgc = 0;
inline char** gArgv = nullptr;

inline void runBenchmarks()
{
    benchmark::Initialize(&gArgc, gArgv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The product name carries the process number, so that runs side by side
// are not taken for a second copy of one program.
inline int start(int argc, char** argv, const std::string& name)
{
    gArgc = argc;
    gArgv = argv;
    host::Instance instance;
    instance.programFile = argv[0];
    instance.versionStrings["ProductName"] = name + " " + std::to_string(::getpid());
    instance.versionStrings["ProductVersion"] = "1.0";
    return WinMain(&instance, nullptr, "", 1);
}

} // namespace engine_bench

void (*const OMProgramEntry)() = engine_bench::runBenchmarks;
