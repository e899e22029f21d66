#pragma once
// DelayedLink: fires a link once, after a delay in ticks of 1/60 second. An
// idle task of the application polls the clock; the program uses no system
// timers. Deleting the object before it fired cancels it.
#include <cstdint>

#include "omlink.h"

class DelayedLink {
public:
    // The link is cloned. It fires on the first idle pass at which getTicks
    // is past getTicks() + delay.
    DelayedLink(int32_t delay, const OMLink* link);
    ~DelayedLink();
    DelayedLink(const DelayedLink&) = delete;
    DelayedLink& operator=(const DelayedLink&) = delete;

    // Not fired yet.
    bool isWaiting() const { return hook_ != nullptr; }

private:
    void check();

    OMIdleHook* hook_ = nullptr;
    int32_t deadline_;
    OMLink* link_ = nullptr;
};
