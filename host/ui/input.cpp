#include "host/ui/input.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/input_state.h"
#include "host/ui/keyboard.h"
#include "host/ui/queue.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

struct ClickMemory {
    HWND window = nullptr;
    int button = -1;
    uint32_t time = 0;
    POINT point;
};

ClickMemory& lastClick()
{
    static ClickMemory memory;
    return memory;
}

int buttonIndex(MouseButton b)
{
    return b == MouseButton::Left ? 0 : b == MouseButton::Right ? 1 : 2;
}

constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
// Client messages: down, up, double click per button.
constexpr uint32_t kButtonMessages[3][3] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
};
constexpr uint32_t kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

WPARAM mouseKeys()
{
    WPARAM mk = 0;
    if (asyncKeyDown(VK_LBUTTON))
        mk |= MK_LBUTTON;
    if (asyncKeyDown(VK_RBUTTON))
        mk |= MK_RBUTTON;
    if (asyncKeyDown(VK_MBUTTON))
        mk |= MK_MBUTTON;
    if (asyncKeyDown(VK_SHIFT))
        mk |= MK_SHIFT;
    if (asyncKeyDown(VK_CONTROL))
        mk |= MK_CONTROL;
    return mk;
}

// A press becomes a double click when it repeats the last one closely
// enough on a window whose class asks for double clicks.
bool isDoubleClick(HWND target, int button, POINT point, uint32_t time, bool client)
{
    ClickMemory& last = lastClick();
    const bool repeats = last.window == target && last.button == button && time - last.time <= kDoubleClickTime &&
                         std::abs(point.x - last.point.x) <= kDoubleClickDistance &&
                         std::abs(point.y - last.point.y) <= kDoubleClickDistance;
    const bool wanted = !client || (getClassStyle(target) & CS_DBLCLKS);
    if (repeats && wanted) {
        last = ClickMemory();
        return true;
    }
    last = ClickMemory{target, button, time, point};
    return false;
}

int buttonOfMessage(uint32_t message)
{
    for (int b = 0; b < 3; ++b) {
        for (int k = 0; k < 3; ++k) {
            if (kButtonMessages[b][k] == message)
                return b;
        }
    }
    return -1;
}

// Mouse input waits in the queue as it happened (screen point, buttons and
// keys then) and finds its window as it is taken, as the system's does: the
// capture set by an earlier message of the same burst counts.
void queueMouse(uint32_t message)
{
    queueInput(stampedMessage(nullptr, message, mouseKeys(), 0));
}

bool resolveMouse(MSG& m)
{
    const POINT screen = m.pt;
    const int button = buttonOfMessage(m.message);
    const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
    WindowState& s = windowState();

    if (HWND capture = s.capture) {
        const POINT client = screenToClient(capture, screen);
        if (press && isDoubleClick(capture, button, screen, m.time, true))
            m.message = kButtonMessages[button][2];
        m.hwnd = capture;
        m.lParam = makeLParam(client.x, client.y);
        return true;
    }

    HWND target = windowFromPoint(screen);
    if (!target) {
        if (press)
            lastClick() = ClickMemory();
        return false;
    }
    const int32_t hit = hitTest(target, screen);
    if (press && target != s.active) {
        // The press is being taken: its buttons are the key state now.
        noteInputKeys(m);
        const LRESULT answer = sendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(getAncestor(target)),
                                           makeLParam(hit, int32_t(m.message)));
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT || !isWindow(target))
            return false;
    }
    sendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), makeLParam(hit, int32_t(m.message)));
    if (!isWindow(target))
        return false;
    const bool client = hit == HTCLIENT;
    if (press && isDoubleClick(target, button, screen, m.time, client))
        m.message = kButtonMessages[button][2];
    m.hwnd = target;
    if (client) {
        const POINT p = screenToClient(target, screen);
        m.lParam = makeLParam(p.x, p.y);
    } else {
        m.message -= kNonClientOffset;
        m.wParam = WPARAM(hit);
        m.lParam = makeLParam(screen.x, screen.y);
    }
    return true;
}

void deliverKey(int virtualKey, uint8_t scanField, bool extended, bool down, bool repeat)
{
    const bool alt = asyncKeyDown(VK_MENU);
    const bool control = asyncKeyDown(VK_CONTROL);
    const bool system = virtualKey == VK_MENU || virtualKey == VK_F1 + 9 || (alt && !control);
    uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t lParam = 1u | (uint32_t(scanField) << 16);
    if (extended)
        lParam |= KF_EXTENDED;
    if (alt)
        lParam |= KF_ALTDOWN;
    if (repeat || !down)
        lParam |= KF_REPEAT;
    if (!down)
        lParam |= KF_UP;
    queueInput(stampedMessage(nullptr, message, WPARAM(virtualKey), LPARAM(lParam)));
}

