/*
 * Starts, halts, pauses and resumes its members together and keeps a tally of those that are over,
 * until it reaches the member count. The loops of start() and halt() walk a copy of the member
 * list, because a member's call can change the list or delete the composite. memberFinished() and
 * removeMember() move the tally meanwhile, and run_ and the dispatch guard tell start() whether
 * its loop may go on.
 */
#include "Assessment/rcompositeaction.h"

#include <algorithm>

#include "Assessment/dispatchguard.h"
#include "omcomponent.h"

namespace {

OMComponentRegistration compositeClass("RCompositeAction", &RCompositeAction::create);

} // namespace

OMScriptableObject* RCompositeAction::create()
{
    return new RCompositeAction(actionargs::flag(actionargs::next(), 1));
}

RCompositeAction::~RCompositeAction()
{
    if (running_)
        halt();
}

void RCompositeAction::start()
{
    if (running_)
        return;
    running_ = 1;
    if (members_.empty()) {
        finish();
        return;
    }
    // Cleared before the first member starts, since a member may finish inside its own start() and
    // be counted there.
    finishedCount_ = 0;
    counted_.clear();
    const uint32_t run = ++run_;
    // A member may finish at once, and its finish may finish, halt,
    // restart or delete this composite.
    const std::vector<Action*> members = members_;
    DispatchGuard<Action>::enter();
    for (Action* member : members) {
        if (DispatchGuard<Action>::isDestroyed(this) || run != run_ || !running_)
            break;
        if (std::find(members_.begin(), members_.end(), member) != members_.end())
            member->start();
    }
    DispatchGuard<Action>::leave(this);
}

void RCompositeAction::memberFinished(Action* member)
{
    ++finishedCount_;
    counted_.push_back(member);
    if (running_ && finishedCount_ == memberCount())
        finish();
}

void RCompositeAction::removeMember(Action* action)
{
    ActionGroup::removeMember(action);
    if (!running_)
        return;
    // The leaver's counts go with it. Of three members with two counted, losing the third leaves 2
    // of 2 and finishes; losing a counted one leaves 1 of 2 and the run goes on.
    const auto counted = std::remove(counted_.begin(), counted_.end(), action);
    finishedCount_ -= int32_t(counted_.end() - counted);
    counted_.erase(counted, counted_.end());
    if (!halting_ && finishedCount_ >= memberCount())
        finish();
}

void RCompositeAction::halt()
{
    ++run_;
    // Every interruptible member is halted, but only those still running
    // count: one that finished on its own has been counted already.
    const std::vector<Action*> members = members_;
    const bool nested = halting_;
    halting_ = true;
    DispatchGuard<Action>::enter();
    for (Action* member : members) {
        if (DispatchGuard<Action>::isDestroyed(this))
            break;
        if (std::find(members_.begin(), members_.end(), member) == members_.end())
            continue;
        if (member->isInterruptible()) {
            const bool wasRunning = member->isRunning() != 0;
            member->halt();
            // A member that left the composite in its halt is not counted.
            if (wasRunning && std::find(members_.begin(), members_.end(), member) != members_.end()) {
                ++finishedCount_;
                counted_.push_back(member);
            }
        }
    }
    if (!DispatchGuard<Action>::leave(this))
        return;
    halting_ = nested;
    // With one of three members not interruptible the tally stops at 2, so running_ stays set and
    // that member's own finish ends the run.
    if (finishedCount_ >= memberCount())
        running_ = 0;
}

void RCompositeAction::pause()
{
    for (Action* member : members_)
        member->pause();
}

void RCompositeAction::resume()
{
    for (Action* member : members_)
        member->resume();
}
