// The frame window's procedure: the frame's own events, keys mapped to the
// engine's key codes for the active child window, and mouse messages the
// frame passes on to it.
#include <algorithm>

#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/system/input_state.h"
#include "host/ui/cursor.h"
#include "host/ui/keyboard.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omevent.h"
#include "ommenu.h"
#include "omutil.h"
#include "omwindow.h"

namespace {

// The about item of the frame's system menu.
constexpr uint32_t kAboutCommand = 0x200;

// Serves both tables: input is a virtual key in kKeyTable and a character in kCharacterTable. The
// two lookups below scan them in order and stop at the first match.
struct KeyCode {
    uint32_t input;
    uint32_t code;
};

// Keys that make no character, by virtual key.
constexpr KeyCode kKeyTable[] = {
    {host::VK_PAUSE, 0xE803},  {host::VK_PRIOR, 0xE805}, {host::VK_NEXT, 0xE806},  {host::VK_END, 0xE807},
    {host::VK_HOME, 0xE808},   {host::VK_LEFT, 0xE809},  {host::VK_UP, 0xE80A},    {host::VK_RIGHT, 0xE80B},
    {host::VK_DOWN, 0xE80C},   {host::VK_INSERT, 0xE80D}, {host::VK_DELETE, 0xE80E},
};
// The twelve function keys take consecutive codes, so F4 gives 0xE80F + 3 = 0xE812.
constexpr uint32_t kFunctionKeyCode = 0xE80F;  // F1; F12 is 0xE81A

// Characters with a code of their own.
constexpr KeyCode kCharacterTable[] = {
    {8, 0xE800},
    {9, 0xE801},
    {13, 0xE802},
    {27, 0xE804},
};

} // namespace

// A result of 0 means the key has no engine code. The WM_KEYDOWN case relies on this to leave such
// keys alone: Enter or a letter is dispatched once, by its WM_CHAR, and adding it to kKeyTable
// would report it twice.
uint32_t OMApp::engineCodeOfKey(uintptr_t virtualKey)
{
    if (virtualKey >= uintptr_t(host::VK_F1) && virtualKey <= uintptr_t(host::VK_F12))
        return kFunctionKeyCode + uint32_t(virtualKey - host::VK_F1);
    for (const KeyCode& k : kKeyTable) {
        if (k.input == virtualKey)
            return k.code;
    }
    return 0;
}

// Unlike the key lookup this one has no failure value: 13 becomes 0xE802, while 'A' stays 65.
uint32_t OMApp::engineCodeOfCharacter(uintptr_t character)
{
    for (const KeyCode& k : kCharacterTable) {
        if (k.input == character)
            return k.code;
    }
    return uint32_t(character);
}

// The code travels in the shared current message, not as an argument: it is rewritten in place
// before window->key() runs. A key without a character is also turned into a WM_CHAR, so both
// kinds look alike to whoever reads the message. The rewrite happens even when no active window
// takes the key.
void OMApp::dispatchKey(OMWindow* window, bool fromKeyDown)
{
    host::MSG& current = OMEvent::getCurrent();
    if (fromKeyDown) {
        current.message = host::WM_CHAR;
        current.wParam = engineCodeOfKey(current.wParam);
    } else {
        current.wParam = engineCodeOfCharacter(current.wParam);
    }
    if (!window || !window->isActivated())
        return;
    const uint8_t scan = host::scanCodeOf(current.lParam);
    // A held key repeats with the same scan code. Each repeat calls key() again but adds no second
    // record, so the one release finds a single entry and leaves none behind.
    const bool pending = std::any_of(pendingKeys_.begin(), pendingKeys_.end(),
                                     [&](const PendingKey& k) { return k.scanCode == scan; });
    if (!pending)
        pendingKeys_.push_back(PendingKey{uint32_t(current.wParam), scan});
    window->key();
}

host::LRESULT OMApp::frameProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    OMApp* app = getApp();
    if (!app || (app->frame_ && app->frame_ != hwnd))
        return host::defWindowProc(hwnd, message, wParam, lParam);
    // Messages can arrive while createWindow is still running, before the constructor has stored
    // the handle. The first one supplies it, since handleFrame passes frame_ on to the system.
    if (!app->frame_)
        app->frame_ = hwnd;
    return app->handleFrame(message, wParam, lParam);
}

