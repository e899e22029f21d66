// Child windows of the frame: the window class, the window order and
// activation, and the child window procedure with its mouse rule.
#include "omwindow.h"

#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/system/input_state.h"
#include "host/ui/cursor.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omdebug.h"
#include "omevent.h"
#include "omutil.h"

namespace {

// Class style: double clicks, own device context, redraw on size changes.
constexpr uint32_t kClassStyle = 0x2B;
// Slots of the window's extra words: the object pointer and the tag that vouches for it. Both must
// stay below the extraWords count given in registerClass.
constexpr int kObjectWord = 0;
constexpr int kTagWord = 1;

// Frame styles 0 to 3 are presets: plain, bordered, fixed with caption, and sizable with caption.
// Another value is taken as raw window style bits, and only WS_CHILD is added to it.
uint32_t windowStyleOf(int frameStyle)
{
    using namespace host;
    const uint32_t base = WS_CHILD | WS_CLIPSIBLINGS;
    switch (frameStyle) {
    case 0: return base;
    case 1: return base | WS_BORDER;
    case 2: return base | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case 3: return base | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    default: return uint32_t(frameStyle) | WS_CHILD;
    }
}

// An OMApp must exist by the time this is called. The constructor stops with a fatal error without
// one, and windowProc and topmostVisible test for it first.
OMApp& app()
{
    return *OMApp::getApp();
}

} // namespace

void OMWindow::registerClass()
{
    host::WindowClass windowClass;
    windowClass.style = kClassStyle;
    windowClass.procedure = &OMWindow::windowProc;
    windowClass.extraWords = 2;
    windowClass.name = kClassName;
    host::registerClass(windowClass);
}

// Creates the host window, then links it to this object through its extra words. The window starts
// at the back of the order and is not shown; show() or activate() does that.
OMWindow::OMWindow(const OMRect& rect, int frameStyle, int client, OMWindow* parent) : frameStyle_(frameStyle)
{
    if (!OMApp::getApp())
        OMDebugFatal("OMWindow::OMWindow - must have an OMApp instance before creating an OMWindow!");
    if (!host::isClassRegistered(kClassName))
        registerClass();
    const uint32_t style = windowStyleOf(frameStyle);
    host::RECT r{rect.left(), rect.top(), rect.right(), rect.bottom()};
    // With client set, rect is the wanted client area and the outer window grows by its frame.
    // Otherwise rect is the outer window itself.
    if (client)
        r = host::adjustWindowRect(r, style);
    handle_ = host::createWindow(kClassName, "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent ? parent->getHandle() : app().getFrame());
    // Messages sent while createWindow runs find no tag yet and get default handling. The pointer
    // is stored before the tag, so that a tagged window has its object in place.
    host::setWindowWord(handle_, kObjectWord, reinterpret_cast<intptr_t>(this));
    host::setWindowWord(handle_, kTagWord, kClassTag);
    if (frameStyle == 2 || frameStyle == 3)
        buildSystemMenu();
    canvas_ = new OMWndCanvas(this);
    sOrder_.prepend(this);
}

// Takes the window out of the shared state step by step, then hands activation to the next window.
// The order matters: the list entry, the tag and sActive_ must be gone before the host window is
// destroyed.
OMWindow::~OMWindow()
{
    controls_.clear(true);
    sOrder_.remove(this);
    delete canvas_;
    canvas_ = nullptr;
    // Without its tag the window no longer resolves to this object, so messages sent during
    // destroyWindow go to the default procedure instead of a half-destroyed object.
    host::setWindowWord(handle_, kTagWord, 0);
    const bool wasActive = sActive_ == this;
    if (wasActive)
        sActive_ = nullptr;
    if (host::getCapture() == handle_)
        releaseCapture();
    host::destroyWindow(handle_);
    handle_ = nullptr;
    if (wasActive) {
        // Runs after destroyWindow, so the search cannot find this window again. If no window of
        // this class is on top, sActive_ stays null.
        if (OMWindow* top = topmostVisible())
            top->activate();
    } else {
        restack();
    }
    for (OMLink*& link : links_) {
        delete link;
        link = nullptr;
    }
    // The last window takes the class with it; the next constructor finds it unregistered and
    // registers it again.
    if (sOrder_.count() == 0)
        host::unregisterClass(kClassName);
}

void OMWindow::buildSystemMenu()
{
    using namespace host;
    // The first call resets the menu to the system default, and the second fetches this window's
    // own copy to edit.
    getSystemMenu(handle_, true);
    HMENU menu = getSystemMenu(handle_, false);
    // Deleting position 0 each time is enough, because the remaining items move up.
    while (getMenuItemCount(menu) > 0)
        deleteMenu(menu, 0, MF_BYPOSITION);
    const uint32_t greyed = MF_GRAYED;
    // Only frame style 3 can be sized, so style 2 gets Move, Size and Maximize greyed. Minimize
    // and Close work for both.
    const uint32_t sizing = frameStyle_ == 3 ? 0u : greyed;
    appendMenu(menu, MF_STRING | greyed, SC_RESTORE, "&Restore");
    appendMenu(menu, MF_STRING | sizing, SC_MOVE, "&Move");
    appendMenu(menu, MF_STRING | sizing, SC_SIZE, "&Size");
    appendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    appendMenu(menu, MF_STRING | sizing, SC_MAXIMIZE, "Ma&ximize");
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING, SC_CLOSE, "&Close           Ctrl-F4");
}

