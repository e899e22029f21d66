/*
 * Steps virtual time when a program keeps reading an unchanged clock; single and counted reads
 * share lastSeen_ and reads_, so they add up towards the same step.
 */
#include "host/ui/virtual_time.h"

#include <memory>

namespace host {

uint32_t SteppingClock::milliseconds()
{
    uint32_t now = VirtualClock::milliseconds();
    if (now != lastSeen_) {
        lastSeen_ = now;
        reads_ = 0;
        return now;
    }
    // After 999 reads counted at one time, the next one moves the clock and returns the new time.
    if (++reads_ < kBusyWaitReads)
        return now;
    reads_ = 0;
    advance(1);
    lastSeen_ = now = VirtualClock::milliseconds();
    if (onStep_)
        onStep_();
    return now;
}

void SteppingClock::countReads(uint32_t n)
{
    const uint32_t now = VirtualClock::milliseconds();
    if (now != lastSeen_) {
        lastSeen_ = now;
        reads_ = 0;
    }
    // With 900 reads counted, n = 2200 makes 3100: the clock moves 3 ms and 100 reads carry over.
    const uint64_t reads = uint64_t(reads_) + n;
    reads_ = uint32_t(reads % kBusyWaitReads);
    if (reads < kBusyWaitReads)
        return;
    advance(uint32_t(reads / kBusyWaitReads));
    lastSeen_ = VirtualClock::milliseconds();
    if (onStep_)
        onStep_();
}

SteppingClock* useSteppingClock()
{
    Clock& current = clock();
    if (auto* stepping = dynamic_cast<SteppingClock*>(&current))
        return stepping;
    auto* plain = dynamic_cast<VirtualClock*>(&current);
    if (!plain)
        return nullptr;
    // Starts at the plain clock's present time, so time does not jump.
    auto stepping = std::make_unique<SteppingClock>(plain->milliseconds());
    SteppingClock* result = stepping.get();
    useClock(std::move(stepping));
    return result;
}

VirtualClock* virtualClock()
{
    return dynamic_cast<VirtualClock*>(&clock());
}

} // namespace host
