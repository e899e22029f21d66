#pragma once
// Windows as the programs use them: registered classes with a window
// procedure and extra words, a tree of top-level and child windows in
// stacking order, their rectangles, visibility, minimised and maximised
// states, the active window, the keyboard focus, the mouse capture and the
// areas waiting to be painted. Every window has a surface (host/drawing) of
// its client area's size in the screen's format; the display presents the
// surfaces of the visible windows, children over their parents.
//
// Top-level rectangles are in screen coordinates, child rectangles in the
// parent's client coordinates. Non-client metrics: a caption is 18 pixels
// high, a sizing frame 4 pixels wide, a dialog frame 3, a thin border 1.
// Menu bars take no room (nothing draws one).
#include <cstdint>
#include <string>
#include <string_view>

#include "host/drawing/region.h"
#include "host/ui/message.h"

namespace host {

class Surface;
struct Cursor;
using HCURSOR = Cursor*;
struct Menu;
using HMENU = Menu*;

// Window styles.
enum : uint32_t {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// Class styles.
enum : uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_CLASSDC = 0x0040,
    CS_BYTEALIGNCLIENT = 0x1000,
};

struct WindowClass {
    uint32_t style = 0;
    WNDPROC procedure = nullptr;
    // Extra pointer-sized words per window (getWindowWord).
    int extraWords = 0;
    HCURSOR cursor = nullptr;
    std::string name;
};

// False when the name is empty, already registered, or has no procedure.
bool registerClass(const WindowClass& windowClass);
// False while windows of the class exist or when it is not registered.
bool unregisterClass(std::string_view name);
bool isClassRegistered(std::string_view name);

inline constexpr int32_t CW_USEDEFAULT = int32_t(0x80000000);

// Creates a window of a registered class (a child when parent is given):
// sends WM_CREATE (-1 refuses: the window is destroyed and null returned),
// then WM_SIZE and WM_MOVE; shows it when the style has WS_VISIBLE.
HWND createWindow(std::string_view className, std::string_view title, uint32_t style, int32_t x, int32_t y,
                  int32_t width, int32_t height, HWND parent);
// Destroys the top-level windows it owns first; then hides the window,
// sends WM_DESTROY to it and then to its children,
// releases the capture and the focus it holds, drops its queued messages and
// frees it. False for a handle that is not a window.
bool destroyWindow(HWND hwnd);
bool isWindow(HWND hwnd);
// A top-level window of the class (and title, when given), topmost first.
HWND findWindow(std::string_view className, const char* title);

std::string getClassName(HWND hwnd);
std::string getWindowText(HWND hwnd);
void setWindowText(HWND hwnd, std::string_view text);
uint32_t getWindowStyle(HWND hwnd);
void setWindowStyle(HWND hwnd, uint32_t style);
uint32_t getClassStyle(HWND hwnd);

// The class's extra words: 0 outside 0 .. extraWords - 1.
intptr_t getWindowWord(HWND hwnd, int index);
// Returns the previous value; nothing happens outside the range.
intptr_t setWindowWord(HWND hwnd, int index, intptr_t value);
// The user-data word every window has.
intptr_t getWindowUserData(HWND hwnd);
void setWindowUserData(HWND hwnd, intptr_t value);

HWND getParent(HWND hwnd);
// The top-level window a window belongs to.
HWND getAncestor(HWND hwnd);
// Stacking order: the topmost child (or top-level window for null), and
// the window below or above one of its siblings.
HWND getTopWindow(HWND parent);
HWND getNextWindow(HWND hwnd);
HWND getPreviousWindow(HWND hwnd);

// --- Geometry.

// The outer rectangle in screen coordinates.
RECT getWindowRect(HWND hwnd);
// (0, 0, client width, client height).
RECT getClientRect(HWND hwnd);
// The outer rectangle for a client rectangle of the style.
RECT adjustWindowRect(const RECT& client, uint32_t style);
POINT clientToScreen(HWND hwnd, POINT p);
POINT screenToClient(HWND hwnd, POINT p);
// From one window's client coordinates to another's (null: the screen).
POINT mapWindowPoint(HWND from, HWND to, POINT p);
// The hit-test code of a screen point on a window.
int32_t hitTest(HWND hwnd, POINT screen);
// The deepest visible window under a screen point, or null.
HWND windowFromPoint(POINT screen);
// The visible child of a parent containing a point in its client
// coordinates (topmost first), the parent itself when none does, null when
// the point is outside the parent's client area.
HWND childWindowFromPoint(HWND parent, POINT client);

// --- Placement.

// setWindowPos flags.
enum : uint32_t {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOOWNERZORDER = 0x0200,
};
// The long parameter of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; the
// procedure may change it while it is changing.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND insertAfter = nullptr;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
};
// insertAfter values besides a sibling. HWND_TOPMOST keeps a top-level
// window above every window that is not topmost (HWND_NOTOPMOST and
// HWND_BOTTOM take that back).
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// The long parameter of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT reserved;
    POINT maxSize;
    POINT maxPosition;
    POINT minTrackSize;
    POINT maxTrackSize;
};

