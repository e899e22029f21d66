#include "omapp.h"

#include "omdebug.h"
#include "omwinmain.h"

namespace {

// Idle hooks ascend by priority; a new hook goes after those of equal
// priority.
int compareIdlePriority(OMIdleHook* a, OMIdleHook* b)
{
    return a->getPriority() <= b->getPriority();
}

void runIdleHook(OMIdleHook* hook)
{
    if (!hook->isSuspended())
        hook->run();
}

} // namespace

OMApp::OMApp(int mode, const OMRect& rect, int colorDepth)
    : rect_(rect), mode_(mode), colorDepth_(colorDepth)
{
    if (!isInitialized())
        OMDebugFatal("OMApp - cannot create an OMApp before WinMain has initialized the library!");
    if (sApp_)
        OMDebugFatal("OMApp - cannot create a second OMApp!");
    sApp_ = this;
    idleHooks_.setCompare(compareIdlePriority);

    // DirectDraw only for mode 4 after useDirectDraw; anything else runs as
    // mode 2 with plain drawing.
    if ((mode_ == 4) != sDirectDrawRequested_) {
        mode_ = 2;
        sSystemMemoryCanvases_ = true;
        sDirectDrawRequested_ = false;
    }

    getProductStrings(getInstanceHandle(), productName_, productVersion_);
    title_ = productName_;
    frameLock_ = host::InstanceLock::acquire(OMGetWindowClassName());

    // There is no DirectDraw here: a request falls back to plain drawing.
    if (sDirectDrawRequested_)
        mode_ = 2;
    sUsingDirectDraw_ = false;
    sBitmapCanvases_ = sSystemMemoryCanvases_ || !sUsingDirectDraw_;
}

OMApp::~OMApp()
{
    sApp_ = nullptr;
    for (OMLink*& link : links_) {
        delete link;
        link = nullptr;
    }
    idleHooks_.removeAll();
    frameLock_.reset();
}

void OMApp::useDirectDraw()
{
    if (sApp_) {
        OMDebugError("OMApp::useDirectDraw - cannot useDirectDraw after an OMApp has been instantiated!");
        return;
    }
    sDirectDrawRequested_ = true;
    sSystemMemoryCanvases_ = false;
}

bool OMApp::usingDirectDraw()
{
    if (!sApp_) {
        OMDebugError("OMApp::usingDirectDraw - must have an OMApp instance first!");
        return false;
    }
    return sUsingDirectDraw_;
}

void OMApp::addIdleHook(OMIdleHook* hook)
{
    if (!hook)
        return;
    idleHooks_.remove(hook);
    idleHooks_.add(hook);
}

void OMApp::runIdleHooks()
{
    idle();
    idleHooks_.apply(&runIdleHook);
}

bool OMApp::takeFrontRequest()
{
    return frameLock_ && frameLock_->takeFrontRequest();
}

void OMApp::about() { OMFireLink(links_[kAbout]); }
void OMApp::activated() { OMFireLink(links_[kActivated]); }
void OMApp::deactivated() { OMFireLink(links_[kDeactivated]); }
void OMApp::idle() { OMFireLink(links_[kIdle]); }
void OMApp::maximized() { OMFireLink(links_[kMaximize]); }
void OMApp::minimized() { OMFireLink(links_[kMinimize]); }
void OMApp::beforeDispatch() { OMFireLink(links_[kBeforeDispatch]); }
void OMApp::afterDispatch() { OMFireLink(links_[kAfterDispatch]); }
void OMApp::moved() { OMFireLink(links_[kMove]); }
void OMApp::resumed() { OMFireLink(links_[kResumed]); }
void OMApp::restored() { OMFireLink(links_[kRestore]); }
void OMApp::resized() { OMFireLink(links_[kSize]); }
void OMApp::suspended() { OMFireLink(links_[kSuspended]); }

void OMApp::close()
{
    if (links_[kClose])
        links_[kClose]->fire();
    else
        quit();
}
