#pragma once
// What the idle programs of idle_bench measure and print: the process's own
// CPU time over a stretch of wall-clock time at rest, the loop's passes and
// the longest gap between two passes. One line on stdout,
// "cpu_ms wall_ms passes max_gap_ms", read by idle_bench.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace idlebench {

// Seconds of rest before measuring (the window and the loop settle) and of
// the measurement, from --seconds=N (default 10).
inline constexpr double kSettleSeconds = 1.0;

inline double secondsOf(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double measureSeconds(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            return std::max(0.5, std::atof(argv[i] + 10));
    }
    return 10.0;
}

// Called once per loop pass; true when the measurement is over and printed.
class Meter {
public:
    explicit Meter(double seconds) : seconds_(seconds), start_(secondsOf(CLOCK_MONOTONIC)) {}

    bool pass()
    {
        const double now = secondsOf(CLOCK_MONOTONIC);
        if (!measuring_) {
            if (now - start_ < kSettleSeconds)
                return false;
            measuring_ = true;
            wallStart_ = now;
            cpuStart_ = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
            last_ = now;
            return false;
        }
        ++passes_;
        maxGap_ = std::max(maxGap_, now - last_);
        last_ = now;
        if (now - wallStart_ < seconds_)
            return false;
        const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuStart_;
        std::printf("%.3f %.3f %llu %.3f\n", cpu * 1000, (now - wallStart_) * 1000,
                    static_cast<unsigned long long>(passes_), maxGap_ * 1000);
        std::fflush(stdout);
        return true;
    }

private:
    double seconds_;
    double start_;
    bool measuring_ = false;
    double wallStart_ = 0;
    double cpuStart_ = 0;
    double last_ = 0;
    uint64_t passes_ = 0;
    double maxGap_ = 0;
};

} // namespace idlebench
