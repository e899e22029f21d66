#pragma once
// The window message model the programs were written for: plain message
// numbers with a word and a long parameter, one queue per program, sent
// messages (the window procedure runs at once, inside the call) and posted
// ones (queued, taken by the program's loop).
//
// What host/ sends, at once, to the window procedure:
//   WM_CREATE, WM_SIZE, WM_MOVE (creation, window moves and size changes,
//   through WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED), WM_DESTROY,
//   WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_QUERYNEWPALETTE,
//   WM_SETFOCUS, WM_KILLFOCUS, WM_CAPTURECHANGED, WM_SETCURSOR and
//   WM_MOUSEACTIVATE (as a button goes down), WM_ERASEBKGND (from beginPaint),
//   WM_PAINT (from updateWindow), WM_CLOSE (default processing of the close
//   command), WM_QUERYENDSESSION and WM_ENDSESSION (the shutdown query),
//   WM_CANCELMODE, WM_DISPLAYCHANGE, WM_GETMINMAXINFO, WM_INITMENU.
// What host/ posts to the queue:
//   input: WM_MOUSEMOVE, the button and double-click messages (0x201-0x209),
//   their non-client forms (0xA0-0xA9), WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
//   WM_SYSKEYUP; the characters translateMessage makes from key-downs
//   (WM_CHAR, WM_SYSCHAR, placed next in line); the close request and
//   minimising as WM_SYSCOMMAND (SC_CLOSE, SC_MINIMIZE); WM_QUIT. WM_PAINT is
//   not queued: the queue answers it while a window needs painting and
//   nothing else waits.
// Messages a program posts itself (the engine's frame window re-posts mouse
// messages to the active child) go to the same queue, ahead of pending input.
#include <cstdint>

namespace host {

struct Window;
// A window handle; null is no window.
using HWND = Window*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    POINT pt;
};

// Message numbers.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ENDSESSION = 0x0016,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_GETMINMAXINFO = 0x0024,
    WM_VKEYTOITEM = 0x002E,
    WM_QUERYDRAGICON = 0x0037,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_DISPLAYCHANGE = 0x007E,
    WM_NCHITTEST = 0x0084,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_NCRBUTTONDOWN = 0x00A4,
    WM_NCRBUTTONUP = 0x00A5,
    WM_NCRBUTTONDBLCLK = 0x00A6,
    WM_NCMBUTTONDOWN = 0x00A7,
    WM_NCMBUTTONUP = 0x00A8,
    WM_NCMBUTTONDBLCLK = 0x00A9,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_KEYLAST = 0x0108,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116,
    WM_CTLCOLOREDIT = 0x0133,
    WM_CTLCOLORLISTBOX = 0x0134,
    WM_CTLCOLORBTN = 0x0135,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELAST = 0x0209,
    WM_PARENTNOTIFY = 0x0210,
    WM_CAPTURECHANGED = 0x0215,
    WM_QUERYNEWPALETTE = 0x030F,
    WM_PALETTECHANGED = 0x0311,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

inline constexpr uint32_t WM_NCMOUSEFIRST = WM_NCMOUSEMOVE;
inline constexpr uint32_t WM_NCMOUSELAST = WM_NCMBUTTONDBLCLK;

// Key and button state in the word parameter of mouse messages.
enum : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// WM_SYSCOMMAND commands (the low four bits are the system's own).
enum : uint32_t {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_NEXTWINDOW = 0xF040,
    SC_PREVWINDOW = 0xF050,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_TASKLIST = 0xF130,
};

// WM_ACTIVATE states.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// WM_MOUSEACTIVATE answers.
enum : LRESULT { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };
// WM_SIZE kinds.
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// Hit-test codes (WM_NCHITTEST, WM_SETCURSOR, the non-client mouse messages).
enum : int32_t {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTBORDER = 18,
};

// peekMessage removal.
enum : uint32_t { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// Key message long parameter: repeat count 0-15, scan code 16-23, extended
// key 24, Alt held 29, key was down before 30, key going up 31.
inline constexpr uint32_t KF_EXTENDED = 1u << 24;
inline constexpr uint32_t KF_ALTDOWN = 1u << 29;
inline constexpr uint32_t KF_REPEAT = 1u << 30;
inline constexpr uint32_t KF_UP = 1u << 31;

constexpr uint16_t loWord(uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t hiWord(uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
constexpr LPARAM makeLParam(int32_t lo, int32_t hi)
{
    return LPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
// The signed 16-bit point halves of a mouse message.
constexpr int32_t getXLParam(LPARAM l) { return int16_t(l & 0xFFFF); }
constexpr int32_t getYLParam(LPARAM l) { return int16_t((l >> 16) & 0xFFFF); }
// The scan code of a key message.
constexpr uint8_t scanCodeOf(LPARAM l) { return uint8_t((uint32_t(l) >> 16) & 0xFF); }

constexpr bool isMouseMessage(uint32_t m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
constexpr bool isNonClientMouseMessage(uint32_t m) { return m >= WM_NCMOUSEFIRST && m <= WM_NCMOUSELAST; }
constexpr bool isKeyMessage(uint32_t m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

} // namespace host
