#pragma once
// An auto-reset event as the system's event objects behave: set wakes one
// waiter (or stays set until someone waits) and a successful wait clears it.
#include <condition_variable>
#include <mutex>

namespace host {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    void reset();
    // Blocks until the event is set, then clears it.
    void wait();
    // Without waiting: true (and cleared) when it was set.
    bool tryWait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};

} // namespace host