bool setWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
inline bool moveWindow(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    return setWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}
bool bringWindowToTop(HWND hwnd);
bool isTopmost(HWND hwnd);

// showWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};
// Returns whether the window was visible before.
bool showWindow(HWND hwnd, int command);
// The window and all its ancestors are shown.
bool isWindowVisible(HWND hwnd);
bool isIconic(HWND hwnd);
bool isZoomed(HWND hwnd);

// --- Activation, focus, capture.

// The program's active top-level window (null while the program is in the
// background).
HWND getActiveWindow();
// Makes a top-level window the active one when the program is in front;
// otherwise it only becomes the window activated when the program next
// comes to the front. Returns the previous active window.
HWND setActiveWindow(HWND hwnd);
// Makes the window active and brings the program to the user's attention
// (the display back-end raises its window).
bool setForegroundWindow(HWND hwnd);
// Ownership of top-level windows: a dialog is owned by its owner's
// top-level window. A null owner clears it.
void setWindowOwner(HWND hwnd, HWND owner);
HWND getWindowOwner(HWND hwnd);
// The window owned by hwnd's top-level window that was active last, while
// it is still shown (an open dialog); else that top-level window itself.
HWND getLastActivePopup(HWND hwnd);
// Whether the program has the user's attention (the display back-end says).
bool isProgramActive();

HWND getFocus();
// Sends WM_KILLFOCUS to the old focus and WM_SETFOCUS to the new one;
// returns the old one. Refused (null) for a window of a top-level window
// that is not active.
HWND setFocus(HWND hwnd);

HWND getCapture();
// Returns the previous capture window.
HWND setCapture(HWND hwnd);
bool releaseCapture();

// --- Painting.

// redrawWindow flags.
enum : uint32_t {
    RDW_INVALIDATE = 0x0001,
    RDW_INTERNALPAINT = 0x0002,
    RDW_ERASE = 0x0004,
    RDW_VALIDATE = 0x0008,
    RDW_ALLCHILDREN = 0x0080,
    RDW_UPDATENOW = 0x0100,
    RDW_ERASENOW = 0x0200,
};
// A null rectangle stands for the whole client area.
bool invalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool invalidateRegion(HWND hwnd, const Region& region, bool erase);
bool validateRect(HWND hwnd, const RECT* rect);
bool redrawWindow(HWND hwnd, const RECT* rect, uint32_t flags);
// Sends WM_PAINT now when the window has something to paint.
bool updateWindow(HWND hwnd);
// The area waiting to be painted, in client coordinates.
Region getUpdateRegion(HWND hwnd);

struct PAINTSTRUCT {
    bool erase = false;
    RECT paint;
    // The area to paint, in client coordinates.
    Region region;
};
// Takes the window's update area (validating it) and sends WM_ERASEBKGND
// when erasing was asked for; paint.erase then tells whether the background
// still needs erasing.
void beginPaint(HWND hwnd, PAINTSTRUCT& paint);
inline void endPaint(HWND, const PAINTSTRUCT&) {}

// The window's client-area pixels; null for a handle that is not a window.
Surface* windowSurface(HWND hwnd);

// --- Messages.

LRESULT sendMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
// What the system does with a message the window procedure passes on.
LRESULT defWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);

// The menu bar of a top-level window (host/ui/menu.h).
HMENU getMenu(HWND hwnd);
bool setMenu(HWND hwnd, HMENU menu);

// Destroys every window and class (tests); the queue is emptied too.
void resetWindows();

} // namespace host
