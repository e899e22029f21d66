/*
 * Holds the world in a modal state and puts it back afterwards. Entering saves the cursor setting,
 * the default flags and each trinket's own flags, suspends idle hooks, then raises all flags
 * except on trinkets with the open tag. Leaving restores from those saved values. A second enter()
 * must do nothing, or it would save the modal values over the real ones.
 */
#include "omtmodal.h"

#include "omapp.h"
#include "omtrinket.h"
#include "omtworld.h"

void OMTSuspendIdleTasks(OMTrinketWorld* world, OMList<OMIdleHook>& suspended)
{
    OMApp* app = OMApp::getApp();
    if (!app)
        return;
    for (OMListIterator<OMIdleHook> it(app->getIdleHooks()); OMIdleHook* hook = it.item(); it.next()) {
        // The world's own hook keeps running. Hooks already suspended are not listed, so resuming
        // does not wake what someone else had stopped.
        if (hook == world->getIdleHook() || hook->isSuspended())
            continue;
        suspended.append(hook);
        hook->suspend();
    }
}

void OMTResumeIdleTasks(OMList<OMIdleHook>& suspended)
{
    if (OMApp* app = OMApp::getApp()) {
        for (OMListIterator<OMIdleHook> it(app->getIdleHooks()); OMIdleHook* hook = it.item(); it.next()) {
            // Saved pointers are only compared with the hooks the application still lists, so one
            // removed in the meantime is not touched.
            for (OMListIterator<OMIdleHook> s(suspended); s.item(); s.next()) {
                if (s.item() == hook) {
                    hook->resume();
                    break;
                }
            }
        }
    }
    suspended.removeAll();
}

void OMTModalState::enter(OMTrinketWorld* world, int32_t openTag)
{
    if (inForce_ || !world)
        return;
    inForce_ = true;
    savedShowCursors_ = world->getShowCursors();
    world->setShowCursors(0);
    OMTSuspendIdleTasks(world, suspended_);
    savedDefaultFlags_ = world->getDefaultTrinketFlags();
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next())
        t->setModalFlags(t->getFlags() & OMTrinket::kAllFlags);
    world->setTrinketFlags(OMTrinket::kAllFlags, nullptr);
    world->setDefaultTrinketFlags(0);
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        if (t->getTag() == openTag)
            t->clearFlags(OMTrinket::kAllFlags);
    }
}

void OMTModalState::leave(OMTrinketWorld* world)
{
    if (!inForce_)
        return;
    inForce_ = false;
    OMTResumeIdleTasks(suspended_);
    if (!world)
        return;
    world->setDefaultTrinketFlags(savedDefaultFlags_);
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        // Negative means no flags are saved for this trinket; restoring sets -1 again.
        if (t->getModalFlags() < 0)
            continue;
        t->clearFlags(OMTrinket::kAllFlags);
        t->setFlags(t->getModalFlags());
        t->setModalFlags(-1);
    }
    world->setShowCursors(savedShowCursors_);
}
