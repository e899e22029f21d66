/*
 * A wait is an idle hook that, each time it runs, compares the milliseconds passed since
 * startTime_ with remaining_ and finishes the action once they are reached. The factories take the
 * script's arguments in order and give null when a required one is empty. Pausing suspends the
 * hook and shortens remaining_; halting drops the hook without finishing.
 */
#include "Assessment/waitactions.h"

#include <cstdlib>

#include "omapp.h"
#include "omutil.h"

namespace {

Action* makeDelay(int32_t defaultFlag)
{
    const std::string ms = actionargs::next();
    if (ms.empty())
        return nullptr;
    return new DelayAction(actionargs::number(ms), actionargs::flag(actionargs::next(), defaultFlag));
}

Action* makeRandomDelay(int32_t defaultFlag)
{
    // Separate statements, because C++ leaves the order in which call arguments are evaluated open
    // and the minimum must be taken first.
    const std::string minimum = actionargs::next();
    const std::string maximum = actionargs::next();
    if (minimum.empty() || maximum.empty())
        return nullptr;
    return new RandomDelayAction(actionargs::number(minimum), actionargs::number(maximum),
                                 actionargs::flag(actionargs::next(), defaultFlag));
}

Action* makeEmpty(int32_t defaultFlag) { return new EmptyAction(actionargs::flag(actionargs::next(), defaultFlag)); }

const ActionTypeRegistration delayType("DelayAction", &makeDelay);
const ActionTypeRegistration randomDelayType("RandomDelayAction", &makeRandomDelay);
const ActionTypeRegistration emptyType("EmptyAction", &makeEmpty);

} // namespace

DelayAction::~DelayAction()
{
    if (running_)
        halt();
}

void DelayAction::start()
{
    running_ = 1;
    const OMMethodLink<DelayAction> task(this, &DelayAction::check);
    idleHook_ = std::make_unique<OMIdleHook>(&task, 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(idleHook_.get());
    remaining_ = length();
    startTime_ = getMilliseconds();
}

void DelayAction::check()
{
    // Differences only: the clock's wrap does no harm.
    if (int64_t(uint32_t(getMilliseconds() - startTime_)) < int64_t(remaining_))
        return;
    idleHook_.reset();
    finish();
}

void DelayAction::pause()
{
    // A wait already suspended is passed over, or the same stretch would be subtracted twice. 1000
    // ms paused after 300 leaves 700, which resume() counts from a new startTime_.
    if (idleHook_ && !idleHook_->isSuspended()) {
        idleHook_->suspend();
        remaining_ -= int32_t(getMilliseconds() - startTime_);
    }
}

void DelayAction::resume()
{
    if (idleHook_ && idleHook_->isSuspended()) {
        idleHook_->resume();
        startTime_ = getMilliseconds();
    }
}

void DelayAction::halt()
{
    running_ = 0;
    idleHook_.reset();
}

int32_t RandomDelayAction::length()
{
    if (maximum_ <= minimum_)
        return minimum_;
    // The generator start-up seeded once; numbers 0 to 32767.
    const int64_t r = std::rand() % 32768;
    // For 1000 to 3000, r = 5000 gives 5000 % 2000 = 1000, so 2000 ms. The 64-bit difference
    // cannot overflow.
    return int32_t(minimum_ + r % (int64_t(maximum_) - minimum_));
}

void EmptyAction::start()
{
    running_ = 1;
    finish();
}