void OMWindow::activated() { OMFireLink(links_[kActivated]); }
void OMWindow::close() { OMFireLink(links_[kClose]); }
void OMWindow::deactivated() { OMFireLink(links_[kDeactivated]); }
void OMWindow::paint() { OMFireLink(links_[kPaint]); }
void OMWindow::key() { OMFireLink(links_[kKey]); }
void OMWindow::keyUp() { OMFireLink(links_[kKeyUp]); }
void OMWindow::maximized() { OMFireLink(links_[kMaximize]); }
void OMWindow::minimized() { OMFireLink(links_[kMinimize]); }
void OMWindow::doubleClick() { OMFireLink(links_[kDoubleClick]); }
void OMWindow::mouseDown() { OMFireLink(links_[kMouseDown]); }
void OMWindow::mouseMove() { OMFireLink(links_[kMouseMove]); }
void OMWindow::mouseUp() { OMFireLink(links_[kMouseUp]); }
void OMWindow::moved() { OMFireLink(links_[kMove]); }
void OMWindow::restored() { OMFireLink(links_[kRestore]); }
void OMWindow::resized() { OMFireLink(links_[kSize]); }

void OMWindow::setTitle(const char* title)
{
    host::setWindowText(handle_, title ? title : "");
}

// Shows the window without taking activation from another active window; with none active, or this
// one, it activates. This palette is realised first and the active window's second, so the active
// one has the last word.
void OMWindow::show()
{
    hidden_ = false;
    if (sActive_ && sActive_ != this) {
        canvas_->realizePalette();
        sActive_->canvas_->realizePalette();
        host::showWindow(handle_, host::SW_SHOWNA);
        return;
    }
    activate();
}

// Makes this the active window and moves it to the end of sOrder_, which is the front. The
// previous window is deactivated first, so its deactivated link fires before this one's activated
// link.
void OMWindow::activate()
{
    hidden_ = false;
    OMWindow* previous = sActive_;
    if (previous && previous != this)
        previous->deactivate();
    sActive_ = this;
    canvas_->realizePalette();
    host::showWindow(handle_, host::SW_SHOWNA);
    sOrder_.remove(this);
    sOrder_.append(this);
    // activated_ records that the activation has taken effect on a visible window. A window
    // activated while not visible keeps it false, so a later activate() can still fire the link.
    if (host::isWindowVisible(handle_) && !activated_) {
        // Restoring or maximising from the minimised state still sets activated_, but fires no
        // link and leaves the cursor alone. deactivate() applies the same test.
        if (!sRestoring_ && !sMaximizing_) {
            OMCursor::current()->activate();
            activated();
        }
        activated_ = true;
    }
    restack();
}

// Leaves sActive_ as it is: activate() sets it to the new window right after this call. The link
// fires only if the activation had taken effect.
void OMWindow::deactivate()
{
    canvas_->releasePalette();
    if (activated_ && !sRestoring_ && !sMaximizing_) {
        deactivated();
        OMCursor::current()->deactivate();
    }
    activated_ = false;
    restack();
}

