#include "Assessment/rqueue.h"

#include "Assessment/dispatchguard.h"
#include "omcomponent.h"

namespace {

OMComponentRegistration queueClass("RQueue", &RQueue::create);

} // namespace

OMScriptableObject* RQueue::create()
{
    const std::string count = actionargs::next();
    const std::string flag = actionargs::next();
    return new RQueue(count.empty() ? 1 : actionargs::number(count), actionargs::flag(flag, 1));
}

RQueue::RQueue(int32_t repeatCount, int32_t interruptible) : ActionGroup(interruptible)
{
    setRepeatCount(repeatCount);
}

RQueue::~RQueue()
{
    if (running_)
        halt();
}

void RQueue::declareInterface()
{
    ActionGroup::declareInterface();
    declareProperty("repeatCount", this, &RQueue::scriptSetRepeatCount, &RQueue::scriptGetRepeatCount);
    declareMethod("clear", this, &RQueue::scriptClear);
}

Action* RQueue::atCursor() const
{
    return cursor_ >= 0 && cursor_ < memberCount() ? members_[size_t(cursor_)] : nullptr;
}

void RQueue::startAt(int32_t index)
{
    cursor_ = index;
    Action* member = atCursor();
    if (!member) {
        cursor_ = -1;
        finish();
        return;
    }
    // The member may finish at once and so run the rest of the queue (or
    // delete it): nothing follows the start.
    member->start();
}

void RQueue::start()
{
    if (running_)
        return;
    running_ = 1;
    passes_ = 0;
    startAt(0);
}

void RQueue::runFrom(int32_t index)
{
    if (index < memberCount()) {
        startAt(index);
        return;
    }
    if (repeatCount_ != -1 && ++passes_ >= repeatCount_) {
        cursor_ = -1;
        finish();
        return;
    }
    startAt(0);
}

void RQueue::memberFinished(Action*)
{
    if (running_)
        runFrom(cursor_ + 1);
}

void RQueue::halt()
{
    bool skipped = false;
    const bool nested = halting_;
    halting_ = true;
    DispatchGuard<Action>::enter();
    while (Action* member = atCursor()) {
        if (!member->isInterruptible())
            break;
        // Halting a verb or property action makes its call, which may change
        // the queue or delete it. A member that left has moved the cursor
        // to the one after it already.
        member->halt();
        if (DispatchGuard<Action>::isDestroyed(this))
            break;
        if (atCursor() == member)
            ++cursor_;
        skipped = true;
    }
    if (!DispatchGuard<Action>::leave(this))
        return;
    halting_ = nested;
    Action* blocking = atCursor();
    if (!blocking) {
        cursor_ = -1;
        running_ = 0;
    } else if (skipped && running_) {
        blocking->start();
    }
}

void RQueue::pause()
{
    if (Action* member = atCursor())
        member->pause();
}

void RQueue::resume()
{
    if (Action* member = atCursor())
        member->resume();
}

void RQueue::removeMember(Action* action)
{
    // Only a running queue stands on a member: the cursor keeps to it, or,
    // when that member leaves, to the one that followed it.
    Action* current = running_ ? atCursor() : nullptr;
    int32_t index = 0;
    for (int32_t i = 0; i < cursor_ && i < memberCount(); ++i)
        index += members_[size_t(i)] != action;
    ActionGroup::removeMember(action);
    if (!current) {
        cursor_ = -1;
        return;
    }
    cursor_ = index;
    // The running member left: the queue goes on as if it had finished.
    if (current == action && !halting_)
        runFrom(index);
}

void RQueue::clear()
{
    DispatchGuard<Action>::enter();
    halt();
    if (DispatchGuard<Action>::leave(this) && !atCursor())
        clearMembers();
}

void RQueue::scriptSetRepeatCount(const char* text) { setRepeatCount(OMScriptNumber(text)); }
void RQueue::scriptGetRepeatCount(OMScriptResult& out) { out.setInt(repeatCount_); }
