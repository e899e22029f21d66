/*
 * Keeps a tree of windows in one shared state and runs messages, activation, focus, capture and
 * painting over it. createWindow links a window into the list of all windows and into its sibling
 * list; destroyWindow unlinks it and clears the state's pointers to it before freeing it. Handles
 * are plain pointers, looked up with live before use, and often again after a message, because a
 * window procedure may destroy windows. Sibling lists run from front to back, and that order
 * decides hit-testing, painting and which window is activated next.
 */
#include "host/ui/window.h"

#include <algorithm>

#include "host/system/paths.h"
#include "host/system/screen.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_metrics.h"
#include "host/ui/display.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

// Compares the pointer with the known windows without following it, so it can be asked about a
// handle whose window is already freed. A window under destruction still counts as live; isWindow
// is the stricter test.
Window* live(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    const auto& all = windowState().all;
    return std::find(all.begin(), all.end(), hwnd) != all.end() ? hwnd : nullptr;
}

bool isDialogWindow(const Window* w)
{
    return w->windowClass->info.name == kDialogClassName;
}

// The returned pointer stays good while other classes are added or removed, because the list holds
// its records through unique_ptr. Windows keep such a pointer in windowClass.
ClassRecord* findClass(std::string_view name)
{
    for (auto& c : windowState().classes) {
        if (equalsNoCase(c->info.name, name))
            return c.get();
    }
    return nullptr;
}

// Returns the real list, so that callers can reorder it; its first entry is the frontmost window.
std::vector<Window*>& siblingsOf(Window* w)
{
    return w->parent ? w->parent->children : windowState().topLevel;
}

int32_t width(const RECT& r) { return r.right - r.left; }
int32_t height(const RECT& r) { return r.bottom - r.top; }

bool isVisibleStyle(const Window* w) { return (w->style & WS_VISIBLE) != 0; }
bool isMinimizedStyle(const Window* w) { return (w->style & WS_MINIMIZE) != 0; }

// Size of the client area as the surface holds it.
void fitSurface(Window* w)
{
    const RECT client = clientRectInParent(w);
    const int32_t cw = std::max(0, width(client));
    const int32_t ch = std::max(0, height(client));
    if (!w->surface) {
        int depth = screenFormat().bitsPerPixel;
        // Any other depth falls back to 8 bits: a 15-bit screen gives an 8-bit surface.
        if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
            depth = 8;
        w->surface = std::make_unique<Surface>(cw, ch, depth);
        // A surface made after a palette was realized has to be given that palette here, as it was
        // not there to receive it.
        if (windowState().hasRealized)
            w->surface->realizePalette(windowState().realized);
        return;
    }
    if (w->surface->width() != cw || w->surface->height() != ch) {
        w->surface->resize(cw, ch);
        if (windowState().hasRealized)
            w->surface->realizePalette(windowState().realized);
    }
}

// Topmost top-level windows stay above the others, each group in its order.
void keepTopmostFirst(std::vector<Window*>& list)
{
    std::stable_partition(list.begin(), list.end(), [](const Window* w) { return w->topmost; });
}

// Takes w out of its list and puts it back relative to what remains. HWND_TOP leaves the topmost
// flag alone, so an ordinary top-level window sent to the top ends up in front of the other
// ordinary ones but behind the topmost group.
void moveInStack(Window* w, HWND insertAfter)
{
    std::vector<Window*>& list = siblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (!w->parent) {
        if (insertAfter == HWND_TOPMOST)
            w->topmost = true;
        else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)
            w->topmost = false;
    }
    if (insertAfter == HWND_BOTTOM) {
        list.push_back(w);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST ||
               !live(insertAfter)) {
        // A handle that names no live window is treated like HWND_TOP.
        list.insert(list.begin(), w);
    } else {
        // insertAfter can be live and still not be found: it may belong to another parent, or be w
        // itself, just taken out. Both cases go to the front. Otherwise w lands right behind it:
        // after B in A B C gives A B w C.
        auto it = std::find(list.begin(), list.end(), insertAfter);
        list.insert(it == list.end() ? list.begin() : it + 1, w);
    }
    if (!w->parent)
        keepTopmostFirst(list);
}

// Reports the client area and not the outer rectangle: WM_MOVE carries its corner in the parent's
// client coordinates, WM_SIZE its width and height. Flags of 0 send both.
void sendSizeAndMove(Window* w, uint32_t flags)
{
    const RECT client = clientRectInParent(w);
    if (!(flags & SWP_NOMOVE))
        sendMessage(w, WM_MOVE, 0, makeLParam(client.left, client.top));
    if (!(flags & SWP_NOSIZE)) {
        const uint32_t kind = isMinimizedStyle(w) ? SIZE_MINIMIZED
                              : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                         : SIZE_RESTORED;
        sendMessage(w, WM_SIZE, kind, makeLParam(width(client), height(client)));
    }
}

// The app as a whole gains or loses the active state.
void sendActivateApp(bool active)
{
    // Walks a copy, since a procedure that gets the message may create, destroy or reorder
    // top-level windows.
    const std::vector<Window*> tops = windowState().topLevel;
    for (Window* w : tops) {
        if (live(w))
            sendMessage(w, WM_ACTIVATEAPP, active ? 1 : 0, 0);
    }
}

