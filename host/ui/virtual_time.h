#pragma once
// How a program's waiting moves virtual time (clock=virtual), so that
// headless runs are deterministic and never hang:
// - an empty message poll moves the clock kPollStepMs, or less when input
//   falls due sooner;
// - a blocking wait for messages moves it to the next due input, or
//   kIdleWaitStepMs when no input waits for a time;
// - a busy wait on the clock (kBusyWaitReads reads that saw the same time)
//   moves it 1 ms;
// - Clock::wait (a wait on a sound, a pause) moves it by the time waited.
#include <cstdint>
#include <functional>

#include "host/system/clock.h"

namespace host {

inline constexpr uint32_t kPollStepMs = 1;
inline constexpr uint32_t kIdleWaitStepMs = 100;
inline constexpr uint32_t kBusyWaitReads = 1000;

// A virtual clock that also moves when it is read over and over.
class SteppingClock : public VirtualClock {
public:
    explicit SteppingClock(uint32_t start = 0) : VirtualClock(start), lastSeen_(start) {}

    uint32_t milliseconds() override;
    // Counts n reads that saw the current time, as n calls of
    // milliseconds() would.
    void countReads(uint32_t n);
    // Called after each busy-wait step (the headless time limit).
    void setStepHandler(std::function<void()> handler) { onStep_ = std::move(handler); }

private:
    uint32_t lastSeen_;
    uint32_t reads_ = 0;
    std::function<void()> onStep_;
};

// Replaces a plain virtual clock with a stepping one at the same time and
// returns it; the stepping clock in use is returned as it is. Null when the
// clock is real.
SteppingClock* useSteppingClock();
// The clock as a virtual clock, or null when it is real.
VirtualClock* virtualClock();

} // namespace host
