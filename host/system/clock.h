#pragma once
// The multimedia clock the programs poll: an unsigned 32-bit millisecond
// counter that wraps after 2^32 ms. Real runs read the monotonic clock;
// tests and headless runs read a virtual clock that only moves when asked.
#include <cstdint>
#include <memory>

namespace host {

class Clock {
public:
    virtual ~Clock() = default;
    // The counter, as timeGetTime answered it.
    virtual uint32_t milliseconds() = 0;
    // A program waits: the real clock sleeps, the virtual clock moves on by
    // the same amount, so headless runs never hang and stay deterministic.
    virtual void wait(uint32_t ms) = 0;
};

class RealClock : public Clock {
public:
    RealClock();
    uint32_t milliseconds() override;
    void wait(uint32_t ms) override;
private:
    int64_t startNs_;
};

class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t milliseconds() override { return now_; }
    void wait(uint32_t ms) override { now_ += ms; }
    void set(uint32_t ms) { now_ = ms; }
    void advance(uint32_t ms) { now_ += ms; }
private:
    uint32_t now_;
};

// The clock chosen at start from the host settings (real unless set).
Clock& clock();
// Replaces the chosen clock (start-up and tests). Returns the previous one.
std::unique_ptr<Clock> useClock(std::unique_ptr<Clock> c);

inline uint32_t timeGetTime() { return clock().milliseconds(); }

} // namespace host
