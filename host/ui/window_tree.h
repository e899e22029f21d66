#pragma once
// Inside host/ui: the window objects and the state the window functions,
// the queue, the input layer and the display share. Not for the programs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/drawing/color.h"
#include "host/drawing/region.h"
#include "host/drawing/surface.h"
#include "host/ui/window.h"

namespace host {

struct ClassRecord {
    WindowClass info;
    int windows = 0;
};

struct Window {
    ClassRecord* windowClass = nullptr;
    std::string title;
    uint32_t style = 0;
    Window* parent = nullptr;
    // Stacking order, topmost first.
    std::vector<Window*> children;
    // The outer rectangle: in the parent's client coordinates for a child,
    // in screen coordinates for a top-level window.
    RECT rect;
    // The rectangle to go back to from minimised or maximised.
    RECT restoreRect;
    bool wasMaximized = false;
    std::vector<intptr_t> words;
    intptr_t userData = 0;
    Region update;
    bool erasePending = false;
    bool internalPaint = false;
    std::unique_ptr<Surface> surface;
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    bool destroying = false;
    // The top-level window that owns this one (a dialog's owner), or null.
    Window* owner = nullptr;
    // A top-level window that stays above every window without the flag.
    bool topmost = false;
};

struct WindowState {
    std::vector<std::unique_ptr<ClassRecord>> classes;
    // Top-level windows, topmost first.
    std::vector<Window*> topLevel;
    std::vector<Window*> all;
    Window* active = nullptr;
    // The window to activate when the program comes back to the front.
    Window* lastActive = nullptr;
    Window* focus = nullptr;
    Window* capture = nullptr;
    // The display back-end's word: the user is with this program.
    bool programActive = true;
    PaletteEntry realized[256] = {};
    bool hasRealized = false;
};

WindowState& windowState();

// Left, top, right and bottom widths of the non-client area of a style.
struct Insets {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
Insets nonClientInsets(uint32_t style);
// The client rectangle in the coordinates the window rectangle is in.
RECT clientRectInParent(const Window* w);
// The screen position of the client area's top-left corner.
POINT clientOrigin(const Window* w);
// The outer rectangle in screen coordinates.
RECT screenRect(const Window* w);

// The top-level window the program goes back to: the last active one, else
// the topmost visible one; null when it has none.
Window* windowToActivate();
// The program comes to the front or goes to the background.
void setProgramActive(bool active);
// The visible window that needs a WM_PAINT, parents before children.
Window* windowNeedingPaint();

inline bool contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace host
