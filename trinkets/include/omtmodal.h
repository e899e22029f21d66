#pragma once
// The modal state of an open menu chain or trinket dialog: nothing blocks,
// but every idle task of the application except the world's own update
// stands still, and every trinket of the world refuses input and ticks,
// except those with the open component's tag. Leaving gives each trinket
// back the refusal bits it had on entry and resumes only the tasks that
// entering suspended; trinkets and tasks made meanwhile are left as they
// are.
#include <cstdint>

#include "omlink.h"
#include "omlist.h"

class OMTrinketWorld;

// Suspends every running idle task of the application but the world's own
// update, adding each to the list.
void OMTSuspendIdleTasks(OMTrinketWorld* world, OMList<OMIdleHook>& suspended);
// Resumes the listed tasks still in the application's list (one deleted
// meanwhile is gone from it) and empties the list.
void OMTResumeIdleTasks(OMList<OMIdleHook>& suspended);

class OMTModalState {
public:
    OMTModalState() = default;
    OMTModalState(const OMTModalState&) = delete;
    OMTModalState& operator=(const OMTModalState&) = delete;

    // Only when not in force: saves and clears the world's show-cursors
    // flag, suspends the tasks, saves the default trinket flags, sets the
    // refusal bits on every trinket (keeping its own in it), sets the
    // default flags to 0 and clears the bits again on the trinkets with the
    // tag.
    void enter(OMTrinketWorld* world, int32_t openTag);
    // Only when in force: resumes the suspended tasks, gives the default
    // flags and every trinket its saved bits back and restores the
    // show-cursors flag.
    void leave(OMTrinketWorld* world);
    bool isInForce() const { return inForce_; }

private:
    bool inForce_ = false;
    OMList<OMIdleHook> suspended_;
    int32_t savedShowCursors_ = 1;
    int32_t savedDefaultFlags_ = 0;
};