// Moves the window to the back and, if it was active, activates the frontmost one not hidden,
// preferring those not minimised. With order A, B, C and C active, the list becomes C, A, B and B
// is activated; if B is minimised, A is. A lone window stays as it is.
void OMWindow::sendToBack()
{
    if (sOrder_.count() < 2)
        return;
    sOrder_.remove(this);
    sOrder_.prepend(this);
    if (sActive_ != this) {
        restack();
        return;
    }
    OMWindow* next = nullptr;
    OMWindow* minimized = nullptr;
    OMListIterator<OMWindow> it(sOrder_);
    // The walk goes from front to back and also reaches this window at the head. If all others are
    // hidden, it is activated again and returns to the front.
    for (it.toLast(); it.item(); it.previous()) {
        OMWindow* w = it.item();
        if (w->hidden_)
            continue;
        if (host::isIconic(w->handle_)) {
            if (!minimized)
                minimized = w;
            continue;
        }
        next = w;
        break;
    }
    if (OMWindow* target = next ? next : minimized)
        target->activate();
    else
        restack();
}

// Applies sOrder_ to the host's stacking. The last entry goes on top and each earlier one directly
// below the one before it in the walk, with no move, resize or activation.
void OMWindow::restack()
{
    host::HWND above = host::HWND_TOP;
    OMListIterator<OMWindow> it(sOrder_);
    for (it.toLast(); it.item(); it.previous()) {
        host::HWND handle = it.item()->handle_;
        if (!host::isWindow(handle))
            continue;
        host::setWindowPos(handle, above, 0, 0, 0, 0, host::SWP_NOMOVE | host::SWP_NOSIZE | host::SWP_NOACTIVATE);
        above = handle;
    }
}

// The outer rectangle in the frame's client coordinates. With the frame's client origin at screen
// (100, 50), a window at screen (130, 90) to (330, 190) gives (30, 40) to (230, 140).
OMRect OMWindow::getRect() const
{
    const host::RECT r = host::getWindowRect(handle_);
    const host::POINT topLeft = host::screenToClient(app().getFrame(), host::POINT{r.left, r.top});
    return OMRect(topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top));
}

OMPoint OMWindow::getMousePoint(uint32_t* buttons) const
{
    const OMPoint screen = getMouseState(buttons);
    const host::POINT client = host::screenToClient(handle_, host::POINT{screen.x(), screen.y()});
    OMPoint point(client.x, client.y);
    // The hook runs last, so it gets the point already in this window's client coordinates.
    if (OMEvent::PointHook hook = OMEvent::getPointHook())
        hook(point);
    return point;
}

// Looks at the frame's direct children from the front and stops at the first visible one. If that
// child is not an OMWindow, the result is null and the search does not go on.
OMWindow* OMWindow::topmostVisible()
{
    if (!OMApp::getApp())
        return nullptr;
    for (host::HWND h = host::getTopWindow(app().getFrame()); h; h = host::getNextWindow(h)) {
        if (host::isWindowVisible(h))
            return fromHandle(h);
    }
    return nullptr;
}

OMWindow* OMWindow::fromHandle(host::HWND hwnd)
{
    // The tag is checked before the object word is read, since another class's window may hold
    // anything there or have no such word.
    if (!host::isWindow(hwnd) || host::getWindowWord(hwnd, kTagWord) != kClassTag)
        return nullptr;
    return reinterpret_cast<OMWindow*>(host::getWindowWord(hwnd, kObjectWord));
}

void OMWindow::setCapture(OMWindow* window)
{
    if (!window)
        return;
    host::setCapture(window->handle_);
    sCaptured_ = true;
}

void OMWindow::releaseCapture()
{
    if (!sCaptured_)
        return;
    // sCaptured_ pairs this with setCapture: a second release does nothing, as when a mouseUp link
    // has already deleted the window. It is cleared before the host call, so code run by the
    // release sees no capture.
    sCaptured_ = false;
    host::releaseCapture();
}

host::LRESULT OMWindow::windowProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    OMWindow* window = fromHandle(hwnd);
    // Windows still being created or already being destroyed carry no tag and end up here.
    if (!window || !OMApp::getApp())
        return host::defWindowProc(hwnd, message, wParam, lParam);
    const host::OwnCodeRunning own(window);
    return window->handle(message, wParam, lParam);
}

