#pragma once
// The engine's windows under the headless display: a world per test (see
// tests/host/uitest.h) and a stop for the application's loop.
#include <cstdint>
#include <memory>

#include "omapp.h"
#include "omlink.h"
#include "tests/host/uitest.h"

namespace omuitest {

// Ends the loop after a number of idle passes; runs after every other hook.
class StopAfter {
public:
    StopAfter(OMApp& app, int idlePasses)
        : app_(app), left_(idlePasses), hook_(OMMethodLink<StopAfter>(this, &StopAfter::tick), 0xFFFFFFFFu)
    {
        app_.addIdleHook(&hook_);
    }

    int idlePasses() const { return done_; }

private:
    void tick()
    {
        ++done_;
        if (--left_ <= 0)
            app_.quit();
    }

    OMApp& app_;
    int left_;
    int done_ = 0;
    OMIdleHook hook_;
};

// The stage rectangle of the tests: a child of a 640 x 480 frame.
inline const OMRect kStage(100, 100, 300, 250);

} // namespace omuitest
