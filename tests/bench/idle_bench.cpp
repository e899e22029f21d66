// The idle benchmark: a minimal engine program and a minimal older-library
// program each rest for 10 seconds under the real clock, headless and then
// in an SDL2 window (on the desktop's display, else on a private Xvfb;
// skipped when there is neither), and each case reports the share of one
// core its process used, from the process's own CPU time. For the engine in
// a window it also reports the loop's passes a second and the longest gap
// between two passes, and, as a reference, what a bare loop sleeping as the
// resting engine does costs on this machine. Then the suite's five programs
// rest on a fresh demo install, headless under the real clock
// (demo_programs.h): each is measured from outside, from its CPU time over
// the same stretch after its first frame and a second to settle, and ends
// in order. Exits 0 when every case stays under 2 % of a core and the
// engine's longest gap under 20 ms.
//   idle_bench [--seconds=N]   N seconds per case (default 10)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo_programs.h"
#include "host/ui/rest.h"
#include "idle_report.h"
#include "tests/host/sdl_xvfb.h"

namespace {

constexpr double kGoalPercent = 2.0;
constexpr double kGoalGapMs = 20.0;

struct Result {
    double cpuMs = 0;
    double wallMs = 0;
    unsigned long long passes = 0;
    double maxGapMs = 0;
};

std::string folderOfThisProgram()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, size_t(n)) : std::string();
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

// Runs one program at rest and reads its report line.
std::optional<Result> runCase(const std::string& program, bool window, double seconds)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        const std::string secondsArg = "--seconds=" + std::to_string(seconds);
        const char* display = window ? "--host-display=window" : "--host-display=headless";
        execl(program.c_str(), program.c_str(), display, "--host-clock=real", "--host-fullscreen-as-window=1",
              "--host-time-limit=0", secondsArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    if (std::sscanf(out.c_str(), "%lf %lf %llu %lf", &r.cpuMs, &r.wallMs, &r.passes, &r.maxGapMs) != 4 ||
        r.wallMs <= 0)
        return std::nullopt;
    return r;
}

// The suite's programs at rest on the demo install, headless; each that
// misses the goal or does not end in order is added to misses.
void suiteProgramsAtRest(double seconds, std::vector<std::string>& misses)
{
    std::string error;
    std::optional<demobench::DemoInstall> install = demobench::DemoInstall::make(error);
    if (!install) {
        std::printf("idle suite programs FAILED: no demo install: %s\n", error.c_str());
        misses.push_back("the suite's programs");
        return;
    }
    const std::string programs = demobench::buildFolder() + "/programs/";
    for (const char* name : demobench::kPrograms) {
        demobench::ProgramRun run(*install, programs + name, install->workFolder(name), std::string("idle-") + name);
        std::string problem;
        double percent = 0;
        if (!run.waitFirstFrame(30)) {
            problem = "no frame with a picture within 30 s";
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(idlebench::kSettleSeconds));
            const double cpuStart = run.cpuSeconds();
            const double wallStart = demobench::monotonicSeconds();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            const double cpu = run.cpuSeconds() - cpuStart;
            percent = cpu / (demobench::monotonicSeconds() - wallStart) * 100.0;
            if (cpuStart < 0 || cpu < 0)
                problem = "ended while resting";
        }
        const demobench::Ending ending = run.end();
        if (problem.empty())
            problem = ending.problem;
        if (!problem.empty()) {
            std::printf("idle %s headless FAILED: %s\n", name, problem.c_str());
            misses.push_back(name);
        } else {
            std::printf("idle %s headless %.1f%% of a core\n", name, percent);
            if (percent >= kGoalPercent)
                misses.push_back(name);
        }
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = idlebench::measureSeconds(argc, argv);
    const std::string folder = folderOfThisProgram();
    struct Program {
        const char* name;
        std::string path;
    };
    const Program programs[] = {
        {"engine", folder + "/idle_engine"},
        {"older-library", folder + "/idle_qmx"},
    };

    // A window needs a display: the desktop's, else a private Xvfb.
    std::unique_ptr<testsupport::Xvfb> server;
    const char* desktop = std::getenv("DISPLAY");
    if (!desktop || !*desktop) {
        server = sdltest::Xvfb::start();
        if (server) {
            setenv("DISPLAY", server->display().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
        }
    }
    const bool haveDisplay = std::getenv("DISPLAY") && *std::getenv("DISPLAY");

    std::vector<std::string> misses;
    for (bool window : {false, true}) {
        for (const Program& p : programs) {
            const char* kind = window ? "window" : "headless";
            if (window && !haveDisplay) {
                std::printf("idle %s %s skipped: no display and no Xvfb\n", p.name, kind);
                continue;
            }
            const std::optional<Result> r = runCase(p.path, window, seconds);
            if (!r) {
                std::printf("idle %s %s FAILED: the program gave no report\n", p.name, kind);
                misses.push_back(std::string(p.name) + " " + kind);
                continue;
            }
            const double percent = r->cpuMs / r->wallMs * 100.0;
            bool missed = percent >= kGoalPercent;
            std::printf("idle %s %s %.1f%% of a core", p.name, kind, percent);
            if (window && std::string(p.name) == "engine") {
                missed = missed || r->maxGapMs >= kGoalGapMs;
                std::printf(" (%.0f loop passes a second, longest gap between passes %.1f ms; goal below %.0f ms)",
                            double(r->passes) / (r->wallMs / 1000.0), r->maxGapMs, kGoalGapMs);
            }
            std::printf("\n");
            std::fflush(stdout);
            if (missed)
                misses.push_back(std::string(p.name) + " " + kind);
        }
    }
    suiteProgramsAtRest(seconds, misses);
    // The reference: what waking as often as the engine's resting loop
    // costs on this machine with nothing else done.
    const double floorSeconds = std::min(seconds, 3.0);
    const double cpuStart = idlebench::secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double wallStart = idlebench::secondsOf(CLOCK_MONOTONIC);
    while (idlebench::secondsOf(CLOCK_MONOTONIC) - wallStart < floorSeconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(host::kPollRestMs));
    const double floorPercent = (idlebench::secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) /
                                (idlebench::secondsOf(CLOCK_MONOTONIC) - wallStart) * 100.0;
    std::printf("idle reference: a bare %u ms sleep loop %.1f%% of a core\n", unsigned(host::kPollRestMs),
                floorPercent);
    std::string missed;
    for (const std::string& m : misses)
        missed += (missed.empty() ? " (" : ", ") + m;
    std::printf("idle: goal below %.0f%% of a core in every case %s%s\n", kGoalPercent,
                misses.empty() ? "holds" : "FAILS", misses.empty() ? "" : (missed + ")").c_str());
    return misses.empty() ? 0 : 1;
}
