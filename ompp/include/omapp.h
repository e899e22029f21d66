#pragma once
// OMApp: the program's one application object. It owns the frame window,
// decides the drawing mode, runs the message loop with its idle tasks, turns
// the frame window's messages into overridable operations that fire the
// installed links, and hands keys and stray mouse messages to the active
// child window (omapp_frame.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/system/instance.h"
#include "host/system/program.h"
#include "host/ui/message.h"
#include "omcolor.h"
#include "omlink.h"
#include "omlist.h"
#include "omrect.h"

class OMMenuBar;
class OMWindow;

class OMApp {
public:
    // Mode 0: overlapped window; 1: fixed captioned window over the screen;
    // 2: popup over the screen; 3: popup with a minimise box; 4: full-screen
    // exclusive DirectDraw (runs as 2 without DirectDraw). A background
    // colour of palette index -2 keeps the default black. The last argument
    // is not used.
    OMApp(int mode, const OMRect& rect, const OMColor& background, int colorDepth, int32_t reserved = 0);
    OMApp(int mode, const OMRect& rect, int colorDepth) : OMApp(mode, rect, OMColor(), colorDepth) {}
    virtual ~OMApp();
    OMApp(const OMApp&) = delete;
    OMApp& operator=(const OMApp&) = delete;

    // Events: each fires its link when one is installed.
    // Without an about link: an alert "About" with the product and version.
    virtual void about();
    virtual void activated();
    // Without a close link the loop ends (quit).
    virtual void close();
    virtual void deactivated();
    // Once per pass of the loop while the program is active.
    virtual void idle();
    virtual void maximized();
    virtual void minimized();
    virtual void beforeDispatch();
    virtual void afterDispatch();
    virtual void moved();
    virtual void resumed();
    virtual void restored();
    virtual void resized();
    virtual void suspended();

    // The application object; null before it is made and after it is gone.
    static OMApp* getApp() { return sApp_; }
    static host::Instance* getInstanceHandle();
    // Set by WinMain before the modules start; engine objects need it.
    static bool isInitialized();

    // Asks for DirectDraw; only before the application object exists (the
    // reporter's engine warns afterwards and still takes the request).
    static void useDirectDraw();
    // Whether the display offers a full-screen DirectDraw mode of that size
    // and depth; never, as DirectDraw is not there.
    static bool probeDirectDraw(int32_t width, int32_t height, int32_t bitsPerPixel);
    // Whether DirectDraw is in use; needs the application object.
    static bool usingDirectDraw();
    // How memory canvases are made: in system memory, and as
    // device-independent bitmaps.
    static bool systemMemoryCanvases() { return sSystemMemoryCanvases_; }
    static bool bitmapCanvases() { return sBitmapCanvases_; }

    // One-shot links fired when the loop starts and when it ends.
    static void setStartLink(const OMLink* link) { OMInstallLink(sStartLink_, link); }
    static OMLink* getStartLink() { return sStartLink_; }
    static void setExitLink(const OMLink* link) { OMInstallLink(sExitLink_, link); }
    static OMLink* getExitLink() { return sExitLink_; }

    // The message loop: one message per pass, then the idle tasks while
    // the program is active; returns after quit. Its retrievals are the
    // main loop's (host::MainLoopRetrieval).
    void run();
    // Makes the loop end after its current pass.
    void quit() { running_ = false; }
    // A fatal error ends the program in order: the loop does not start, or
    // ends after its current pass; the entry function returns, the modules'
    // clean-up runs, and then WinMain ends the process with this code.
    static void exitAfterCleanUp(int code);
    static bool exitPending() { return sExitPending_; }
    static int pendingExitCode() { return sPendingExitCode_; }
    // Forgets a pending exit (tests that provoke a fatal error).
    static void clearPendingExit() { sExitPending_ = false; }
    bool isRunning() const { return running_; }
    // True while the frame handles the system's question whether the session
    // may end (WM_QUERYENDSESSION, which goes to close()): a close handler
    // saves and ends at once then instead of asking. The session's end
    // itself (WM_ENDSESSION) ends the loop whatever close() did. The end
    // reaches the frame from whichever loop runs: from a nested one (a
    // dialog's, an alert's: host::insideNestedLoop) a close handler saves
    // and quits, and leaves the teardown to the code after run().
    static bool isEndingSession() { return sApp_ && sApp_->endingSession_; }