// Makes w (a top-level window, or null) the active window; the program is
// active exactly while one is.
void activate(Window* w)
{
    WindowState& s = windowState();
    Window* old = s.active;
    if (old == w)
        return;
    if (old) {
        // The old window is told while s.active still names it; the new one is entered only after
        // both messages.
        sendMessage(old, WM_NCACTIVATE, 0, 0);
        if (live(old))
            sendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w));
    }
    s.active = w;
    if (!w) {
        sendActivateApp(false);
        if (s.focus) {
            Window* focus = s.focus;
            // Cleared before the message goes out, so that a handler calling getFocus already sees
            // no focus.
            s.focus = nullptr;
            if (live(focus))
                sendMessage(focus, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    // lastActive is kept when the program is deactivated, which lets windowToActivate bring the
    // same window back later.
    s.lastActive = w;
    moveInStack(w, HWND_TOP);
    // WM_ACTIVATEAPP goes out only when there was no active window before; a switch between two
    // windows of the program does not send it.
    if (!old)
        sendActivateApp(true);
    // Each message may lead to another activation or to the end of w, so the rest of the sequence
    // goes on only while w is still live and active.
    if (!live(w) || s.active != w)
        return;
    sendMessage(w, WM_NCACTIVATE, 1, 0);
    // The high word of wParam tells that the window is minimised: WA_ACTIVE | 0x10000 gives
    // 0x10001.
    if (live(w) && s.active == w)
        sendMessage(w, WM_ACTIVATE, WA_ACTIVE | (isMinimizedStyle(w) ? 0x10000u : 0u), reinterpret_cast<LPARAM>(old));
    if (live(w) && s.active == w)
        sendMessage(w, WM_QUERYNEWPALETTE, 0, 0);
}

// The active window went away (hidden, minimised or destroyed): the next
// visible top-level window that is not minimised takes over, else no window
// is active. A minimised window hands the front to another program; a
// hidden or destroyed one leaves it with this program, whose next window
// comes up active.
void activateNext(Window* leaving, bool toAnotherProgram)
{
    WindowState& s = windowState();
    if (s.active != leaving)
        return;
    // The walk goes from front to back, so the frontmost candidate wins. It must end right after
    // activate, which reorders the very list being walked.
    for (Window* w : s.topLevel) {
        if (w != leaving && !w->destroying && isVisibleStyle(w) && !isMinimizedStyle(w)) {
            activate(w);
            return;
        }
    }
    activate(nullptr);
    // When this stays true although no window is active, the next window shown with an activating
    // command becomes active at once.
    if (toAnotherProgram)
        s.programActive = false;
}

// SW_SHOWNA and the minimising commands are left out: they change how a window is shown without
// making it the active one.
bool isActivatingCommand(int command)
{
    return command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_SHOW ||
           command == SW_RESTORE;
}

// Makes the window larger than the area, so that its frame hangs outside on all four sides while
// the caption stays in view. With a frame of 4 and an area of 640 by 480 the window sits at (-4,
// -4) and measures 648 by 488. The top inset is not used for this, because it includes the
// caption.
void maximize(Window* w)
{
    RECT area;
    if (w->parent) {
        area = getClientRect(w->parent);
    } else {
        const ScreenFormat f = screenFormat();
        area = RECT{0, 0, f.width, f.height};
    }
    const Insets in = nonClientInsets(w->style);
    MINMAXINFO info;
    info.maxPosition = POINT{area.left - in.left, area.top - in.left};
    info.maxSize = POINT{width(area) + in.left + in.right, height(area) + in.left + in.right};
    info.maxTrackSize = info.maxSize;
    // The procedure may change the proposed position and size in place; the rectangle is read back
    // from info afterwards.
    sendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    w->rect = RECT{info.maxPosition.x, info.maxPosition.y, info.maxPosition.x + info.maxSize.x,
                   info.maxPosition.y + info.maxSize.y};
}

// Lists a parent before its children. destroyWindow relies on this order: it sends WM_DESTROY
// front to back and frees back to front.
void collectSubtree(Window* w, std::vector<Window*>& out)
{
    out.push_back(w);
    for (Window* c : w->children)
        collectSubtree(c, out);
}

// Climbs from w through its parents; root counts as part of its own subtree.
bool inSubtree(const Window* root, const Window* w)
{
    for (const Window* p = w; p; p = p->parent) {
        if (p == root)
            return true;
    }
    return false;
}

} // namespace

WindowState& windowState()
{
    // Leaked on purpose: windows may still be asked about during exit.
    static WindowState& state = *new WindowState();
    return state;
}

// The styles are tested from the strongest frame down, and only one frame applies. WS_CAPTION is
// made of the border and dialog-frame bits, so both must be set for a caption, and a captioned
// window without a sizing frame gets the dialog frame. The caption's height goes into the top
// inset only.
Insets nonClientInsets(uint32_t style)
{
    int32_t frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizingFrame;
    else if (style & WS_DLGFRAME)
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kThinBorder;
    const int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return Insets{frame, frame + caption, frame, frame};
}

RECT clientRectInParent(const Window* w)
{
    const Insets in = nonClientInsets(w->style);
    RECT r{w->rect.left + in.left, w->rect.top + in.top, w->rect.right - in.right, w->rect.bottom - in.bottom};
    // A window smaller than its own frame gets an empty client area, not a negative one: with a
    // frame of 4 and a width of 6, left is 4 and right would be 2, so right is raised to 4.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Adds up client corners through the chain of parents to reach screen coordinates. A client corner
// at (10, 20) in a parent whose own client area starts at (100, 50) lies at (110, 70).
POINT clientOrigin(const Window* w)
{
    const RECT client = clientRectInParent(w);
    POINT p{client.left, client.top};
    if (w->parent) {
        const POINT base = clientOrigin(w->parent);
        p.x += base.x;
        p.y += base.y;
    }
    return p;
}

RECT screenRect(const Window* w)
{
    // A top-level rect is in screen coordinates already; a child's counts from its parent's client
    // area and has to be shifted.
    RECT r = w->rect;
    if (w->parent) {
        const POINT base = clientOrigin(w->parent);
        r.left += base.x;
        r.right += base.x;
        r.top += base.y;
        r.bottom += base.y;
    }
    return r;
}

// Prefers the window that was active last, then the frontmost visible one. Unlike activateNext it
// accepts a minimised window, which setProgramActive then restores.
Window* windowToActivate()
{
    WindowState& s = windowState();
    if (live(s.lastActive) && !s.lastActive->destroying && isVisibleStyle(s.lastActive))
        return s.lastActive;
    for (Window* w : s.topLevel) {
        if (!w->destroying && isVisibleStyle(w))
            return w;
    }
    return nullptr;
}

void setProgramActive(bool active)
{
    WindowState& s = windowState();
    if (!active) {
        s.programActive = false;
        activate(nullptr);
        return;
    }
    // Stays set even when no window can be activated yet, so that one shown later takes the active
    // state by itself.
    s.programActive = true;
    Window* w = windowToActivate();
    if (!w)
        return;
    if (isMinimizedStyle(w))
        showWindow(w, SW_RESTORE);
    else
        activate(w);
    // A window coming back to the front is painted again; a program waiting
    // for messages wakes up with it.
    if (live(w) && isVisibleStyle(w))
        w->internalPaint = true;
}

namespace {

// Searches depth first, a window before its children and the front before the back. A hidden
// window is skipped with everything in it, so its update region waits until it is shown again.
Window* needingPaint(const std::vector<Window*>& list)
{
    for (Window* w : list) {
        if (!isVisibleStyle(w) || w->destroying)
            continue;
        if (!w->update.isEmpty() || w->internalPaint)
            return w;
        if (Window* child = needingPaint(w->children))
            return child;
    }
    return nullptr;
}

} // namespace

Window* windowNeedingPaint()
{
    return needingPaint(windowState().topLevel);
}

// --- Classes.

bool registerClass(const WindowClass& windowClass)
{
    // Names are compared without regard to case, so "Panel" and "PANEL" cannot both be registered.
    if (windowClass.name.empty() || !windowClass.procedure || findClass(windowClass.name))
        return false;
    auto record = std::make_unique<ClassRecord>();
    record->info = windowClass;
    // createWindow turns this count into an unsigned size, where a negative number would become
    // huge.
    record->info.extraWords = std::max(0, windowClass.extraWords);
    windowState().classes.push_back(std::move(record));
    return true;
}

bool unregisterClass(std::string_view name)
{
    auto& classes = windowState().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (!equalsNoCase((*it)->info.name, name))
            continue;
        // Live windows point at the record, so it may not be freed while the count that
        // createWindow raises and destroyWindow lowers is above zero.
        if ((*it)->windows > 0)
            return false;
        classes.erase(it);
        return true;
    }
    return false;
}

bool isClassRegistered(std::string_view name)
{
    return findClass(name) != nullptr;
}

// --- Creation and destruction.

HWND createWindow(std::string_view className, std::string_view title, uint32_t style, int32_t x, int32_t y,
                  int32_t width, int32_t height, HWND parent)
{
    ClassRecord* record = findClass(className);
    // No parent makes a top-level window, but a parent handle that is not live makes the call
    // fail.
    if (!record || (parent && !live(parent)))
        return nullptr;
    if (x == CW_USEDEFAULT)
        x = 0;
    if (y == CW_USEDEFAULT)
        y = 0;
    // A default in either measure replaces both: a width of 300 with a default height still gives
    // the full screen size.
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        const ScreenFormat f = screenFormat();
        width = f.width;
        height = f.height;
    }
    WindowState& s = windowState();
    auto* w = new Window();
    w->windowClass = record;
    w->title = std::string(title);
    // The visible, minimised and maximised bits are held back here. showWindow sets them at the
    // end, so that the window goes through the same size changes and activation as one shown
    // later.
    w->style = (style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) | (parent ? uint32_t(WS_CHILD) : 0u);
    w->parent = parent;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->restoreRect = w->rect;
    w->words.assign(std::size_t(record->info.extraWords), 0);
    ++record->windows;
    // The window must be listed before WM_CREATE, since sendMessage reaches only windows that live
    // can find.
    s.all.push_back(w);
    // New windows go on top of their siblings (below the topmost ones).
    siblingsOf(w).insert(siblingsOf(w).begin(), w);
    if (!parent)
        keepTopmostFirst(siblingsOf(w));
    // Gives the window its surface before the first message, so that a WM_CREATE handler calling
    // windowSurface gets one.
    fitSurface(w);

    // An answer of -1 refuses the window. The handler may also have destroyed it by itself, which
    // the live check after this catches.
    if (sendMessage(w, WM_CREATE, 0, 0) == -1) {
        destroyWindow(w);
        return nullptr;
    }
    if (!live(w))
        return nullptr;
    sendSizeAndMove(w, 0);
    if (live(w) && (style & WS_VISIBLE)) {
        int command = SW_SHOW;
        // With both bits set, minimised wins over maximised.
        if (style & WS_MINIMIZE)
            command = SW_SHOWMINIMIZED;
        else if (style & WS_MAXIMIZE)
            command = SW_SHOWMAXIMIZED;
        showWindow(w, command);
    }
    // Showing the window ran its procedure again, so the handle is null if the window did not
    // survive that.
    return live(w);
}

