// The application object: its frame window, the idle tasks, the events
// it fires through its links and the request of a second copy.
#include "omapp.h"

#include <algorithm>
#include <vector>

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/ui/cursor.h"
#include "host/ui/queue.h"
#include "host/ui/display.h"
#include "host/ui/window.h"
#include "omalert.h"
#include "ommenu.h"
#include "omdebug.h"
#include "omprofile.h"
#include "omutil.h"
#include "omwinmain.h"

namespace {

// Idle hooks ascend by priority; a new hook goes after those of equal
// priority.
int compareIdlePriority(OMIdleHook* a, OMIdleHook* b)
{
    return a->getPriority() <= b->getPriority();
}

// The about box is task- and system-modal.
constexpr uint32_t kAboutBoxFlags = 0x3000;

// A hook runs at most once per pass: one that moves itself (or another hook
// that already ran) to the end is not run again, so a pass always ends.
// Hooks added during the pass still run in it.
void runIdleHook(OMIdleHook* hook, std::vector<OMIdleHook*>* ran)
{
    if (std::find(ran->begin(), ran->end(), hook) != ran->end())
        return;
    ran->push_back(hook);
    if (!hook->isSuspended())
        hook->run();
}

} // namespace

OMApp::OMApp(int mode, const OMRect& rect, const OMColor& background, int colorDepth, int32_t)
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
    if (background.getIndex() != -2 || sDirectDrawRequested_)
        background_ = background;

    menuBar_ = defaultMenuBar_ = new OMMenuBar();

    host::WindowClass frameClass;
    frameClass.style = host::CS_DBLCLKS | host::CS_HREDRAW | host::CS_VREDRAW;
    frameClass.procedure = &OMApp::frameProc;
    frameClass.cursor = host::loadSystemCursor(host::IDC_ARROW);
    frameClass.name = OMGetWindowClassName();
    host::registerClass(frameClass);

    getProductStrings(getInstanceHandle(), productName_, productVersion_);
    title_ = productName_;
    frameLock_ = host::InstanceLock::acquire(OMGetWindowClassName());

    // The frame covers the screen in every mode but 0 (and 2 and 4 under
    // DirectDraw, which is never there).
    uint32_t style = host::WS_CLIPCHILDREN;
    OMRect frameRect = getScreenRect(screen_);
    switch (mode_) {
    case 0:
        style |= host::WS_OVERLAPPEDWINDOW;
        frameRect = rect_;
        break;
    case 1:
        style |= host::WS_CAPTION | host::WS_SYSMENU | host::WS_MINIMIZEBOX;
        break;
    case 3:
        style |= host::WS_POPUP | host::WS_SYSMENU | host::WS_MINIMIZEBOX;
        break;
    default:
        style |= host::WS_POPUP | host::WS_SYSMENU;
        break;
    }
    frame_ = host::createWindow(frameClass.name, title_, style, frameRect.left(), frameRect.top(),
                                frameRect.width(), frameRect.height(), nullptr);

    if (sDirectDrawRequested_ && (!loadDirectDraw() || !host::directDrawAvailable()))
        mode_ = 2;
    sUsingDirectDraw_ = false;
    sBitmapCanvases_ = sSystemMemoryCanvases_ || !sUsingDirectDraw_;

    buildSystemMenu(false);
    host::bringWindowToTop(frame_);
    host::showWindow(frame_, host::SW_SHOW);
    host::setFocus(frame_);
    lastFrontLook_ = host::clock().milliseconds();
    host::setPassHook([this] { lookForFrontRequest(); });
    const host::RECT placed = host::getWindowRect(frame_);
    rect_ = OMRect(placed.left, placed.top, placed.right, placed.bottom);
}

OMApp::~OMApp()
{
    host::setPassHook(nullptr);
    // The menu bar in use goes first; it must not fall back to a new default.
    OMMenuBar* bar = menuBar_;
    menuBar_ = nullptr;
    if (bar != defaultMenuBar_)
        delete defaultMenuBar_;
    defaultMenuBar_ = nullptr;
    delete bar;
    sApp_ = nullptr;
    for (OMLink*& link : links_) {
        delete link;
        link = nullptr;
    }
    if (frame_) {
        host::destroyWindow(frame_);
        frame_ = nullptr;
    }
    host::unregisterClass(OMGetWindowClassName());
    idleHooks_.removeAll();
    frameLock_.reset();
}

bool OMApp::loadDirectDraw()
{
    // DDRAW.DLL is looked for once; it is never there.
    sDirectDrawLoaded_ = true;
    return host::directDrawAvailable();
}

void OMApp::useDirectDraw()
{
    if (sApp_) {
        // The reporter's engine warns and still takes the request.
        if (OMGetProgramProfile() != OMProgramProfile::reporter) {
            OMDebugError("OMApp::useDirectDraw - cannot useDirectDraw after an OMApp has been instantiated!");
            return;
        }
        OMDebug::warning("OMApp::getApp() != NULL",
                         "OMApp::useDirectDraw - cannot useDirectDraw after an OMApp has been instantiated!",
                         "src/win/omapp.cpp", __LINE__);
    }
    sDirectDrawRequested_ = true;
    sSystemMemoryCanvases_ = false;
}

bool OMApp::probeDirectDraw(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // Without DirectDraw no full-screen mode is offered at all.
    if (!loadDirectDraw() || !host::directDrawAvailable())
        return false;
    return width > 0 && height > 0 && bitsPerPixel > 0;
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
    // A pass run from inside a hook counts as part of the one running.
    if (idleHooks_.applyDepth() < 0)
        idlePassRan_.clear();
    idleHooks_.apply(&runIdleHook, &idlePassRan_);
}

void OMApp::forgetIdleHook(OMIdleHook* hook)
{
    idleHooks_.remove(hook);
    // A new hook made at the same address later in the pass still runs.
    idlePassRan_.erase(std::remove(idlePassRan_.begin(), idlePassRan_.end(), hook), idlePassRan_.end());
}

bool OMApp::takeFrontRequest()
{
    return frameLock_ && frameLock_->takeFrontRequest();
}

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

void OMApp::about()
{
    // Without a link the product speaks for itself: name and version.
    if (links_[kAbout])
        links_[kAbout]->fire();
    else
        alertBox((productName_ + " " + productVersion_).c_str(), kAboutBoxFlags, "About");
}

void OMApp::close()
{
    if (links_[kClose]) {
        links_[kClose]->fire();
        return;
    }
    // Without a link the program closes at once, a close a signal asked for
    // too.
    host::answerClose(true);
    quit();
}
