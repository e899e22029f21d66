#pragma once
// OMWindow: a child window of the application's frame window with its own
// window canvas. Its window procedure turns the system's messages into the
// window's operations, each of which fires its link. The engine's windows
// keep one stacking order and one active window; only the active window
// takes the mouse (a left press captures it until the release) and the keys
// the frame window hands it.
#include <cstdint>

#include "host/ui/message.h"
#include "omlink.h"
#include "omlist.h"
#include "omrect.h"

class OMWndCanvas;

// A system control hosted by a window (the programs that use controls
// derive from it); the window routes the control messages to it.
class OMChildControl {
public:
    virtual ~OMChildControl() = default;
    // A command or scroll message from the control (or the Enter key of a
    // list box, as (13, 13)).
    virtual void command(uintptr_t control, uintptr_t wParam) {}
    // The brush for the control's colouring message; 0 for none.
    virtual intptr_t brush(uintptr_t deviceContext) { return 0; }
    // A button pressed inside the control's rectangle (parent notify).
    virtual void notify(uint32_t message, uint32_t code) {}
    // The rectangle the control was placed at, in the window's client
    // coordinates.
    virtual OMRect getRect() const { return OMEmptyRect; }
};

class OMWindow {
public:
    static constexpr const char* kClassName = "OM++OMWindowChildClass";
    // Word 1 of an engine window: the class name's first four characters.
    static constexpr intptr_t kClassTag = intptr_t('O') | intptr_t('M') << 8 | intptr_t('+') << 16 |
                                          intptr_t('+') << 24;

    // frameStyle 0-3 (see omwindow.cpp) or a window style value; with
    // client set the rectangle is the client area's. Hidden, at the bottom
    // of the window order; a child of the parent window, or of the
    // application's frame when there is none.
    OMWindow(const OMRect& rect, int frameStyle, int client, OMWindow* parent = nullptr);
    virtual ~OMWindow();
    OMWindow(const OMWindow&) = delete;
    OMWindow& operator=(const OMWindow&) = delete;

    // Events, in slot order; each fires its link.
    virtual void activated();
    virtual void close();
    virtual void deactivated();
    virtual void paint();
    virtual void key();
    virtual void keyUp();
    virtual void maximized();
    virtual void minimized();
    virtual void doubleClick();
    virtual void mouseDown();
    virtual void mouseMove();
    virtual void mouseUp();
    virtual void moved();
    virtual void restored();
    virtual void resized();
    // Brings the contents up to date; nothing here.
    virtual void update() {}

    void show();
    // The window's caption text (a copy of the title; null is empty).
    void setTitle(const char* title);
    void activate();
    void deactivate();
    void sendToBack();

    // The window rectangle in frame client coordinates.
    OMRect getRect() const;
    // The pointer in client coordinates (through the point hook) and the
    // buttons (bit 0 right, 1 middle, 2 left).
    OMPoint getMousePoint(uint32_t* buttons) const;

    host::HWND getHandle() const { return handle_; }
    OMWndCanvas* getCanvas() const { return canvas_; }
    int getFrameStyle() const { return frameStyle_; }
    bool isActivated() const { return activated_; }
    bool isHidden() const { return hidden_; }
    OMList<OMChildControl>& getControls() { return controls_; }

    static OMWindow* getActiveWindow() { return sActive_; }
    // The topmost visible child of the frame when it is an engine window.
    static OMWindow* topmostVisible();
    // The engine window of a handle; null for other windows.
    static OMWindow* fromHandle(host::HWND hwnd);
    static OMList<OMWindow>& windowOrder() { return sOrder_; }

    static void setCapture(OMWindow* window);
    static void releaseCapture();
    static bool isCaptured() { return sCaptured_; }

    void setActivatedLink(const OMLink* link) { OMInstallLink(links_[kActivated], link); }
    void setCloseLink(const OMLink* link) { OMInstallLink(links_[kClose], link); }
    void setDeactivatedLink(const OMLink* link) { OMInstallLink(links_[kDeactivated], link); }
    void setPaintLink(const OMLink* link) { OMInstallLink(links_[kPaint], link); }
    void setKeyLink(const OMLink* link) { OMInstallLink(links_[kKey], link); }
    void setKeyUpLink(const OMLink* link) { OMInstallLink(links_[kKeyUp], link); }
    void setMaximizeLink(const OMLink* link) { OMInstallLink(links_[kMaximize], link); }
    void setMinimizeLink(const OMLink* link) { OMInstallLink(links_[kMinimize], link); }
    void setDoubleClickLink(const OMLink* link) { OMInstallLink(links_[kDoubleClick], link); }
    void setMouseDownLink(const OMLink* link) { OMInstallLink(links_[kMouseDown], link); }
    void setMouseMoveLink(const OMLink* link) { OMInstallLink(links_[kMouseMove], link); }
    void setMouseUpLink(const OMLink* link) { OMInstallLink(links_[kMouseUp], link); }
    void setMoveLink(const OMLink* link) { OMInstallLink(links_[kMove], link); }
    void setRestoreLink(const OMLink* link) { OMInstallLink(links_[kRestore], link); }
    void setSizeLink(const OMLink* link) { OMInstallLink(links_[kSize], link); }

    OMLink* getActivatedLink() const { return links_[kActivated]; }
    OMLink* getCloseLink() const { return links_[kClose]; }
    OMLink* getDeactivatedLink() const { return links_[kDeactivated]; }
    OMLink* getPaintLink() const { return links_[kPaint]; }
    OMLink* getKeyLink() const { return links_[kKey]; }
    OMLink* getKeyUpLink() const { return links_[kKeyUp]; }
    OMLink* getMaximizeLink() const { return links_[kMaximize]; }
    OMLink* getMinimizeLink() const { return links_[kMinimize]; }
    OMLink* getDoubleClickLink() const { return links_[kDoubleClick]; }
    OMLink* getMouseDownLink() const { return links_[kMouseDown]; }
    OMLink* getMouseMoveLink() const { return links_[kMouseMove]; }
    OMLink* getMouseUpLink() const { return links_[kMouseUp]; }
    OMLink* getMoveLink() const { return links_[kMove]; }
    OMLink* getRestoreLink() const { return links_[kRestore]; }
    OMLink* getSizeLink() const { return links_[kSize]; }

    // The window procedure of the class.
    static host::LRESULT windowProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);

private:
    enum LinkSlot {
        kActivated, kClose, kDeactivated, kPaint, kKey, kKeyUp, kMaximize, kMinimize,
        kDoubleClick, kMouseDown, kMouseMove, kMouseUp, kMove, kRestore, kSize,
        kLinkCount
    };

    host::LRESULT handle(uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
    void mouse(uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
    host::LRESULT systemCommand(host::WPARAM wParam, host::LPARAM lParam);
    void eraseBackground();
    void buildSystemMenu();
    // Places the engine windows in the window order's stacking, topmost first.
    static void restack();
    static void registerClass();

    OMList<OMChildControl> controls_;
    OMLink* links_[kLinkCount] = {};
    OMWndCanvas* canvas_ = nullptr;
    int frameStyle_;
    host::HWND handle_ = nullptr;
    bool activated_ = false;
    bool hidden_ = true;

    inline static OMList<OMWindow> sOrder_;
    inline static OMWindow* sActive_ = nullptr;
    inline static bool sCaptured_ = false;
    // A system command is in progress; a minimised window is being restored
    // or maximised.
    inline static bool sSystemCommand_ = false;
    inline static bool sRestoring_ = false;
    inline static bool sMaximizing_ = false;
};