// Goes in stages: owned windows, the notice to the display, marking the subtree, handing on
// activation, capture and focus, WM_DESTROY, unlinking, and freeing last. Once the destroying flag
// is set, a nested call for the same window returns false, so a handler cannot start the work
// twice.
bool destroyWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w || w->destroying)
        return false;
    WindowState& s = windowState();
    // The windows it owns go first, as the system destroys them.
    for (;;) {
        // Searches from the start each time, because destroying an owned window runs procedures
        // that may change s.all.
        auto owned = std::find_if(s.all.begin(), s.all.end(),
                                  [&](const Window* o) { return o->owner == w && !o->destroying; });
        if (owned == s.all.end())
            break;
        Window* first = *owned;
        // An owned window that could not be destroyed and still lives is cut loose; otherwise the
        // search would find it again without end.
        if (!destroyWindow(first) && live(first))
            first->owner = nullptr;
        // A handler of the owned window may have destroyed w in the meantime.
        if (!live(w) || w->destroying)
            return false;
    }
    // The program ends with its last top-level window that is not a
    // dialog: a dialog shown before the main window, or over it, is not
    // the end.
    if (!w->parent && !isDialogWindow(w)) {
        // Visibility is not asked for, so a hidden main window still keeps the program from
        // ending.
        const bool lastTop = std::none_of(s.topLevel.begin(), s.topLevel.end(), [&](Window* t) {
            return t != w && !t->destroying && !isDialogWindow(t);
        });
        if (Display* shown = displayIfMade(); lastTop && shown)
            shown->programEnding();
    }
    std::vector<Window*> subtree;
    collectSubtree(w, subtree);
    // The whole subtree is marked before further messages go out, so that painting, activation and
    // hit-testing pass all of it over while handlers run.
    for (Window* d : subtree)
        d->destroying = true;

    // Activation moves on while w is still live, so that an active w gets its deactivation
    // messages before WM_DESTROY.
    if (isVisibleStyle(w)) {
        w->style &= ~WS_VISIBLE;
        if (!w->parent)
            activateNext(w, false);
    }
    if (s.capture && inSubtree(w, s.capture))
        releaseCapture();
    // The focus is dropped here without WM_KILLFOCUS, while releaseCapture does tell the window
    // that loses the capture.
    if (s.focus && inSubtree(w, s.focus))
        s.focus = nullptr;

    // Parents hear WM_DESTROY before their children. Nothing in the subtree is unlinked yet, so
    // handlers can still use the child windows and their surfaces.
    for (Window* d : subtree) {
        if (live(d))
            sendMessage(d, WM_DESTROY, 0, 0);
    }
    for (Window* d : subtree) {
        if (!live(d))
            continue;
        dropMessagesFor(d);
        // A menu given to a top-level window is destroyed with it.
        if (d->menu && d->parent == nullptr)
            destroyMenu(d->menu);
        if (d->systemMenu)
            destroyMenu(d->systemMenu);
        // WM_DESTROY handlers ran after the first clearing and may have set some of these pointers
        // again, so each one that names d is cleared before the memory goes.
        if (s.lastActive == d)
            s.lastActive = nullptr;
        for (Window* other : s.all) {
            if (other->owner == d)
                other->owner = nullptr;
        }
        if (s.active == d)
            s.active = nullptr;
        if (s.focus == d)
            s.focus = nullptr;
        if (s.capture == d)
            s.capture = nullptr;
        // siblingsOf reads d->parent, which is still allocated because nothing is freed until
        // every window of the subtree is unlinked.
        std::vector<Window*>& sib = siblingsOf(d);
        sib.erase(std::remove(sib.begin(), sib.end(), d), sib.end());
        s.all.erase(std::remove(s.all.begin(), s.all.end(), d), s.all.end());
        --d->windowClass->windows;
    }
    // Children first: a parent's child list is gone with it.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        delete *it;
    return true;
}