host::LRESULT OMApp::handleFrame(uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    using namespace host;
    OMWindow* window = OMWindow::getActiveWindow();
    switch (message) {
    case kFrontRequestMessage:
        comeToFront();
        return 0;
    case WM_MOVE: {
        if (mode_ == 4)
            return 0;
        const int32_t x = loWord(uintptr_t(lParam));
        const int32_t y = hiWord(uintptr_t(lParam));
        // A move changes only the corner; the width and height known so far are kept.
        rect_ = OMRect(x, y, x + rect_.width(), y + rect_.height());
        const LRESULT result = defWindowProc(frame_, message, wParam, lParam);
        moved();
        return result;
    }
    case WM_SIZE: {
        if (mode_ == 4)
            return 0;
        const RECT placed = getWindowRect(frame_);
        rect_ = OMRect(placed.left, placed.top, placed.right, placed.bottom);
        const LRESULT result = defWindowProc(frame_, message, wParam, lParam);
        resized();
        // A maximised child follows the frame's new size. The gap is its left border, and the
        // child is placed so that this border lies outside the frame's client area: with a gap of
        // 4 and an area of 640 x 480 it goes to (-4, -4) with size 648 x 488.
        if (window && isWindow(window->getHandle()) && isZoomed(window->getHandle())) {
            const RECT outer = getWindowRect(window->getHandle());
            const POINT client = clientToScreen(window->getHandle(), POINT{0, 0});
            const int32_t gap = client.x - outer.left;
            const RECT area = getClientRect(frame_);
            moveWindow(window->getHandle(), -gap, -gap, area.right + 2 * gap, area.bottom + 2 * gap, true);
        }
        return result;
    }
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        // A low word of 0 means deactivation. Otherwise the focus is taken to the frame itself,
        // because keys are handled here and handed on; WM_SETFOCUS then activates the engine
        // window.
        if (loWord(wParam) != 0)
            setFocus(frame_);
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_SETFOCUS:
        if (window) {
            window->activate();
            resume();
            sFrameCancel_ = false;
        }
        return 0;
    case WM_KILLFOCUS:
        if (window)
            window->deactivate();
        return 0;
    case WM_PAINT:
        paintFrame();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_QUERYENDSESSION:
        endingSession_ = true;
        close();
        endingSession_ = false;
        // Answering 0 refuses the end of the session, which happens while the program is still
        // running after close() has returned.
        return running_ ? 0 : 1;
    case WM_ENDSESSION:
        // The session ends: the program's clean-up runs as after a quit.
        if (wParam)
            quit();
        return 0;
    case WM_ERASEBKGND:
        // Erasing is left to paintFrame, run at once by the update. The false matters: asking for
        // an erase here would bring this same message again.
        invalidateRect(frame_, nullptr, false);
        updateWindow(frame_);
        return 1;
    case WM_ACTIVATEAPP:
        if (wParam)
            activateApp();
        else
            deactivateApp();
        return 0;
    case WM_CANCELMODE:
        sFrameCancel_ = true;
        suspend();
        return 0;
    case WM_SETCURSOR:
        if (!isIconic(frame_) && int16_t(loWord(uintptr_t(lParam))) == HTCLIENT) {
            OMWndCanvas* canvas = window ? window->getCanvas() : nullptr;
            if (canvas && canvas->getCursor())
                canvas->getCursor()->apply(canvas);
            else
                setCursor(loadSystemCursor(IDC_ARROW));
            return 0;
        }
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        // In these modes the frame stays where it was placed, so position and size changes are
        // stripped. The exceptions are a minimised frame, a restore and a change of display size;
        // the last two raise their guard around the call that moves the window.
        if ((mode_ == 1 || mode_ == 2 || mode_ == 3) && !isIconic(frame_) && !sRestoreGuard_ &&
            !sDisplayChangeGuard_) {
            if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam))
                pos->flags |= SWP_NOMOVE | SWP_NOSIZE;
        }
        return 0;
    case WM_DISPLAYCHANGE:
        displayChanged(wParam, lParam);
        return 0;
    case WM_NCPAINT:
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_NCMOUSEMOVE:
        if (active_ && window)
            postMessage(window->getHandle(), message, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN: {
        suspend();
        const LRESULT result = defWindowProc(frame_, message, wParam, lParam);
        resume();
        return result;
    }
    case WM_NCLBUTTONUP: {
        LRESULT result = 0;
        // The release that ends a double click on the frame's border or caption belongs to the
        // frame's own handling, so it is not posted to the child.
        if (nonClientDoubleClick_)
            result = defWindowProc(frame_, message, wParam, lParam);
        else if (active_ && window)
            postMessage(window->getHandle(), message, wParam, lParam);
        nonClientDoubleClick_ = false;
        return result;
    }
    case WM_NCLBUTTONDBLCLK:
        nonClientDoubleClick_ = true;
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK:
        return 0;
    case WM_KEYDOWN:
        // Control+F4 closes the active engine window, not the program, and is not reported as a
        // key.
        if (wParam == WPARAM(VK_F1 + 3) && OMEvent::isControlDown()) {
            if (window)
                window->close();
            resume();
            return 0;
        }
        if (engineCodeOfKey(wParam))
            dispatchKey(window, true);
        return 0;
    case WM_CHAR:
        dispatchKey(window, false);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Tab suspends the program; the release of Alt in frameKeyUp resumes it.
        if (wParam == WPARAM(VK_TAB) && (uint32_t(lParam) & KF_ALTDOWN))
            suspend();
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return frameKeyUp(message, wParam, lParam);
    case WM_SYSCHAR:
        return frameSystemCharacter(message, wParam, lParam);
    case WM_COMMAND:
        if (menuBar_ && menuBar_->dispatchCommand(loWord(wParam)))
            return 0;
        return defWindowProc(frame_, message, wParam, lParam);
    case WM_INITMENU:
        if (menuBar_)
            menuBar_->updateMenus();
        return 0;
    case WM_SYSCOMMAND:
        return frameSystemCommand(wParam, lParam);
    default:
        if (isMouseMessage(message)) {
            if (active_ && window && isWindow(window->getHandle())) {
                // The child expects its own client coordinates: if its client area starts at (30,
                // 50) in the frame, the point (100, 80) is posted as (70, 30).
                const POINT p = mapWindowPoint(frame_, window->getHandle(),
                                               POINT{getXLParam(lParam), getYLParam(lParam)});
                postMessage(window->getHandle(), message, wParam, makeLParam(p.x, p.y));
            }
            return 0;
        }
        return defWindowProc(frame_, message, wParam, lParam);
    }
}