    // The program became active or inactive; a modal system interaction
    // began or ended. Called by the window procedures.
    void activateApp();
    void deactivateApp();
    void suspend();
    void resume();
    bool isActive() const { return active_; }
    bool isSuspended() const { return suspended_; }
    // The loop blocks for messages (the program is inactive).
    bool isWaiting() const { return waiting_; }

    // Modes 2 and 4 show no menu; otherwise the bar's menu goes on the frame.
    void setMenuBar(OMMenuBar* menuBar);
    // Back to the default menu bar (a new empty one when the default is the
    // one in use).
    void resetMenuBar();
    OMMenuBar* getMenuBar() const { return menuBar_; }

    host::HWND getFrame() const { return frame_; }
    const OMColor& getBackgroundColor() const { return background_; }

    // Sends a key to a window as the current message's key value: a
    // key-down becomes a character message carrying the engine code, a
    // character is mapped by the key table. A new key is remembered by its
    // scan code until its release reaches the window's key-up.
    void dispatchKey(OMWindow* window, bool fromKeyDown);
    // The engine code of a key-down's virtual key (0 when it has none) and
    // of a character (itself when the table has no entry).
    static uint32_t engineCodeOfKey(uintptr_t virtualKey);
    static uint32_t engineCodeOfCharacter(uintptr_t character);
    // Keys sent and not yet released, by scan code.
    struct PendingKey {
        uint32_t code;
        uint8_t scanCode;
    };
    const std::vector<PendingKey>& getPendingKeys() const { return pendingKeys_; }

    // Looks for DirectDraw once; it is never there.
    static bool loadDirectDraw();

    // The frame window's procedure.
    static host::LRESULT frameProc(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);

    // Idle tasks, by ascending priority; equal priorities keep the order
    // they were added in. The hooks belong to their makers.
    void addIdleHook(OMIdleHook* hook);
    void removeIdleHook(OMIdleHook* hook) { idleHooks_.remove(hook); }
    // A hook being deleted leaves the list and the current pass's record.
    void forgetIdleHook(OMIdleHook* hook);
    OMList<OMIdleHook>& getIdleHooks() { return idleHooks_; }
    // One idle pass: idle(), then every hook that is not suspended, in list
    // order. Hooks may delete themselves or others, or add hooks, meanwhile;
    // hooks added run in the same pass, a hook moved after it ran does not.
    void runIdleHooks();

    void setAboutLink(const OMLink* link) { OMInstallLink(links_[kAbout], link); }
    void setActivatedLink(const OMLink* link) { OMInstallLink(links_[kActivated], link); }
    void setDeactivatedLink(const OMLink* link) { OMInstallLink(links_[kDeactivated], link); }
    void setCloseLink(const OMLink* link) { OMInstallLink(links_[kClose], link); }
    void setIdleLink(const OMLink* link) { OMInstallLink(links_[kIdle], link); }
    void setMaximizeLink(const OMLink* link) { OMInstallLink(links_[kMaximize], link); }
    void setMinimizeLink(const OMLink* link) { OMInstallLink(links_[kMinimize], link); }
    void setBeforeDispatchLink(const OMLink* link) { OMInstallLink(links_[kBeforeDispatch], link); }
    void setAfterDispatchLink(const OMLink* link) { OMInstallLink(links_[kAfterDispatch], link); }
    void setMoveLink(const OMLink* link) { OMInstallLink(links_[kMove], link); }
    void setResumedLink(const OMLink* link) { OMInstallLink(links_[kResumed], link); }
    void setRestoreLink(const OMLink* link) { OMInstallLink(links_[kRestore], link); }
    void setSizeLink(const OMLink* link) { OMInstallLink(links_[kSize], link); }
    void setSuspendedLink(const OMLink* link) { OMInstallLink(links_[kSuspended], link); }

