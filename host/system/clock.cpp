#include "host/system/clock.h"

#include "host/system/kept_state.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Kept to the end: the clock must outlive every static destructor that
// might still log or wait during exit.
std::unique_ptr<Clock>& chosenClock()
{
    static const KeptState<std::unique_ptr<Clock>> chosen(std::make_unique<RealClock>());
    return *chosen;
}

} // namespace

RealClock::RealClock() : startNs_(monotonicNs()) {}

uint32_t RealClock::milliseconds()
{
    // Truncating to 32 bits makes the counter wrap like timeGetTime.
    return static_cast<uint32_t>((monotonicNs() - startNs_) / 1000000);
}

void RealClock::wait(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& clock()
{
    return *chosenClock();
}

std::unique_ptr<Clock> useClock(std::unique_ptr<Clock> c)
{
    // A null clock stands for the default: a real clock.
    if (!c)
        c = std::make_unique<RealClock>();
    std::unique_ptr<Clock> previous = std::move(chosenClock());
    chosenClock() = std::move(c);
    return previous;
}

} // namespace host