// A release carries a virtual key, not the character that was pressed, so the code is found again
// by scan code: 'a' arrives as character 97 but is released as key 65, and keyUp() still sees 97.
// A key with no record gives no keyUp().
host::LRESULT OMApp::frameKeyUp(uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    if (wParam == host::WPARAM(host::VK_MENU))
        resume();
    const uint8_t scan = host::scanCodeOf(lParam);
    auto it = std::find_if(pendingKeys_.begin(), pendingKeys_.end(),
                           [&](const PendingKey& k) { return k.scanCode == scan; });
    if (it != pendingKeys_.end()) {
        const uint32_t code = it->code;
        // The record goes before keyUp() runs, and even when no window is active, so that a later
        // press of the same key is recorded afresh.
        pendingKeys_.erase(it);
        if (OMWindow* window = OMWindow::getActiveWindow()) {
            OMEvent::getCurrent().wParam = code;
            window->keyUp();
        }
    }
    return host::defWindowProc(frame_, message, wParam, lParam);
}

host::LRESULT OMApp::frameSystemCharacter(uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    OMWindow* window = OMWindow::getActiveWindow();
    if (window && wParam == '-') {
        // The child's own system menu, when it has one.
        if (window->getFrameStyle() == 0 || window->getFrameStyle() == 1)
            return host::defWindowProc(frame_, message, wParam, lParam);
        return host::defWindowProc(window->getHandle(), message, wParam, lParam);
    }
    // In modes 2 and 4 Alt with a character also reaches the window as an ordinary key, before the
    // default handling.
    if (window && (mode_ == 2 || mode_ == 4))
        dispatchKey(window, false);
    return host::defWindowProc(frame_, message, wParam, lParam);
}

