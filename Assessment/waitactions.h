#pragma once
// The waits: "DelayAction" (milliseconds), "RandomDelayAction" (a length
// from minimum up to below maximum; the minimum when maximum is not above
// it) and "EmptyAction" (finishes at once). Waits run on an idle task over
// the millisecond clock; a pause keeps the time already waited.
#include <cstdint>
#include <memory>

#include "Assessment/action.h"

class OMIdleHook;

class DelayAction : public Action {
public:
    DelayAction(int32_t duration, int32_t interruptible) : Action(interruptible), duration_(duration) {}
    ~DelayAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

protected:
    // The length of the wait that starts now.
    virtual int32_t length() { return duration_; }

private:
    void check();

    int32_t duration_;
    int32_t remaining_ = 0;
    uint32_t startTime_ = 0;
    std::unique_ptr<OMIdleHook> idleHook_;
};

class RandomDelayAction : public DelayAction {
public:
    RandomDelayAction(int32_t minimum, int32_t maximum, int32_t interruptible)
        : DelayAction(minimum, interruptible), minimum_(minimum), maximum_(maximum)
    {
    }

protected:
    int32_t length() override;

private:
    int32_t minimum_;
    int32_t maximum_;
};

class EmptyAction : public Action {
public:
    using Action::Action;
    void start() override;
};
