// Installing owned link clones, and idle hooks that leave the idle list
// when deleted.
#include "omlink.h"

#include "omapp.h"

void OMInstallLink(OMLink*& slot, const OMLink* link)
{
    OMLink* installed = link ? link->clone() : nullptr;
    delete slot;
    slot = installed;
}

OMIdleHook::OMIdleHook(const OMLink* link, uint32_t priority)
    : priority_(priority)
{
    OMInstallLink(link_, link);
}

OMIdleHook::~OMIdleHook()
{
    if (OMApp* app = OMApp::getApp())
        app->forgetIdleHook(this);
    delete link_;
}