host::LRESULT OMWindow::handle(uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    using namespace host;
    switch (message) {
    case WM_MOVE: {
        const LRESULT result = defWindowProc(handle_, message, wParam, lParam);
        moved();
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = defWindowProc(handle_, message, wParam, lParam);
        resized();
        return result;
    }
    case WM_SETFOCUS:
        // The window becomes active but passes the keyboard focus on to the frame.
        activate();
        setFocus(app().getFrame());
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paintArea;
        // beginPaint and endPaint run even for a minimised window, because they validate the
        // update area; otherwise the host would keep sending WM_PAINT.
        beginPaint(handle_, paintArea);
        // A minimised window shows nothing here (there are no icons).
        if (!isIconic(handle_))
            paint();
        endPaint(handle_, paintArea);
        return 0;
    }
    case WM_CLOSE:
        // The default procedure would destroy the window, so it is not called: closing is left to
        // the close link.
        if (frameStyle_ == 2 || frameStyle_ == 3)
            close();
        return 0;
    case WM_ERASEBKGND:
        eraseBackground();
        return 1;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test code. Inside the client area this window's canvas
        // can suppress the cursor, but the shape comes from the active window's canvas, even when
        // the pointer is over another window.
        if (!isIconic(handle_) && int16_t(loWord(uintptr_t(lParam))) == HTCLIENT) {
            if (canvas_ && canvas_->getNoCursor())
                return 0;
            OMWndCanvas* active = sActive_ ? sActive_->canvas_ : nullptr;
            if (active && active->getCursor())
                active->getCursor()->apply(active);
            else
                setCursor(loadSystemCursor(IDC_ARROW));
            return 0;
        }
        return defWindowProc(handle_, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (app().isActive() && getKeyState(VK_LBUTTON) < 0)
            activate();
        return 0;
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            const RECT area = getClientRect(app().getFrame());
            // A negative maxPosition pushes the borders outside the frame: with a client width of
            // 640 and a position of -4, the maximised width is 648.
            info->maxSize.x = area.right - 2 * info->maxPosition.x;
            info->maxSize.y = area.bottom - 2 * info->maxPosition.y;
        }
        return 0;
    case WM_QUERYDRAGICON:
        return 0;
    case WM_WINDOWPOSCHANGING:
        // During a size, move, maximise or restore command the host may not change the stacking,
        // which follows sOrder_.
        if (sSystemCommand_) {
            if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam))
                pos->flags |= SWP_NOZORDER;
        }
        return 0;
    case WM_NCLBUTTONDOWN: {
        // The default procedure can stay in its own move or size loop until the button is
        // released, so the application is suspended for that time.
        app().suspend();
        if (sActive_ != this)
            activate();
        const LRESULT result = defWindowProc(handle_, message, wParam, lParam);
        app().resume();
        return result;
    }
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP: {
        // Non-client messages carry screen coordinates. They are posted again as client messages,
        // so that moves and releases over the window's frame also reach mouse(); points over the
        // caption have a negative y.
        const POINT p = screenToClient(handle_, POINT{getXLParam(lParam), getYLParam(lParam)});
        const uint32_t client = message == WM_NCMOUSEMOVE   ? WM_MOUSEMOVE
                                : message == WM_NCLBUTTONUP ? WM_LBUTTONUP
                                : message == WM_NCRBUTTONUP ? WM_RBUTTONUP
                                                            : WM_MBUTTONUP;
        postMessage(handle_, client, 0, makeLParam(p.x, p.y));
        return 0;
    }
    case WM_SYSCOMMAND:
        return systemCommand(wParam, lParam);
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // lParam is the control's window handle; a command without one does not come from a
        // control and is dropped.
        if (!lParam)
            return 0;
        auto* control = reinterpret_cast<OMChildControl*>(getWindowUserData(reinterpret_cast<HWND>(lParam)));
        if (control)
            control->command(uintptr_t(lParam), wParam);
        return 0;
    }
    case WM_VKEYTOITEM: {
        // A list box's key: Enter goes to its control object as (13, 13).
        auto* control =
            lParam ? reinterpret_cast<OMChildControl*>(getWindowUserData(reinterpret_cast<HWND>(lParam))) : nullptr;
        if (!control)
            return defWindowProc(handle_, message, wParam, lParam);
        if (loWord(wParam) == 13)
            control->command(13, 13);
        // Tells the list box to carry out its own default action for the key.
        return -1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        auto* control = reinterpret_cast<OMChildControl*>(getWindowUserData(reinterpret_cast<HWND>(lParam)));
        return control ? control->brush(wParam) : 0;
    }
    case WM_PARENTNOTIFY: {
        const uint32_t event = loWord(wParam);
        if (event != WM_LBUTTONDOWN && event != WM_RBUTTONDOWN && event != WM_MBUTTONDOWN)
            return defWindowProc(handle_, message, wParam, lParam);
        const OMPoint p(getXLParam(lParam), getYLParam(lParam));
        // The point is in this window's client coordinates. Only the first control that contains
        // it is notified, even if others overlap there.
        for (OMListIterator<OMChildControl> it(controls_); it.item(); it.next()) {
            if (it.item()->getRect().contains(p)) {
                it.item()->notify(message | (1u << 26), event | (1u << 26));
                break;
            }
        }
        return 0;
    }
    default:
        if (isMouseMessage(message)) {
            mouse(message, wParam, lParam);
            return 0;
        }
        return defWindowProc(handle_, message, wParam, lParam);
    }
}

