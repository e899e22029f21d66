/*
 * Polls the clock from an idle hook set up by the constructor, until check finds the deadline
 * passed, removes the hook and fires the link.
 */
#include "Creative/delayedlink.h"

#include "omapp.h"
#include "omutil.h"

DelayedLink::DelayedLink(int32_t delay, const OMLink* link)
    : deadline_(int32_t(getTicks()) + delay)
{
    OMInstallLink(link_, link);
    hook_ = new OMIdleHook(OMMethodLink<DelayedLink>(this, &DelayedLink::check), 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(hook_);
}

DelayedLink::~DelayedLink()
{
    delete hook_;
    delete link_;
}

void DelayedLink::check()
{
    if (int32_t(getTicks()) <= deadline_)
        return;
    // The hook goes first: the link's handler may delete this object.
    delete hook_;
    // Cleared so that a destructor run by the handler does not delete it twice.
    hook_ = nullptr;
    OMFireLink(link_);
}