// Turns false as soon as destroyWindow marks the window, while its last handlers still run.
bool isWindow(HWND hwnd)
{
    return live(hwnd) && !hwnd->destroying;
}

// Returns the frontmost match among top-level windows. The class name is compared without regard
// to case, the title exactly; a null title matches any.
HWND findWindow(std::string_view className, const char* title)
{
    for (Window* w : windowState().topLevel) {
        if (w->destroying || !equalsNoCase(w->windowClass->info.name, className))
            continue;
        if (!title || w->title == title)
            return w;
    }
    return nullptr;
}

std::string getClassName(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->windowClass->info.name : std::string();
}

std::string getWindowText(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->title : std::string();
}

void setWindowText(HWND hwnd, std::string_view text)
{
    // Only stores the title: no message is sent and nothing is marked for painting.
    if (Window* w = live(hwnd))
        w->title = std::string(text);
}

uint32_t getWindowStyle(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->style : 0;
}

void setWindowStyle(HWND hwnd, uint32_t style)
{
    Window* w = live(hwnd);
    if (!w)
        return;
    // These bits are tied to the rectangle, the activation and the parent link, so they change
    // through showWindow and createWindow and not here.
    const uint32_t kept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
    w->style = (style & ~kept) | (w->style & kept);
    // Another style can mean another frame, which changes the client size inside the same outer
    // rectangle.
    fitSurface(w);
}

