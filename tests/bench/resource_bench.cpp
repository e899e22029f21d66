// Opening a resource by type and number through the open resource files: in
// a container of 5,000 resources against the same open in a container of
// 10, in the same run. Goal: the large file opens as fast as the small one
// (at most 1.5 times the time), as the lookup comes from the index built
// when the file was opened.
//
// A file name looked up through a search path of eleven live folders named
// from the current folder, as the programs name theirs, found in the last:
// each folder before it is asked whether the name is there, a path
// translation each, against one ask of the system (a stat of the found
// file's host path). Goal: at most 150 such asks (a translation looks at
// each component once and reads the folder for the name's other cases; one
// that worked out the drive's folder, the current folder and the path's
// links again for each ask made it 330). A program's screen loads a few
// hundred names this way.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_bench_main.h"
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
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    constexpr int kFolders = 11;
    for (int i = 0; i < kFolders; ++i) {
        std::filesystem::create_directories(folder / ("d" + std::to_string(i)));
        OMSearchPath::addDirectory(("d" + std::to_string(i) + "\\").c_str(), false);
    }
    const std::string found = folder / ("d" + std::to_string(kFolders - 1) + "/SCREEN.ASQ");
    hosttest::writeText(found, "x");
    // The folders translate: a name in a middle one is found there.
    hosttest::writeText(folder / "d5/MIDDLE.ASQ", "x");
    const std::unique_ptr<char[]> middle = OMSearchPath::resolve("middle.asq");
    if (!middle || std::strcmp(middle.get(), "d5\\middle.asq") != 0) {
        std::printf("FAILED BM_SearchPathLookup: a name in the sixth folder resolves to %s\n",
                    middle ? middle.get() : "nothing");
        state.SkipWithError("the search path's folders do not translate");
        OMSearchPath::clear();
        std::filesystem::current_path(before);
        return;
    }
    constexpr int kAsks = 50;
    double lookupSeconds = 1e9;
    double statSeconds = 1e9;
    for (auto _ : state) {
        lookupSeconds = std::min(lookupSeconds, askTime(kAsks, [] { return OMSearchPath::resolve("SCREEN.ASQ"); }));
        statSeconds = std::min(statSeconds, askTime(kAsks, [&] {
                                   struct stat st;
                                   return ::stat(found.c_str(), &st);
                               }));
    }
    OMSearchPath::clear();
    std::filesystem::current_path(before);
    state.counters["lookup_us"] = lookupSeconds * 1e6;
    state.counters["stat_us"] = statSeconds * 1e6;
    state.counters["ratio"] = lookupSeconds / statSeconds;
    state.counters["goal"] = 150;
}

BENCHMARK(BM_SearchPathLookup)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return engine_bench::start(argc, argv, "resource bench");
}