host::LRESULT OMApp::frameSystemCommand(host::WPARAM wParam, host::LPARAM lParam)
{
    using namespace host;
    // The system uses the low four bits of a system command itself, so they are masked off before
    // comparing. kAboutCommand is a multiple of 16 and survives the mask.
    const uint32_t command = uint32_t(wParam) & 0xFFF0;
    if (command == SC_KEYMENU && (mode_ == 2 || mode_ == 4))
        return 0;
    if (command != SC_TASKLIST && command != SC_NEXTWINDOW && command != SC_PREVWINDOW)
        suspend();
    if (command == kAboutCommand) {
        about();
        resume();
        return 0;
    }
    // The menu is rebuilt and the event fired before the default handling below changes the
    // window, so a link still finds the frame in its previous state.
    if (command == SC_MINIMIZE) {
        buildSystemMenu(true);
        minimized();
    } else if (command == SC_MAXIMIZE) {
        buildSystemMenu(false);
        maximized();
    } else if (command == SC_RESTORE) {
        // Stays set through the default handling, so that WM_WINDOWPOSCHANGING lets the frame
        // return to its place.
        sRestoreGuard_ = true;
        buildSystemMenu(false);
        restored();
    }
    const LRESULT result = defWindowProc(frame_, WM_SYSCOMMAND, wParam, lParam);
    sRestoreGuard_ = false;
    resume();
    return result;
}

// A background index of -2 fills nothing, -1 takes the colour's red, green and blue (the upper
// byte of each 16-bit value, 0xFF00 giving 255), and 0 to 255 is a palette entry. The begin and
// end calls run in every case, as an area left invalid would keep bringing WM_PAINT.
void OMApp::paintFrame()
{
    host::PAINTSTRUCT paint;
    host::beginPaint(frame_, paint);
    host::Surface* surface = host::windowSurface(frame_);
    const int32_t index = background_.getIndex();
    if (surface && index != -2 && !paint.region.isEmpty()) {
        host::ColorRef color = host::CLR_INVALID;
        if (index == -1)
            color = host::PALETTERGB(uint8_t(background_.getRed() >> 8), uint8_t(background_.getGreen() >> 8),
                                     uint8_t(background_.getBlue() >> 8));
        else if (index >= 0 && index <= 255)
            color = host::PALETTEINDEX(uint16_t(index));
        host::fillRegion(surface->pixels(), paint.region, color);
        const host::RegionRect box = paint.region.extents();
        surface->invalidate(box);
    }
    host::endPaint(frame_, paint);
}

// With mode 0 only a new colour depth counts. Otherwise the frame follows the screen: at an
// unchanged size resized() is called directly, while going from 640 x 480 to 800 x 600 moves the
// window, and the WM_SIZE this causes updates rect_ and calls it.
void OMApp::displayChanged(host::WPARAM depth, host::LPARAM size)
{
    if (mode_ == 4)
        return;
    const int previous = colorDepth_;
    colorDepth_ = int(depth);
    const int32_t width = host::loWord(uintptr_t(size));
    const int32_t height = host::hiWord(uintptr_t(size));
    if (mode_ == 0) {
        if (previous != colorDepth_)
            resized();
    } else if (rect_.width() == width && rect_.height() == height) {
        resized();
    } else {
        // Without the guard WM_WINDOWPOSCHANGING would cancel this move in modes 1 to 3.
        sDisplayChangeGuard_ = true;
        host::moveWindow(frame_, 0, 0, width, height, true);
        sDisplayChangeGuard_ = false;
    }
    host::invalidateRect(frame_, nullptr, true);
    host::updateWindow(frame_);
}
