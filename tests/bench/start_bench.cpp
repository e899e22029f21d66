// The start benchmark: each of the suite's programs starts on a fresh demo
// install, headless under the real clock (demo_programs.h), and reports the
// time from its start to its first frame with a picture and its peak memory
// (the largest resident set), beside the same for the minimal engine program
// of the idle benchmark started the same way in the same run. Each program
// runs --runs=N times (default 3): the median time, the largest memory. The
// goals are absolute: under 300 ms and under 100 MB. Lines in the benchmark
// command's goal format:
//   start/QV ms=123.4 reference_ms=45.6 goal=300
//   memory/QV MB=34.5 reference_MB=12.3 goal=100
// and "FAILED NAME: REASON" for a program that shows no frame or does not
// end in order (exit code 143 after SIGTERM, its data written back).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "demo_programs.h"

namespace {

constexpr double kGoalMs = 300;
constexpr double kGoalMegabytes = 100;
constexpr double kFrameTimeoutSeconds = 30;

struct Measured {
    double ms = 0;
    double megabytes = 0;
};

int runsFrom(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            return std::max(1, std::atoi(argv[i] + 7));
    }
    return 3;
}

// Runs a program `runs` times; nothing (and a FAILED line) when a run fails.
std::optional<Measured> measure(const demobench::DemoInstall& install, const std::string& name,
                                const std::string& program, const std::string& folder, int runs)
{
    std::vector<double> times;
    Measured m;
    for (int i = 0; i < runs; ++i) {
        demobench::ProgramRun run(install, program, folder, name + "-" + std::to_string(i + 1));
        const std::optional<double> seconds = run.waitFirstFrame(kFrameTimeoutSeconds);
        const demobench::Ending ending = run.end();
        std::string problem = ending.problem;
        if (!seconds && problem.empty())
            problem = "no frame with a picture within " + std::to_string(int(kFrameTimeoutSeconds)) + " s";
        if (!seconds || !ending.orderly) {
            std::printf("FAILED start/%s: %s\n", name.c_str(), problem.c_str());
            const std::string errors = run.errorOutput();
            if (!errors.empty())
                std::printf("  its error output: %.400s\n", errors.c_str());
            std::fflush(stdout);
            return std::nullopt;
        }
        times.push_back(*seconds * 1000);
        m.megabytes = std::max(m.megabytes, ending.peakMegabytes);
    }
    std::sort(times.begin(), times.end());
    m.ms = times[times.size() / 2];
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = runsFrom(argc, argv);
    std::string error;
    std::optional<demobench::DemoInstall> install = demobench::DemoInstall::make(error);
    if (!install) {
        std::printf("FAILED start: no demo install: %s\n", error.c_str());
        return 0;
    }
    const std::string build = demobench::buildFolder();
    const std::optional<Measured> reference =
        measure(*install, "reference", build + "/tests/idle_engine", install->workFolder("QV"), runs);
    if (reference)
        std::printf("start reference (the minimal engine program): %.1f ms, %.1f MB\n", reference->ms,
                    reference->megabytes);
    const Measured none;
    const Measured& r = reference ? *reference : none;
    for (const char* name : demobench::kPrograms) {
        const std::optional<Measured> m =
            measure(*install, name, build + "/programs/" + name, install->workFolder(name), runs);
        if (!m)
            continue;
        std::printf("start/%s ms=%.1f reference_ms=%.1f goal=%.0f\n", name, m->ms, r.ms, kGoalMs);
        std::printf("memory/%s MB=%.1f reference_MB=%.1f goal=%.0f\n", name, m->megabytes, r.megabytes,
                    kGoalMegabytes);
        std::fflush(stdout);
    }
    return 0;
}