uint32_t getClassStyle(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->windowClass->info.style : 0;
}

// The index counts whole slots, not bytes: a class with 2 extra words has slots 0 and 1, and any
// other index reads as 0.
intptr_t getWindowWord(HWND hwnd, int index)
{
    Window* w = live(hwnd);
    if (!w || index < 0 || std::size_t(index) >= w->words.size())
        return 0;
    return w->words[std::size_t(index)];
}

intptr_t setWindowWord(HWND hwnd, int index, intptr_t value)
{
    Window* w = live(hwnd);
    // A bad index stores nothing and returns 0, which a caller cannot tell from an old value of 0.
    if (!w || index < 0 || std::size_t(index) >= w->words.size())
        return 0;
    const intptr_t old = w->words[std::size_t(index)];
    w->words[std::size_t(index)] = value;
    return old;
}

intptr_t getWindowUserData(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->userData : 0;
}

void setWindowUserData(HWND hwnd, intptr_t value)
{
    if (Window* w = live(hwnd))
        w->userData = value;
}

HWND getParent(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->parent : nullptr;
}

// A top-level window is its own ancestor; null comes back only for a handle that is not live.
HWND getAncestor(HWND hwnd)
{
    Window* w = live(hwnd);
    while (w && w->parent)
        w = w->parent;
    return w;
}

HWND getTopWindow(HWND parent)
{
    if (parent && !live(parent))
        return nullptr;
    const std::vector<Window*>& list = parent ? parent->children : windowState().topLevel;
    return list.empty() ? nullptr : list.front();
}

// Next means one step further back in the stack, and null comes after the last sibling.
HWND getNextWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return nullptr;
    const std::vector<Window*>& list = siblingsOf(w);
    auto it = std::find(list.begin(), list.end(), w);
    return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
}

HWND getPreviousWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return nullptr;
    const std::vector<Window*>& list = siblingsOf(w);
    auto it = std::find(list.begin(), list.end(), w);
    return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
}

// --- Geometry.

RECT getWindowRect(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? screenRect(w) : RECT{};
}

RECT getClientRect(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return RECT{};
    const RECT client = clientRectInParent(w);
    return RECT{0, 0, width(client), height(client)};
}

// The reverse of taking the insets off: with a frame of 3 and a caption of 20, a client area of
// (0, 0, 100, 50) needs the window (-3, -23, 103, 53).
RECT adjustWindowRect(const RECT& client, uint32_t style)
{
    const Insets in = nonClientInsets(style);
    return RECT{client.left - in.left, client.top - in.top, client.right + in.right, client.bottom + in.bottom};
}

POINT clientToScreen(HWND hwnd, POINT p)
{
    Window* w = live(hwnd);
    if (!w)
        return p;
    const POINT o = clientOrigin(w);
    return POINT{p.x + o.x, p.y + o.y};
}

POINT screenToClient(HWND hwnd, POINT p)
{
    Window* w = live(hwnd);
    if (!w)
        return p;
    const POINT o = clientOrigin(w);
    return POINT{p.x - o.x, p.y - o.y};
}

// Goes through screen coordinates. Both conversions return the point unchanged for a null window,
// so null on either side stands for the screen.
POINT mapWindowPoint(HWND from, HWND to, POINT p)
{
    return screenToClient(to, clientToScreen(from, p));
}

int32_t hitTest(HWND hwnd, POINT p)
{
    Window* w = live(hwnd);
    if (!w)
        return HTNOWHERE;
    const RECT outer = screenRect(w);
    if (!contains(outer, p))
        return HTNOWHERE;
    const POINT o = clientOrigin(w);
    const RECT client = getClientRect(w);
    if (contains(RECT{o.x, o.y, o.x + client.right, o.y + client.bottom}, p))
        return HTCLIENT;
    const Insets in = nonClientInsets(w->style);
    // The top inset exceeds the side frame only when there is a caption. With a frame of 3 and a
    // caption of 20 the caption covers the rows from 3 to 22 below the outer top, between the side
    // frames; the rest outside the client area counts as border.
    if (in.top > in.left && p.y >= outer.top + in.left && p.y < outer.top + in.top && p.x >= outer.left + in.left &&
        p.x < outer.right - in.right)
        return HTCAPTION;
    return HTBORDER;
}

namespace {

// Expects p in screen coordinates and inside w. A point on w's own frame gives w, and children are
// looked at only under its client area, so a part of a child sticking out of it is not hit. Hidden
// and disabled children let the point through to what lies behind them.
Window* deepestAt(Window* w, POINT p)
{
    const POINT o = clientOrigin(w);
    const RECT client = getClientRect(w);
    if (!contains(RECT{o.x, o.y, o.x + client.right, o.y + client.bottom}, p))
        return w;
    for (Window* c : w->children) {
        if (!isVisibleStyle(c) || c->destroying || (c->style & WS_DISABLED))
            continue;
        if (contains(screenRect(c), p))
            return deepestAt(c, p);
    }
    return w;
}

} // namespace

