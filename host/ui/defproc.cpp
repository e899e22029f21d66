// The system's default processing of the messages a window procedure passes on.
#include "host/ui/cursor.h"
#include "host/ui/keyboard.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

LRESULT systemCommand(HWND hwnd, WPARAM command)
{
    // The low four bits of a system command are the system's own, so 0xF063 has to count as
    // SC_CLOSE (0xF060).
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // Sent as a message rather than destroying the window here, so the window's procedure can
        // refuse to close.
        sendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        showWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        showWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        showWindow(hwnd, SW_RESTORE);
        break;
    default:
        // Moving and sizing by the user, the keyboard menu and the task
        // switch are the window manager's own business here.
        break;
    }
    return 0;
}

} // namespace

LRESULT defWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!isWindow(hwnd) && message != WM_DESTROY)
        return 0;
    switch (message) {
    case WM_CLOSE:
        destroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return systemCommand(hwnd, wParam);
    case WM_PAINT: {
        // Nothing is drawn, but as in Windows the begin/end pair marks the window as painted;
        // without it WM_PAINT would keep coming.
        PAINTSTRUCT paint;
        beginPaint(hwnd, paint);
        endPaint(hwnd, paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // No class has a background brush.
        return 0;
    // WM_MOVE and WM_SIZE arise here, so a procedure that keeps this message to itself gets
    // neither from it. The client size is read before WM_MOVE goes out.
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        const RECT client = getClientRect(hwnd);
        if (!(pos->flags & SWP_NOMOVE)) {
            // A child's position is given in its parent's client area, a top-level window's on the
            // screen.
            const POINT origin = getParent(hwnd) ? mapWindowPoint(hwnd, getParent(hwnd), POINT{0, 0})
                                                 : clientToScreen(hwnd, POINT{0, 0});
            sendMessage(hwnd, WM_MOVE, 0, makeLParam(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            const uint32_t kind = isIconic(hwnd) ? SIZE_MINIMIZED : isZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            sendMessage(hwnd, WM_SIZE, kind, makeLParam(client.right, client.bottom));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent is asked first, and its default processing asks its own parent in turn; a
        // nonzero answer from above stops the window from setting a cursor.
        if (HWND parent = getParent(hwnd)) {
            if (sendMessage(parent, WM_SETCURSOR, wParam, lParam))
                return 1;
        }
        // Hit codes can be negative, so the word is sign-extended.
        const int32_t hit = int16_t(loWord(uintptr_t(lParam)));
        if (hit == HTCLIENT) {
            // A class without a cursor leaves the current one as it is.
            const HCURSOR classCursor = hwnd->windowClass->info.cursor;
            if (classCursor)
                setCursor(classCursor);
            return 0;
        }
        setCursor(loadSystemCursor(IDC_ARROW));
        return 0;
    }
    case WM_MOUSEACTIVATE:
        if (HWND parent = getParent(hwnd)) {
            if (const LRESULT answer = sendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, and then it takes no focus.
        if (loWord(wParam) != WA_INACTIVE && hiWord(wParam) == 0)
            setFocus(hwnd);
        return 0;
    case WM_NCACTIVATE:
        return 1;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_CANCELMODE:
        if (getCapture() == hwnd)
            releaseCapture();
        return 0;
    case WM_NCHITTEST: {
        const POINT p{getXLParam(lParam), getYLParam(lParam)};
        return hitTest(hwnd, p);
    }
    case WM_SYSKEYDOWN:
        // Alt+F4. The command goes to the ancestor window rather than the child with the focus,
        // and is posted, so it runs after this key message is done.
        if (wParam == WPARAM(VK_F1 + 3) && (uint32_t(lParam) & KF_ALTDOWN))
            postMessage(getAncestor(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_GETMINMAXINFO:
    case WM_QUERYDRAGICON:
    default:
        return 0;
    }
}

} // namespace host