// The window the user's window commands act on.
HWND commandTarget()
{
    WindowState& s = windowState();
    return s.active ? s.active : windowToActivate();
}

} // namespace

void inputMouseMove(int32_t x, int32_t y)
{
    const MousePosition before = asyncMousePosition();
    if (before.x == x && before.y == y)
        return;
    setAsyncMousePosition(x, y);
    queueMouse(WM_MOUSEMOVE);
}

void inputMouseButton(MouseButton button, bool down)
{
    const int index = buttonIndex(button);
    if (!down && !asyncKeyDown(kButtonKeys[index]))
        return;
    setAsyncKeyDown(kButtonKeys[index], down);
    queueMouse(kButtonMessages[index][down ? 0 : 1]);
}

void inputKey(int virtualKey, bool down, bool repeat)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    if (!down && !asyncKeyDown(virtualKey))
        return;
    // Each press of Caps Lock turns it on or off; its repeats do not.
    if (virtualKey == VK_CAPITAL && down && !asyncKeyDown(VK_CAPITAL))
        setAsyncCapsLock(!asyncCapsLock());
    setAsyncKeyDown(virtualKey, down);
    const ScanCode scan = scanCodeOf(virtualKey);
    deliverKey(virtualKey, scan.code, scan.extended, down, repeat && down);
}

void inputCharacter(uint8_t character)
{
    deliverKey(VK_PACKET, character, false, true, false);
    deliverKey(VK_PACKET, character, false, false, false);
}

void inputCapsLock(bool on)
{
    setAsyncCapsLock(on);
    setKeyToggled(VK_CAPITAL, on);
}

void inputActivate(bool active)
{
    setProgramActive(active);
}

void inputMinimize()
{
    if (HWND target = commandTarget())
        postMessage(target, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void inputCloseRequest()
{
    if (HWND target = commandTarget())
        postMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool inputShutdownQuery()
{
    const std::vector<Window*> tops = windowState().topLevel;
    bool allowed = true;
    for (Window* w : tops) {
        if (isWindow(w) && sendMessage(w, WM_QUERYENDSESSION, 0, 0) == 0) {
            allowed = false;
            break;
        }
    }
    for (Window* w : tops) {
        if (isWindow(w))
            sendMessage(w, WM_ENDSESSION, allowed ? 1 : 0, 0);
    }
    return allowed;
}

void runRequestedEnding()
{
    const std::vector<Window*> tops = windowState().topLevel;
    // The main window: the frontmost one shown.
    Window* main = nullptr;
    for (Window* w : tops) {
        if (isWindow(w) && isWindowVisible(w)) {
            main = w;
            break;
        }
    }
    // A Ctrl+C's next close waits until the last one has been taken from
    // the queue in an earlier pass, so that what it began (a question the
    // program's idle work puts up) is there for the next.
    const bool closeWaiting = isPostedWaiting(WM_SYSCOMMAND, SC_CLOSE);
    const std::optional<EndingRequest> request = takeEndingRequest(main != nullptr && !closeWaiting);
    if (!request)
        return;
    if (request->kind == EndingKind::Close) {
        // Each press of Ctrl+C is the close box pressed once more.
        logEvent("signal", signalName(request->signal));
        postMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (request->signal != 0)
        logEvent("signal", signalName(request->signal));
    // The session ends whatever the windows answer.
    for (Window* w : tops) {
        if (isWindow(w))
            sendMessage(w, WM_QUERYENDSESSION, 0, 0);
    }
    for (Window* w : tops) {
        if (isWindow(w))
            sendMessage(w, WM_ENDSESSION, 1, 0);
    }
    postQuitMessage(endingExitCode());
}

bool resolveInput(MSG& raw)
{
    if (isKeyMessage(raw.message)) {
        // Keys go to the focus, else the active window; nowhere while the
        // program is in the background.
        WindowState& s = windowState();
        raw.hwnd = s.focus ? s.focus : s.active;
        return raw.hwnd != nullptr;
    }
    return resolveMouse(raw);
}

void resetInput()
{
    lastClick() = ClickMemory();
    resetAsyncInput();
}

} // namespace host
