// The application object's message loop, its activation and suspension,
// and the frame's menus.
#include "host/ui/cursor.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcursor.h"
#include "omevent.h"
#include "ommenu.h"
#include "omwindow.h"

namespace {

// Passes between two looks at a second copy's request to come to the front.
constexpr uint32_t kFrontRequestInterval = 64;

void fireOnce(OMLink*& slot, void (*clear)())
{
    OMLink* link = slot;
    if (!link)
        return;
    link->fire();
    // The link may have been replaced while it ran; the one fired goes.
    if (slot == link) {
        clear();
    }
}

} // namespace

void OMApp::exitAfterCleanUp(int code)
{
    sExitPending_ = true;
    sPendingExitCode_ = code;
    if (sApp_)
        sApp_->quit();
}

void OMApp::run()
{
    // A fatal error before the loop: it does not start.
    if (sExitPending_)
        return;
    host::redrawWindow(frame_, nullptr,
                       host::RDW_INVALIDATE | host::RDW_ERASE | host::RDW_INTERNALPAINT | host::RDW_UPDATENOW |
                           host::RDW_ALLCHILDREN);
    OMEvent::flushInput();
    setMenuBar(menuBar_);
    running_ = true;
    fireOnce(sStartLink_, [] { setStartLink(nullptr); });

    uint32_t pass = 0;
    while (running_ && !sExitPending_) {
        host::MSG msg;
        bool got;
        if (waiting_) {
            host::getMessage(msg, nullptr, 0, 0);
            got = true;
        } else {
            got = host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE);
        }
        if (got) {
            OMEvent::setCurrent(msg);
            beforeDispatch();
            msg = OMEvent::getCurrent();
            if (msg.message != host::WM_NULL) {
                host::translateMessage(msg);
                host::dispatchMessage(msg);
            }
            afterDispatch();
        }
        if (!waiting_)
            runIdleHooks();
        if (++pass % kFrontRequestInterval == 0 && takeFrontRequest() && frame_) {
            if (host::isIconic(frame_))
                host::sendMessage(frame_, host::WM_SYSCOMMAND, host::SC_RESTORE, 0);
            host::bringWindowToTop(frame_);
            host::setForegroundWindow(frame_);
        }
    }
    fireOnce(sExitLink_, [] { setExitLink(nullptr); });
}

void OMApp::setWaiting(bool waiting)
{
    // The loop's way of waiting changes only while the program is inactive.
    if (!active_)
        waiting_ = waiting;
}

void OMApp::activateApp()
{
    if (!active_) {
        if (OMCursor::isHidden())
            host::showCursor(false);
        setWaiting(false);
        active_ = true;
        OMCursor::current()->activate();
        activated();
    }
    if (OMWindow* window = OMWindow::getActiveWindow()) {
        if (sFrameCancel_)
            suspend();
        else
            window->activate();
    }
    if (frame_)
        host::setFocus(frame_);
}

void OMApp::deactivateApp()
{
    resume();
    if (OMWindow* window = OMWindow::getActiveWindow())
        window->deactivate();
    if (active_) {
        if (OMCursor::isHidden())
            host::showCursor(true);
        active_ = false;
        setWaiting(true);
        deactivated();
        OMCursor::current()->deactivate();
    }
    OMWindow::releaseCapture();
}

void OMApp::suspend()
{
    if (suspended_)
        return;
    suspended_ = true;
    suspended();
    OMCursor::current()->deactivate();
}

void OMApp::resume()
{
    if (!suspended_)
        return;
    suspended_ = false;
    OMCursor::current()->activate();
    resumed();
}

void OMApp::setMenuBar(OMMenuBar* menuBar)
{
    if (!menuBar)
        return;
    menuBar_ = menuBar;
    if (!frame_)
        return;
    if (mode_ == 2 || mode_ == 4)
        host::setMenu(frame_, nullptr);
    else
        host::setMenu(frame_, menuBar->getHandle());
    menuBar->install();
    host::drawMenuBar(frame_);
}

void OMApp::resetMenuBar()
{
    if (frame_)
        host::setMenu(frame_, nullptr);
    if (!menuBar_ || menuBar_ == defaultMenuBar_)
        defaultMenuBar_ = new OMMenuBar();
    setMenuBar(defaultMenuBar_);
}

void OMApp::buildSystemMenu(bool minimized)
{
    if (!frame_)
        return;
    host::getSystemMenu(frame_, true);
    host::HMENU menu = host::getSystemMenu(frame_, false);
    if (mode_ >= 2) {
        while (host::getMenuItemCount(menu) > 0)
            host::deleteMenu(menu, 0, host::MF_BYPOSITION);
    } else {
        if (mode_ == 1 && !minimized)
            host::deleteMenu(menu, host::SC_MOVE, host::MF_BYCOMMAND);
        host::appendMenu(menu, host::MF_SEPARATOR, 0, "");
        host::appendMenu(menu, host::MF_STRING, 0x200, "&About " + productName_ + "...");
    }
    OMEvent::flushInput();
}
