// WAPPLIC: the main window's procedure and the painting of its stage.
#include "wapplic.h"

#include "wscreen.h"

#include "host/drawing/color.h"
#include "host/system/input_state.h"
#include "host/ui/legacy_dc.h"
#include "host/ui/legacy_window.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"

#include <algorithm>

namespace {

constexpr int kPrintKey = 0x71;  // F2
constexpr host::WPARAM kCtrlM = 13;
constexpr host::WPARAM kCtrlS = 19;
// The apostrophe's character code is the right arrow's event code.
constexpr host::WPARAM kApostrophe = 0x27;

// The palette goes back into the window's context and is realised: on
// activation and when the window may realise its palette.
void selectOwnPalette()
{
    if (!hScrnDC)
        return;
    if (gOldPal)
        host::selectPalette(hScrnDC, gOldPal, false);
    gOldPal = host::selectPalette(hScrnDC, gPalette, false);
    host::realizePalette(hScrnDC);
}

// The stage's origin in a client area of this size.
void computeOrigin(const host::RECT& client)
{
    gPrevXOffset = gXOffset;
    gPrevYOffset = gYOffset;
    gXOffset = int16_t((client.right - kStageWidth) / 2);
    gYOffset = int16_t((client.bottom - kStageHeight) / 2);
}

bool bufferExists()
{
    return gUseDib ? gDib != nullptr : gBitPtr != nullptr;
}

host::RECT intersect(const host::RECT& a, const host::RECT& b)
{
    return host::RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

bool isEmpty(const host::RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void fillBlack(host::HDC dc, const host::RECT& r)
{
    if (!isEmpty(r))
        host::fillRect(dc, r, host::RGB(0, 0, 0));
}

void keyDown(host::WPARAM key)
{
    if (key == kPrintKey && ShellBuild().printKey)
        DoPrint(0);
    if (key == host::VK_CONTROL)
        gKeyControl = 1;
    if (gKeyControl == 1 && key >= '0' && key <= '9') {
        gKeyEvent = int16_t(key);
        gCurrEvent = gKeyEvent;
    }
}

void character(host::WPARAM code, host::LPARAM lParam)
{
    if (uint32_t(lParam) & host::KF_REPEAT)
        return;
    gKeyEvent = int16_t(code);
    if (host::getKeyState(host::VK_CONTROL) < 0 && (code == kCtrlM || code == kCtrlS)) {
        gSoundInfo = 1;
        gKeyEvent = 0;
    }
    gCurrEvent = code == kApostrophe ? 0 : gKeyEvent;
}

void buttonDown(host::LPARAM lParam)
{
    gMouseX = int16_t(host::getXLParam(lParam) - gXOffset);
    gMouseY = int16_t(host::getYLParam(lParam) - gYOffset);
    gCurrEvent = kMouseEvent;
}

// Returns true when the command is answered with 0 here.
bool systemCommand(host::HWND hwnd, host::WPARAM command, bool iconic)
{
    if (command == host::WPARAM(kCmdVersion)) {
        DoMenu(hwnd, kCmdVersion);
        return true;
    }
    switch (command & 0xFFF0) {
    case host::SC_MOVE:
        return !iconic;
    case host::SC_CLOSE:
        CheckTerminate();
        // The window comes back for the quit overlay.
        if (iconic && gQuitFlag == 1)
            host::postMessage(hwnd, host::WM_USER, 1, 0);
        return true;
    default:
        return false;
    }
}

} // namespace

host::LRESULT MainWndProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    const bool iconic = host::isIconic(hwnd);
    switch (message) {
    case host::WM_CREATE:
        host::releaseDC(hwnd, host::getDC(hwnd));
        host::postMessage(hwnd, host::WM_USER, 0, 0);
        break;
    case host::WM_USER:
        if (wParam == 0)
            gMainNewProc = LogoDriver;
        else if (iconic)
            host::showWindow(hwnd, host::SW_RESTORE);
        else
            host::setActiveWindow(hwnd);
        break;
    case host::WM_DESTROY:
        host::postQuitMessage(0);
        gQuitFlag = -1;
        return 0;
    case host::WM_ENDSESSION:
        // The session ends and nobody answers a quit overlay: the program
        // ends as on its own quit, so the player's files are written; from
        // a nested loop at once, the screens going once it has unwound.
        if (wParam) {
            gQuitFlag = -1;
            if (host::insideNestedLoop())
                EndSessionSave();
        }
        return 0;
    case host::WM_MOVE: {
        // Moves are undone: the window stays where it shows the whole stage.
        const host::RECT r = host::getWindowRect(hwnd);
        const host::POINT home = host::centredWindowOrigin(r.right - r.left, r.bottom - r.top);
        host::moveWindow(hwnd, home.x, home.y, r.right - r.left, r.bottom - r.top, true);
        return 0;
    }
    case host::WM_SIZE:
    case host::WM_VSCROLL:
        return 0;
    case host::WM_PAINT:
        if (hwnd == gWnd)
            DoPaint(hwnd);
        break;
    case host::WM_ACTIVATE:
        gWaitFlag = 2;
        if (host::loWord(wParam) != host::WA_INACTIVE && gPalette)
            selectOwnPalette();
        break;
    case host::WM_QUERYNEWPALETTE:
        if (gPalette) {
            selectOwnPalette();
            return 1;
        }
        break;
    case host::WM_ACTIVATEAPP:
        gWaitFlag = 2;
        if (!wParam) {
            HandleTaskBar(1);
        } else {
            HandleTaskBar(0);
            host::setCursor(gCursor);
        }
        break;
    case host::WM_KEYDOWN:
        keyDown(wParam);
        break;
    case host::WM_KEYUP:
        if (wParam == host::VK_CONTROL)
            gKeyControl = 0;
        break;
    case host::WM_CHAR:
        character(wParam, lParam);
        break;
    case host::WM_LBUTTONDOWN:
    case host::WM_RBUTTONDOWN:
    case host::WM_MBUTTONDOWN:
        buttonDown(lParam);
        break;
    case host::WM_SYSCOMMAND:
        if (systemCommand(hwnd, wParam, iconic))
            return 0;
        break;
    case host::WM_INITMENU:
        if (ShellBuild().menuMessages)
            host::enableMenuItem(host::getSystemMenu(hwnd, false), host::SC_MOVE,
                                 host::MF_BYCOMMAND | (iconic ? host::MF_ENABLED : host::MF_GRAYED));
        break;
    case host::WM_COMMAND:
        if (ShellBuild().menuMessages) {
            DoMenu(hwnd, int16_t(host::loWord(wParam)));
            return 0;
        }
        break;
    default:
        break;
    }
    return host::defWindowProc(hwnd, message, wParam, lParam);
}

void DoPaint(host::HWND hwnd)
{
    if (gQuitFlag == -1)
        return;
    host::PAINTSTRUCT paint;
    host::beginPaint(hwnd, paint);
    // The window's own context when the library holds it (its clip region
    // stays in force), else one for this paint.
    const bool own = hScrnDC != nullptr;
    host::HDC dc = own ? hScrnDC : host::getDC(hwnd);
    host::setPaintArea(dc, &paint.region);
    const host::RECT client = host::getClientRect(hwnd);
    computeOrigin(client);
    if (!bufferExists()) {
        fillBlack(dc, paint.paint);
    } else {
        const int32_t left = gXOffset;
        const int32_t top = gYOffset;
        const int32_t right = gXOffset + kStageWidth;
        const int32_t bottom = gYOffset + kStageHeight;
        fillBlack(dc, intersect(paint.paint, host::RECT{0, 0, client.right, top}));
        fillBlack(dc, intersect(paint.paint, host::RECT{0, bottom, client.right, client.bottom}));
        fillBlack(dc, intersect(paint.paint, host::RECT{0, top, left, bottom}));
        fillBlack(dc, intersect(paint.paint, host::RECT{right, top, client.right, bottom}));
        const host::RECT stage = intersect(paint.paint, host::RECT{left, top, right, bottom});
        if (!isEmpty(stage))
            xCopy2Screen(int16_t(stage.left - gXOffset), int16_t(stage.top - gYOffset),
                         int16_t(stage.right - stage.left), int16_t(stage.bottom - stage.top));
    }
    host::setPaintArea(dc, nullptr);
    if (!own)
        host::releaseDC(hwnd, dc);
    host::endPaint(hwnd, paint);
}
