#pragma once
// The virtual clock as the host clock for a scope (starting at 1000 ms).
#include <memory>

#include "host/system/clock.h"

namespace hosttest {

class VirtualClockScope {
public:
    VirtualClockScope()
    {
        auto owned = std::make_unique<host::VirtualClock>(1000);
        clock_ = owned.get();
        previous_ = host::useClock(std::move(owned));
    }
    ~VirtualClockScope() { host::useClock(std::move(previous_)); }
    host::VirtualClock& clock() { return *clock_; }

private:
    host::VirtualClock* clock_;
    std::unique_ptr<host::Clock> previous_;
};

} // namespace hosttest
