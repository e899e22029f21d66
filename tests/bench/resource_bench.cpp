// Opening a resource by type and number through the open resource files: in
// a container of 5,000 resources against the same open in a container of
// 10, in the same run. Goal: the large file opens as fast as the small one
// (at most 1.5 times the time), as the lookup comes from the index built
// when the file was opened.
//
// A file name looked up through a search path of ten live folders, found
// in the last: each folder before it is asked once whether the name is
// there, one path translation each, against one such ask. Goal: at most 12
// times the one ask (two translations a folder made it 20; a program's
// screen loads a few hundred names this way).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_bench_main.h"
#include "host/system/path_exists.h"
#include "host/system/paths.h"
#include "omistream.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/container_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string writeContainer(const std::string& path, int count)
{
    std::vector<tools::ContainerResource> resources;
    for (int i = 0; i < count; ++i)
        resources.push_back({"ASEQ", uint16_t(1 + i), "", std::vector<uint8_t>(16, uint8_t(i))});
    std::string error;
    tools::writeContainerFile(path, resources, {}, error);
    return host::paths().toWindows(path).value_or("");
}

// Seconds per open and close of the resource with the largest number, over
// one batch of opens.
double openTime(const std::string& windowsPath, int count, int repeats)
{
    OMResFile::open(windowsPath.c_str(), true);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        OMIStream* stream = OMResFile::openResource(count, "ASEQ", -1);
        benchmark::DoNotOptimize(stream);
        delete stream;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / repeats;
    OMResFile::close(windowsPath.c_str(), true);
    return seconds;
}

// Each iteration times a batch in each container, in turns, so that both
// meet the same state of the machine; each keeps its fastest batch, the
// one no other process or interrupt broke into, which makes the ratio hold
// from run to run on a busy machine.
void BM_OpenResource(benchmark::State& state)
{
    hosttest::TempFolder folder;
    const std::string large = writeContainer(folder / "LARGE.RSC", 5000);
    const std::string small = writeContainer(folder / "SMALL.RSC", 10);
    constexpr int kOpens = 100;
    double largeSeconds = 1e9;
    double smallSeconds = 1e9;
    bool largeFirst = true;
    for (auto _ : state) {
        if (largeFirst)
            largeSeconds = std::min(largeSeconds, openTime(large, 5000, kOpens));
        smallSeconds = std::min(smallSeconds, openTime(small, 10, kOpens));
        if (!largeFirst)
            largeSeconds = std::min(largeSeconds, openTime(large, 5000, kOpens));
        largeFirst = !largeFirst;
    }
    state.counters["large_us"] = largeSeconds * 1e6;
    state.counters["small_us"] = smallSeconds * 1e6;
    state.counters["ratio"] = largeSeconds / smallSeconds;
    state.counters["goal"] = 1.5;
}

BENCHMARK(BM_OpenResource)->Iterations(400);

// Seconds per call of ask, over one batch.
template <typename Ask>
double askTime(int repeats, Ask ask)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        benchmark::DoNotOptimize(ask());
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

void BM_SearchPathLookup(benchmark::State& state)
{
    hosttest::TempFolder folder;
    constexpr int kFolders = 11;
    for (int i = 0; i < kFolders; ++i) {
        const std::string name = folder / ("d" + std::to_string(i));
        std::filesystem::create_directories(name);
        OMSearchPath::addDirectory(host::paths().toWindows(name).value_or("").c_str(), false);
    }
    hosttest::writeText(folder / ("d" + std::to_string(kFolders - 1) + "/SCREEN.ASQ"), "x");
    const std::string missing = host::paths().toWindows(folder / "d0").value_or("") + "\\SCREEN.ASQ";
    constexpr int kAsks = 50;
    double lookupSeconds = 1e9;
    double askSeconds = 1e9;
    for (auto _ : state) {
        lookupSeconds = std::min(lookupSeconds, askTime(kAsks, [] { return OMSearchPath::resolve("SCREEN.ASQ"); }));
        askSeconds = std::min(askSeconds, askTime(kAsks, [&] { return host::pathExists(missing); }));
    }
    OMSearchPath::clear();
    state.counters["lookup_us"] = lookupSeconds * 1e6;
    state.counters["ask_us"] = askSeconds * 1e6;
    state.counters["ratio"] = lookupSeconds / askSeconds;
    state.counters["goal"] = 12;
}

BENCHMARK(BM_SearchPathLookup)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return engine_bench::start(argc, argv, "resource bench");
}