HWND windowFromPoint(POINT p)
{
    for (Window* w : windowState().topLevel) {
        if (!isVisibleStyle(w) || isMinimizedStyle(w) || w->destroying || (w->style & WS_DISABLED))
            continue;
        if (contains(screenRect(w), p))
            return deepestAt(w, p);
    }
    return nullptr;
}

// Takes p in the parent's client coordinates, the same ones the children's rectangles use. It
// looks one level deep and, unlike windowFromPoint, also finds disabled children; where no child
// is, the parent itself is returned.
HWND childWindowFromPoint(HWND parent, POINT p)
{
    Window* w = live(parent);
    if (!w || !contains(getClientRect(w), p))
        return nullptr;
    for (Window* c : w->children) {
        if (isVisibleStyle(c) && !c->destroying && contains(c->rect, p))
            return c;
    }
    return w;
}

// --- Placement.

bool setWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    // The procedure gets the request by address and may alter it. From here on the values in pos
    // count, and no longer the arguments.
    WINDOWPOS pos{w, insertAfter, x, y, cx, cy, flags};
    sendMessage(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!live(w))
        return false;
    flags = pos.flags;
    const RECT before = w->rect;
    // The far edges are worked out first, while rect still holds the old width and height: moving
    // a window that spans 10 to 110 to x = 30 sets right to 130 and then left to 30.
    if (!(flags & SWP_NOMOVE)) {
        w->rect.right = pos.x + width(w->rect);
        w->rect.bottom = pos.y + height(w->rect);
        w->rect.left = pos.x;
        w->rect.top = pos.y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(0, pos.cx);
        w->rect.bottom = w->rect.top + std::max(0, pos.cy);
    }
    if (!(flags & SWP_NOZORDER))
        moveInStack(w, pos.insertAfter);
    // Compared with the old rectangle and not with the request, so asking for the place the window
    // already has counts as no change.
    const bool moved = before.left != w->rect.left || before.top != w->rect.top;
    const bool sized = width(before) != width(w->rect) || height(before) != height(w->rect);
    if (sized) {
        fitSurface(w);
        if (!(flags & SWP_NOREDRAW))
            invalidateRect(w, nullptr, true);
    }
    if (flags & SWP_SHOWWINDOW)
        showWindow(w, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        showWindow(w, SW_HIDE);
    // Tells the receiver what really changed: a request that left the size as it was arrives with
    // SWP_NOSIZE set, even if the caller did not pass it.
    pos.flags = flags | (moved ? 0u : SWP_NOMOVE) | (sized ? 0u : SWP_NOSIZE);
    if (live(w))
        sendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A change of stacking order also activates a visible top-level window, whatever place was
    // asked for, unless SWP_NOACTIVATE is given.
    if (live(w) && !w->parent && !(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) &&
        windowState().programActive && isVisibleStyle(w) && !isMinimizedStyle(w))
        activate(w);
    return true;
}

bool isTopmost(HWND hwnd)
{
    Window* w = live(hwnd);
    return w && w->topmost;
}

bool bringWindowToTop(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    moveInStack(w, HWND_TOP);
    if (!w->parent && windowState().programActive && isVisibleStyle(w) && !isMinimizedStyle(w))
        activate(w);
    return true;
}

// Returns whether the window was visible before the call, not whether the call succeeded; a handle
// that is not live gives false as well.
bool showWindow(HWND hwnd, int command)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    WindowState& s = windowState();
    const bool wasVisible = isVisibleStyle(w);
    const bool wasMinimized = isMinimizedStyle(w);
    const bool wasMaximized = (w->style & WS_MAXIMIZE) != 0;

    if (command == SW_HIDE) {
        if (!wasVisible)
            return false;
        w->style &= ~WS_VISIBLE;
        if (s.capture && inSubtree(w, s.capture))
            releaseCapture();
        // A top-level window hands on the active state, while a child only gives the focus back to
        // its parent.
        if (!w->parent)
            activateNext(w, false);
        else if (s.focus && inSubtree(w, s.focus))
            setFocus(w->parent);
        return true;
    }

    w->style |= WS_VISIBLE;
    bool sizeChanged = false;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
        if (!wasMinimized) {
            // restoreRect holds the normal place. A maximised window's rect is the enlarged one,
            // so saving it here would lose the place to return to.
            if (!wasMaximized)
                w->restoreRect = w->rect;
            w->wasMaximized = wasMaximized;
            // Minimising changes only the style and leaves rect alone, which is why other code
            // tests the style bit and not the size.
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            sizeChanged = true;
        }
    } else if (command == SW_SHOWMAXIMIZED) {
        if (!wasMaximized) {
            // A minimised window may still carry its maximised rect, and its normal place was
            // saved when it was minimised or maximised earlier.
            if (!wasMinimized)
                w->restoreRect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            maximize(w);
            sizeChanged = true;
        }
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
        // A window that was maximised before it was minimised comes back maximised with
        // SW_RESTORE, and needs a second SW_RESTORE to reach its normal place. SW_SHOWNORMAL goes
        // there directly.
        if (wasMinimized && w->wasMaximized && command == SW_RESTORE) {
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            maximize(w);
            sizeChanged = true;
        } else if (wasMinimized || wasMaximized) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w->rect = w->restoreRect;
            w->wasMaximized = false;
            sizeChanged = true;
        }
    }
    if (sizeChanged) {
        // The surface gets its new size before WM_SIZE, so that a handler drawing at once finds it
        // fitting.
        fitSurface(w);
        sendSizeAndMove(w, 0);
        if (!live(w))
            return wasVisible;
    }
    if (!wasVisible || sizeChanged)
        invalidateRect(w, nullptr, true);

    if (w->parent) {
        // A child coming back from minimised takes the focus, as the
        // system's restore does.
        if (wasMinimized && !isMinimizedStyle(w) && (command == SW_RESTORE || command == SW_SHOWMAXIMIZED))
            setFocus(w);
    } else {
        if (isMinimizedStyle(w)) {
            // Minimising the active window hands the front to another program.
            if (s.active == w)
                activateNext(w, true);
        } else if (isActivatingCommand(command)) {
            // Undoes what activateNext did when the active window was minimised; without this the
            // restored window would only be remembered in lastActive and not activated.
            if (command == SW_RESTORE && wasMinimized)
                s.programActive = true;
            // While the program is inactive the window is only remembered, and setProgramActive
            // activates it later.
            if (s.programActive)
                activate(w);
            else
                s.lastActive = w;
        }
    }
    return wasVisible;
}

