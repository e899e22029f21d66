/*
 * Keeps the event as one mutex-guarded flag, so several sets before a wait release just one
 * waiter.
 */
#include "host/system/event.h"

namespace host {

void AutoResetEvent::set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    changed_.notify_one();
}

void AutoResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

void AutoResetEvent::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate ignores spurious wakeups and passes at once when the flag is already set.
    changed_.wait(lock, [this] { return set_; });
    set_ = false;
}

bool AutoResetEvent::tryWait()
{
    std::lock_guard<std::mutex> lock(mutex_);
    bool was = set_;
    set_ = false;
    return was;
}

} // namespace host
