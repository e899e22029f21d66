// The write-back of a variables file (USERS.DAT, 109 records) as a program
// does it at its end: the safe save (a temporary file, synced, renamed over
// the old one, the folder synced) against the in-place rewrite it replaced
// (the file opened for update and written over, not synced), timed in the
// same run. Each reports milliseconds per write-back; the time shown is the
// safe save's. The files lie in a folder beside the benchmark, on the disk
// the build is on, since a sync costs what that disk makes it cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/variables_file.h"
#include "host/system/safe_save.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kUsersRecords = 109;

std::string gFolder;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

std::FILE* openHost(std::string_view path, const char* mode)
{
    return std::fopen(std::string(path).c_str(), mode);
}

bool saveHost(std::string_view path, const void* data, std::size_t size)
{
    return host::safeSaveHost(std::string(path), data, size);
}

// The write-back as it was: the count and the records over the start of the
// file, in place.
bool writeInPlace(const std::string& path, const formats::VariablesFile& file)
{
    std::FILE* out = std::fopen(path.c_str(), "rb+");
    if (!out)
        return false;
    const std::vector<uint8_t> bytes = file.toBytes();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

formats::VariablesFile players(int32_t round)
{
    formats::VariablesFile file(kUsersRecords, 0);
    for (int32_t i = 0; i < 70; ++i) {
        formats::RDATA& record = file.record(i);
        std::snprintf(record.variable, sizeof record.variable, "user%d", i);
        std::snprintf(record.data, sizeof record.data, "Player%d 01/02/20", (i + round) % 1000);
        record.timeStamp = round;
    }
    file.setUsedCount(70);
    return file;
}

void BM_UsersWriteBack(benchmark::State& state)
{
    const std::string safePath = gFolder + "/USERS.DAT";
    const std::string inPlacePath = gFolder + "/INPLACE.DAT";
    const std::vector<uint8_t> start = players(0).toBytes();
    for (const std::string& path : {safePath, inPlacePath}) {
        if (!host::safeSaveHost(path, start.data(), start.size())) {
            state.SkipWithError("cannot write the benchmark's files");
            return;
        }
    }
    double safeSeconds = 0;
    double inPlaceSeconds = 0;
    int32_t round = 0;
    for (auto _ : state) {
        const formats::VariablesFile file = players(++round);
        const Clock::time_point begin = Clock::now();
        const bool saved = formats::writeVariablesFile(openHost, saveHost, safePath, file);
        const Clock::time_point between = Clock::now();
        const bool written = writeInPlace(inPlacePath, file);
        const Clock::time_point end = Clock::now();
        if (!saved || !written)
            state.SkipWithError("a write-back failed");
        safeSeconds += secondsSince(begin, between);
        inPlaceSeconds += secondsSince(between, end);
        state.SetIterationTime(secondsSince(begin, between));
    }
    const double n = double(state.iterations());
    state.counters["safe_ms"] = n > 0 ? safeSeconds / n * 1000 : 0;
    state.counters["inplace_ms"] = n > 0 ? inPlaceSeconds / n * 1000 : 0;
    state.counters["inplace_ratio"] = inPlaceSeconds > 0 ? safeSeconds / inPlaceSeconds : 0;
}

} // namespace

BENCHMARK(BM_UsersWriteBack)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A folder beside the benchmark's program.
    std::filesystem::path where = std::filesystem::absolute(argc > 0 ? argv[0] : ".").parent_path();
    std::string pattern = (where / "writeback-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    gFolder = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}