bool isWindowVisible(HWND hwnd)
{
    // The window's own style is not enough: one hidden parent hides everything in it.
    for (Window* w = live(hwnd); w; w = w->parent) {
        if (!isVisibleStyle(w) || w->destroying)
            return false;
    }
    // The loop also falls through at once for a handle that is not live, which must not count as
    // visible.
    return live(hwnd) != nullptr;
}

bool isIconic(HWND hwnd)
{
    Window* w = live(hwnd);
    return w && isMinimizedStyle(w);
}

bool isZoomed(HWND hwnd)
{
    Window* w = live(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// --- Activation, focus, capture.

HWND getActiveWindow()
{
    return windowState().active;
}

HWND setActiveWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    WindowState& s = windowState();
    Window* old = s.active;
    // A child stands for the top-level window it belongs to, since only top-level windows become
    // active.
    if (w && w->parent)
        w = getAncestor(w);
    if (!w)
        return old;
    // A hidden or minimised window cannot take the active state now; it becomes the first choice
    // of windowToActivate.
    if (s.programActive && isVisibleStyle(w) && !isMinimizedStyle(w))
        activate(w);
    else
        s.lastActive = w;
    return old;
}

bool setForegroundWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    if (!windowState().programActive) {
        display().bringToFront();
        setProgramActive(true);
    }
    setActiveWindow(w);
    // Asks for the outcome, because setActiveWindow only remembers a window that is still hidden
    // or minimised.
    return windowState().active == getAncestor(w);
}

void setWindowOwner(HWND hwnd, HWND owner)
{
    Window* w = live(hwnd);
    if (!w || w->parent)
        return;
    // Ownership ties top-level windows together, so an owner given as a child is replaced by its
    // top-level window. A window cannot own itself, and a null owner ends the tie.
    Window* top = live(owner) ? getAncestor(owner) : nullptr;
    w->owner = top == w ? nullptr : top;
}

HWND getWindowOwner(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->owner : nullptr;
}

HWND getLastActivePopup(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return nullptr;
    Window* top = getAncestor(w);
    const WindowState& s = windowState();
    Window* last = s.active ? s.active : s.lastActive;
    if (!live(last) || last == top || last->destroying || !isVisibleStyle(last))
        return top;
    // Climbs the owners of the window last in use. If the main window owns A, A owns B and B is
    // active, asking about the main window gives B; a window with no such tie to top gives top
    // itself.
    for (Window* o = last->owner; o; o = o->owner) {
        if (o == top)
            return last;
    }
    return top;
}

bool isProgramActive()
{
    // Both are needed: programActive can be set while there is no window to activate.
    return windowState().programActive && windowState().active != nullptr;
}

HWND getFocus()
{
    return windowState().focus;
}

HWND setFocus(HWND hwnd)
{
    WindowState& s = windowState();
    Window* old = s.focus;
    Window* w = live(hwnd);
    if (hwnd && !w)
        return nullptr;
    // Only the active top-level window and what lies inside it may have the focus. A refusal
    // returns null, and so does a success when nothing had the focus before.
    if (w && (getAncestor(w) != s.active || w->destroying))
        return nullptr;
    if (w == old)
        return old;
    // Set before either message, so that handlers see the new focus. If the WM_KILLFOCUS handler
    // moves it elsewhere, w gets no WM_SETFOCUS.
    s.focus = w;
    if (old && live(old))
        sendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
    if (w && live(w) && s.focus == w)
        sendMessage(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND getCapture()
{
    return windowState().capture;
}

HWND setCapture(HWND hwnd)
{
    WindowState& s = windowState();
    Window* old = s.capture;
    Window* w = live(hwnd);
    // Null does not release the capture; releaseCapture does that.
    if (!w)
        return old;
    s.capture = w;
    if (old && old != w && live(old))
        sendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w));
    return old;
}

