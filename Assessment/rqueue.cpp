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

void RQueue::memberFinished()
{
    if (!running_)
        return;
    if (cursor_ + 1 < memberCount()) {
        startAt(cursor_ + 1);
        return;
    }
    if (repeatCount_ != -1 && ++passes_ >= repeatCount_) {
        cursor_ = -1;
        finish();
        return;
    }
    startAt(0);
}

void RQueue::halt()
{
    bool skipped = false;
    DispatchGuard<Action>::enter();
    while (Action* member = atCursor()) {
        if (!member->isInterruptible())
            break;
        // Halting a verb or property action makes its call, which may change
        // the queue or delete it.
        member->halt();
        if (DispatchGuard<Action>::isDestroyed(this))
            break;
        ++cursor_;
        skipped = true;
    }
    if (!DispatchGuard<Action>::leave(this))
        return;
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
    ActionGroup::removeMember(action);
    // Only a running queue stands on a member.
    cursor_ = running_ && memberCount() > 0 ? 0 : -1;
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