void OMWindow::mouse(uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    using namespace host;
    // A window that is sActive_ but was never visibly activated gets no mouse operations.
    if (!app().isActive() || !activated_)
        return;
    if (sActive_ != this) {
        if (!sActive_)
            return;
        // The point is converted to the active window's client coordinates and posted, so that it
        // arrives through that window's own procedure.
        const POINT p = mapWindowPoint(handle_, sActive_->handle_, POINT{getXLParam(lParam), getYLParam(lParam)});
        postMessage(sActive_->handle_, message, wParam, makeLParam(p.x, p.y));
        return;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        mouseMove();
        break;
    case WM_LBUTTONDOWN:
        // Captured before the link runs, so that the release arrives even outside the window. A
        // double click replaces the second press and therefore captures too.
        setCapture(this);
        mouseDown();
        break;
    case WM_LBUTTONDBLCLK:
        setCapture(this);
        doubleClick();
        break;
    case WM_LBUTTONUP:
        // A release without a press captured here is ignored.
        if (sCaptured_) {
            // The operation may delete the window; nothing of it is used after.
            mouseUp();
            releaseCapture();
        }
        break;
    default:
        // Right and middle buttons mean nothing to an engine window.
        break;
    }
}

host::LRESULT OMWindow::systemCommand(host::WPARAM wParam, host::LPARAM lParam)
{
    using namespace host;
    app().suspend();
    // The system uses the low four bits itself: 0xF012, a move started from the caption, becomes
    // SC_MOVE, 0xF010.
    const uint32_t command = uint32_t(wParam) & 0xFFF0;
    const bool wasMinimized = isIconic(handle_);
    if (command == SC_SIZE || command == SC_MOVE) {
        sSystemCommand_ = true;
    } else if (command == SC_MAXIMIZE) {
        sSystemCommand_ = true;
        // The minimised state was read before the default procedure changes it. Only a window
        // coming back from it suppresses the activation links; the maximized link fires either
        // way, before the change is carried out.
        sMaximizing_ = wasMinimized;
        maximized();
    } else if (command == SC_RESTORE) {
        sSystemCommand_ = true;
        sRestoring_ = wasMinimized;
        restored();
    }
    LRESULT result = 0;
    // Alt and minus would open the system menu, which frame styles 0 and 1 do not have.
    const bool droppedMenu = command == SC_KEYMENU && loWord(uintptr_t(lParam)) == '-' &&
                             (frameStyle_ == 0 || frameStyle_ == 1);
    if (!droppedMenu)
        result = defWindowProc(handle_, WM_SYSCOMMAND, wParam, lParam);
    if (command == SC_MINIMIZE) {
        minimized();
        // Comes after the default procedure has minimised the window, so that sendToBack sees it
        // as iconic and prefers another one to activate.
        sendToBack();
    }
    // The flags must last through the default procedure, whose position and focus messages test
    // them, and be cleared before the next command.
    sSystemCommand_ = sRestoring_ = sMaximizing_ = false;
    app().resume();
    return result;
}

void OMWindow::eraseBackground()
{
    host::Surface* surface = host::windowSurface(handle_);
    if (!surface || !canvas_)
        return;
    const host::RECT client = host::getClientRect(handle_);
    const host::RegionRect area{0, 0, client.right, client.bottom};
    if (host::isIconic(handle_)) {
        host::fillRect(surface->pixels(), area, host::RGB(255, 255, 255));
    } else {
        const OMColor& background = canvas_->getBackgroundColor();
        // A background with index -2 paints nothing and leaves the pixels as they are.
        if (background.getIndex() == -2)
            return;
        host::fillRect(surface->pixels(), area, canvas_->getDeviceColor(background));
    }
    surface->invalidate(area);
    host::updateWindow(handle_);
}