bool releaseCapture()
{
    WindowState& s = windowState();
    Window* old = s.capture;
    // Cleared before the message, so that a handler calling releaseCapture again finds no holder
    // and the calls do not go round in a circle.
    s.capture = nullptr;
    if (old && live(old))
        sendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

// --- Painting.

bool invalidateRect(HWND hwnd, const RECT* rect, bool erase)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    const RECT client = getClientRect(w);
    Region area(client.left, client.top, client.right, client.bottom);
    // No rectangle means the whole client area; a given one is cut to it.
    if (rect) {
        const Region part(rect->left, rect->top, rect->right, rect->bottom);
        area.combine(area, &part, CombineMode::And);
    }
    return invalidateRegion(w, area, erase);
}

bool invalidateRegion(HWND hwnd, const Region& region, bool erase)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    const RECT client = getClientRect(w);
    Region area(client.left, client.top, client.right, client.bottom);
    area.combine(area, &region, CombineMode::And);
    // Damage wholly outside the client area is a success that marks nothing, not even the erase
    // flag.
    if (area.isEmpty())
        return true;
    w->update.combine(w->update, &area, CombineMode::Or);
    // The flag stays until the next painting or full validation: a later call without erase does
    // not take it back.
    if (erase)
        w->erasePending = true;
    return true;
}

bool validateRect(HWND hwnd, const RECT* rect)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    if (!rect) {
        w->update = Region();
        w->internalPaint = false;
        w->erasePending = false;
        return true;
    }
    const Region part(rect->left, rect->top, rect->right, rect->bottom);
    // Validating a part leaves internalPaint and erasePending as they are, so WM_PAINT may still
    // come even when the region is now empty.
    w->update.combine(w->update, &part, CombineMode::Diff);
    return true;
}

bool redrawWindow(HWND hwnd, const RECT* rect, uint32_t flags)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    if (flags & RDW_INVALIDATE)
        invalidateRect(w, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        validateRect(w, rect);
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    if (flags & RDW_ALLCHILDREN) {
        const std::vector<Window*> children = w->children;
        for (Window* c : children) {
            // Children are redrawn whole, whatever rectangle the parent was given. The immediate
            // flags are taken out, so that the entire tree is marked before any of it is painted.
            if (live(c))
                redrawWindow(c, nullptr, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        updateWindow(w);
        if (flags & RDW_ALLCHILDREN && live(w)) {
            // Collected only now, since painting w may have added or removed children.
            std::vector<Window*> subtree;
            collectSubtree(w, subtree);
            for (Window* d : subtree) {
                if (d != w && live(d))
                    updateWindow(d);
            }
        }
    }
    return true;
}

// Sends WM_PAINT directly and does not clear the update region itself; that is left to beginPaint
// or validateRect in the handler.
bool updateWindow(HWND hwnd)
{
    Window* w = live(hwnd);
    if (!w)
        return false;
    if (isWindowVisible(w) && (!w->update.isEmpty() || w->internalPaint)) {
        sendMessage(w, WM_PAINT, 0, 0);
        if (Display* shown = displayIfMade())
            shown->windowPainted();
    }
    return true;
}

Region getUpdateRegion(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->update : Region();
}

void beginPaint(HWND hwnd, PAINTSTRUCT& paint)
{
    paint = PAINTSTRUCT();
    Window* w = live(hwnd);
    if (!w)
        return;
    paint.region = w->update;
    const RegionRect box = paint.region.extents();
    paint.paint = RECT{box.left, box.top, box.right, box.bottom};
    const bool erase = w->erasePending;
    // Cleared before WM_ERASEBKGND goes out, so that whatever the handler invalidates is kept for
    // the next painting.
    w->update = Region();
    w->internalPaint = false;
    w->erasePending = false;
    // An answer of 0 means the background was not erased, and paint.erase passes that on to the
    // caller.
    if (erase)
        paint.erase = sendMessage(w, WM_ERASEBKGND, 0, 0) == 0;
}

// The window keeps ownership, so the pointer must not be used after the window is destroyed.
Surface* windowSurface(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->surface.get() : nullptr;
}

// --- Messages.

LRESULT sendMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    Window* w = live(hwnd);
    if (!w)
        return 0;
    // Lives until the procedure has returned, so nested messages nest their scopes too.
    const ProcedureScope procedure;
    return w->windowClass->info.procedure(w, message, wParam, lParam);
}

HMENU getMenu(HWND hwnd)
{
    Window* w = live(hwnd);
    return w ? w->menu : nullptr;
}

bool setMenu(HWND hwnd, HMENU menu)
{
    Window* w = live(hwnd);
    if (!w || w->parent)
        return false;
    // A menu set earlier is not destroyed by this; destroyWindow destroys only the one set at that
    // time.
    w->menu = menu;
    return true;
}

void resetWindows()
{
    WindowState& s = windowState();
    while (!s.topLevel.empty()) {
        Window* w = s.topLevel.front();
        // A window already under destruction is refused, so it is taken out of the list by hand;
        // otherwise the loop would not end.
        if (!destroyWindow(w))
            s.topLevel.erase(s.topLevel.begin());
    }
    // Classes go after the windows, whose destruction still calls the class procedure and lowers
    // its window count.
    s.classes.clear();
    s.active = s.lastActive = s.focus = s.capture = nullptr;
    s.programActive = true;
    s.hasRealized = false;
    clearQueue();
}

} // namespace host