    OMLink* getAboutLink() const { return links_[kAbout]; }
    OMLink* getActivatedLink() const { return links_[kActivated]; }
    OMLink* getDeactivatedLink() const { return links_[kDeactivated]; }
    OMLink* getCloseLink() const { return links_[kClose]; }
    OMLink* getIdleLink() const { return links_[kIdle]; }
    OMLink* getMaximizeLink() const { return links_[kMaximize]; }
    OMLink* getMinimizeLink() const { return links_[kMinimize]; }
    OMLink* getBeforeDispatchLink() const { return links_[kBeforeDispatch]; }
    OMLink* getAfterDispatchLink() const { return links_[kAfterDispatch]; }
    OMLink* getMoveLink() const { return links_[kMove]; }
    OMLink* getResumedLink() const { return links_[kResumed]; }
    OMLink* getRestoreLink() const { return links_[kRestore]; }
    OMLink* getSizeLink() const { return links_[kSize]; }
    OMLink* getSuspendedLink() const { return links_[kSuspended]; }

    int getMode() const { return mode_; }
    int getScreen() const { return screen_; }
    int getColorDepth() const { return colorDepth_; }
    const OMRect& getRect() const { return rect_; }
    void setRect(const OMRect& rect) { rect_ = rect; }
    const std::string& getProductName() const { return productName_; }
    const std::string& getProductVersion() const { return productVersion_; }
    const std::string& getTitle() const { return title_; }

    // Whether another copy of the product asked this one to come to the
    // front since the last call (the frame window answers it).
    bool takeFrontRequest();
    // Restores a minimised frame and brings it, or its open dialog, to the
    // front: the answer to a second copy's request.
    void comeToFront();

private:
    enum LinkSlot {
        kAbout, kActivated, kDeactivated, kClose, kIdle, kMaximize, kMinimize,
        kBeforeDispatch, kAfterDispatch, kMove, kResumed, kRestore, kSize, kSuspended,
        kLinkCount
    };

    host::LRESULT handleFrame(uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
    host::LRESULT frameSystemCommand(host::WPARAM wParam, host::LPARAM lParam);
    host::LRESULT frameKeyUp(uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
    host::LRESULT frameSystemCharacter(uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
    void paintFrame();
    void displayChanged(host::WPARAM depth, host::LPARAM size);
    // Normal or minimised state of the frame's system menu.
    void buildSystemMenu(bool minimized);
    void setWaiting(bool waiting);

    std::string productName_;
    std::string productVersion_;
    bool running_ = false;
    bool endingSession_ = false;
    OMMenuBar* menuBar_ = nullptr;
    OMMenuBar* defaultMenuBar_ = nullptr;
    OMColor background_;
    OMRect rect_;
    std::string title_;
    int mode_;
    int screen_ = 0;
    int colorDepth_;
    OMList<OMIdleHook> idleHooks_;
    // The hooks the running idle pass has visited.
    std::vector<OMIdleHook*> idlePassRan_;
    OMLink* links_[kLinkCount] = {};
    bool active_ = false;
    bool suspended_ = false;
    bool waiting_ = true;
    host::HWND frame_ = nullptr;
    std::vector<PendingKey> pendingKeys_;
    // The last non-client button message was a double click.
    bool nonClientDoubleClick_ = false;
    // Held while the object stands for the frame window of the product's
    // window class, so that a second copy finds it.
    std::unique_ptr<host::InstanceLock> frameLock_;
    // A second copy's request is looked for at every pass of the loop (and
    // every wake-up of its wait), at most once per this many milliseconds.
    static constexpr uint32_t kFrontRequestLookMs = 100;
    // What the frame is posted when a request came.
    static constexpr uint32_t kFrontRequestMessage = host::WM_APP;
    uint32_t lastFrontLook_ = 0;
    void lookForFrontRequest();

    inline static OMApp* sApp_ = nullptr;
    inline static OMLink* sStartLink_ = nullptr;
    inline static bool sExitPending_ = false;
    inline static int sPendingExitCode_ = 0;
    inline static OMLink* sExitLink_ = nullptr;
    inline static bool sDirectDrawRequested_ = false;
    inline static bool sUsingDirectDraw_ = false;
    inline static bool sSystemMemoryCanvases_ = true;
    inline static bool sBitmapCanvases_ = false;
    // A cancel-mode request suspended the program.
    inline static bool sFrameCancel_ = false;
    // A restore command, and a display-change resize, in progress.
    inline static bool sRestoreGuard_ = false;
    inline static bool sDisplayChangeGuard_ = false;
    inline static bool sDirectDrawLoaded_ = false;
};
