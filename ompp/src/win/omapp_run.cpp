// The application object's message loop, its activation and suspension,
// and the frame's menus.
#include "host/system/clock.h"
#include "host/ui/cursor.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcursor.h"
#include "omevent.h"
#include "ommenu.h"
#include "omwindow.h"

namespace {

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

bool isSameBar(OMMenuBar* bar, OMMenuBar* wanted)
{
    return bar == wanted;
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

    while (running_ && !sExitPending_) {
        host::MSG msg;
        bool got;
        {
            // The loop's own retrievals: any other is a nested loop's.
            const host::MainLoopRetrieval mainLoop;
            if (waiting_) {
                host::getMessage(msg, nullptr, 0, 0);
                got = true;
            } else {
                got = host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE);
            }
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
    }
    fireOnce(sExitLink_, [] { setExitLink(nullptr); });
}

void OMApp::lookForFrontRequest()
{
    // A look costs a system call: a few times a second is enough.
    const uint32_t now = host::clock().milliseconds();
    if (now - lastFrontLook_ < kFrontRequestLookMs)
        return;
    lastFrontLook_ = now;
    // Posted, so that a loop blocked in its wait (this one or a modal
    // dialog's) wakes up and the frame handles it.
    if (frame_ && takeFrontRequest())
        host::postMessage(frame_, kFrontRequestMessage, 0, 0);
}

void OMApp::comeToFront()
{
    if (!frame_)
        return;
    // An open dialog of the frame comes up rather than the frame under it;
    // it is taken before restoring the frame makes the frame the last active.
    host::HWND front = host::getLastActivePopup(frame_);
    if (host::isIconic(frame_))
        host::sendMessage(frame_, host::WM_SYSCOMMAND, host::SC_RESTORE, 0);
    if (!front || !host::isWindow(front))
        front = frame_;
    host::bringWindowToTop(front);
    host::setForegroundWindow(front);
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
    if (menuBar_ && menuBar_ != defaultMenuBar_) {
        setMenuBar(defaultMenuBar_);
        return;
    }
    // The default bar itself is replaced by a new one. Called from that
    // bar's destructor it has already left the list of bars; otherwise it is
    // freed here, once the new one is current.
    OMMenuBar* old = defaultMenuBar_;
    defaultMenuBar_ = new OMMenuBar();
    setMenuBar(defaultMenuBar_);
    if (old && OMMenuBar::allMenuBars().find(&isSameBar, old))
        delete old;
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
