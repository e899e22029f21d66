#pragma once
// OMTrinketWorld: the stage. A child window of the frame that owns an
// off-screen memory canvas, its trinkets sorted by z and a background
// provider. Its idle hook updates it on every pass of the loop: tick every
// trinket, restore the background where trinkets were erased, redraw the
// damaged trinkets back to front and copy the changed area to the window.
// The window's mouse and key messages are routed to the trinkets, which get
// their links and the script events "mouseDown", "mouseUp", "dblClick",
// "flyOn" and "flyOff". The first world made is the default world.
//
// There is no page flipping: a world is never double-buffered, and the
// per-buffer state has one live buffer.
#include <cstdint>

#include "omlink.h"
#include "omlist.h"
#include "omrect.h"
#include "omregion.h"
#include "omwindow.h"

class OMCanvas;
class OMColor;
class OMMemCanvas;
class OMPaletteURL;
class OMTrinket;

class OMTrinketWorld : public OMWindow {
public:
    // The input record filled for each message before the hooks fire.
    enum InputKind { kKey = 0, kMouseDown = 1, kMouseUp = 2, kMouseMove = 3, kDoubleClick = 4 };
    struct InputRecord {
        int32_t kind;
        OMPoint point;
    };

    static constexpr int32_t kLowestMinimumZ = -32767;

    // The stage over the rectangle (its client area), with the provider
    // (owned; null for none), a window style, the off-screen size (below 0:
    // the rectangle's) and depth (8, 16, 24 or 32; anything else is 8), and
    // whether page flipping is asked for (it is never available); a child
    // of the parent window, or of the application's frame.
    OMTrinketWorld(const OMRect& rect, OMPaletteURL* backdrop, int windowStyle, int32_t width, int32_t height,
                   int depth, int doubleBuffer, OMWindow* parent = nullptr);
    OMTrinketWorld(const OMRect& rect, OMPaletteURL* backdrop, int windowStyle = 0, int32_t width = -1,
                   int32_t height = -1)
        : OMTrinketWorld(rect, backdrop, windowStyle, width, height, 8, 0) {}
    // The pre-assessment's form: the stage is a child of the parent window
    // (of the frame without one); the flag asks for page flipping.
    OMTrinketWorld(const OMRect& rect, OMPaletteURL* backdrop, OMWindow* parent, int flag)
        : OMTrinketWorld(rect, backdrop, 0, -1, -1, 8, flag, parent) {}
    ~OMTrinketWorld() override;

    // The window's operations, each turned into a routing operation.
    void key() override;
    void doubleClick() override;
    void mouseDown() override;
    void mouseMove() override;
    void mouseUp() override;
    // One update: tick, restore, redraw, copy.
    void update() override;

    // The world's own operations, in slot order.
    // The current picture becomes the background.
    virtual void captureBackground();
    // Copies the off-screen canvas to the window while flushing.
    virtual void paint() override;
    virtual void routeMouseDown(const OMPoint& point);
    virtual void routeMouseUp(const OMPoint& point);
    virtual void routeMouseMove(const OMPoint& point);
    virtual void routeDblClick(const OMPoint& point);
    // Replaces (deleting) the provider and redraws everything.
    virtual void setBackdrop(OMPaletteURL* backdrop);
    // With a provider: the whole canvas is restored and redrawn next.
    virtual void redrawAll();
    virtual void addUpdateRegion(const OMRegion& region);
    virtual void tick();
    virtual void drawTrinkets();
    virtual void restoreDamage();
    virtual void restoreBackground(const OMRegion& region);
    virtual void flush();
    // The world point shown at the window's top-left corner; installs the
    // point hook that adds it to every mouse point.
    virtual void setScrollOffset(int32_t x, int32_t y);
    // Decides which trinket is under the mouse and delivers flyOn and
    // flyOff.
    virtual void flyTest(const OMPoint& point, bool force);

    // The world clock stops and starts with its idle hook.
    void pause();
    void resume();
    bool isPaused() const { return stopTime_ != 0 || paused_; }
    // The sound output stood still this long.
    void addPausedTime(OMLinkArgument milliseconds);
    // The stage stops and restarts taking input and ticking; resume (above)
    // gives back the input that suspend took.
    void suspend();

    // Sets the pressed trinket to the front-most trinket that can be hit at
    // the point; null when there is none.
    void hitTest(const OMPoint& point);
    // The front-most trinket that can be hit at the point.
    OMTrinket* findHit(const OMPoint& point) const;
    void setMinimumZ(int32_t z);
    int32_t getMinimumZ() const { return minimumZ_; }
    void setNeedsUpdate(int32_t flag) { needsUpdate_ = flag; }
    int32_t getNeedsUpdate() const { return needsUpdate_; }
    void addRestoreRegion(const OMRegion& region);
    OMRegion& getUpdateRegion() { return updateRegion_[currentBuffer_]; }
    OMRegion& getRestoreRegion() { return restoreRegion_[currentBuffer_]; }
    void clearRegions();
    // Sets (clears) bits in the default flags and in every trinket, or in
    // the trinkets registered under that class name.
    void setTrinketFlags(int32_t bits, const char* name);
    void clearTrinketFlags(int32_t bits, const char* name);
    void setDefaultTrinketFlags(int32_t flags) { defaultTrinketFlags_ = flags; }
    int32_t getDefaultTrinketFlags() const { return defaultTrinketFlags_; }
    void setShowCursors(int32_t flag) { showCursors_ = flag; }
    int32_t getShowCursors() const { return showCursors_; }
    void suspendInput() { inputSuspended_ = 1; }
    void resumeInput() { inputSuspended_ = 0; }
    int32_t isInputSuspended() const { return inputSuspended_; }
    void disableFlush() { flushEnabled_ = 0; }
    void enableFlush() { flushEnabled_ = 1; }
    int32_t isFlushEnabled() const { return flushEnabled_; }
    void setDialogFlush(int32_t flag) { dialogFlush_ = flag; }
    int32_t getDialogFlush() const { return dialogFlush_; }
    void setReentryGuard(int32_t flag) { reentryGuard_ = flag; }
    // While on, every update restores the whole background and copies the
    // whole picture. While nothing was drawn on any canvas or window outside
    // the updates and nothing else shown changed since the last renewal, an
    // update redraws and copies only the trinkets' damage, which gives the
    // same picture (and at rest does nothing).
    void setWholeUpdate(int32_t flag) { wholeUpdate_ = flag; }
    int32_t getWholeUpdate() const { return wholeUpdate_; }
    // Off: the whole update renews the picture at every update, unchanged
    // or not (to compare what is shown with and without the saving).
    void setSkipUnchanged(bool skip) { skipUnchanged_ = skip; }
    // While on, mouse moves run the fly-over test only when the point moved.
    void setMovedOnly(int32_t flag) { movedOnly_ = flag; }
    int32_t getMovedOnly() const { return movedOnly_; }
    void setMoveHook(const OMLink* link) { OMInstallLink(moveHook_, link); }
    OMLink* getMoveHook() const { return moveHook_; }
    void setInputHook(const OMLink* link) { OMInstallLink(inputHook_, link); }
    void setFlushLink(const OMLink* link) { OMInstallLink(flushLink_, link); }
    void setBeforeTickHook(int which, const OMLink* link) { OMInstallLink(beforeTickHooks_[which & 1], link); }
    void setAfterTickHook(const OMLink* link) { OMInstallLink(afterTickHook_, link); }
    void setBeforeDrawHook(const OMLink* link) { OMInstallLink(beforeDrawHook_, link); }
    void setAfterDrawHook(const OMLink* link) { OMInstallLink(afterDrawHook_, link); }
    void setEndOfUpdateHook(const OMLink* link) { OMInstallLink(endOfUpdateHook_, link); }
    // flyTest at the window's current mouse position.
    void refreshMouseOver(bool force);
    // Replaces the palette of the window, the off-screen canvas and the
    // provider; with clearIfChanged the window goes black first when the
    // entries 10 to 245 change.
    void setPalette(const OMColor* colors, bool clearIfChanged);

    OMList<OMTrinket>& getTrinkets() { return trinkets_; }
    OMIdleHook* getIdleHook() const { return idleHook_; }
    OMMemCanvas* getOffscreenCanvas() const { return offscreen_; }
    OMPaletteURL* getBackdrop() const { return backdrop_; }
    // The pressed trinket (a program reads its tag or kind after a click).
    OMTrinket* getHitTrinket() const { return pressed_; }
    void setHitTrinket(OMTrinket* trinket) { pressed_ = trinket; }
    int32_t getScrollX() const { return scrollX_; }
    int32_t getScrollY() const { return scrollY_; }
    int32_t getFrameRate() const { return frameRate_; }
    // The tick keeps the largest frame rate of its trinkets.
    void noteFrameRate(int32_t rate) { if (rate > frameRate_) frameRate_ = rate; }
    uint32_t getWorldTime() const { return worldTime_; }
    uint32_t getPausedTotal() const { return pausedTotal_; }
    int32_t getLowestZ() const { return lowestZ_; }
    int32_t getHighestZ() const { return highestZ_; }
    void setLowestZ(int32_t z) { lowestZ_ = z; }
    void setHighestZ(int32_t z) { highestZ_ = z; }
    int32_t isDoubleBuffered() const { return doubleBuffered_; }
    int32_t getCurrentBuffer() const { return currentBuffer_; }

    static OMTrinketWorld* getDefaultWorld() { return sDefaultWorld_; }
    static const InputRecord& getInputRecord() { return sInput_; }
    static const OMPoint& getLastMousePoint() { return sLastMouse_; }

private:
    // The stage rectangle: the scroll offset with the window canvas's size.
    OMRect stageRect();
    // Fires the provider's link for a background event when it has one, its
    // suppress bit is clear and the stage holds the point; else false.
    bool fireBackdropLink(OMLink* link, int32_t suppressBit, const OMPoint& point);
    // Fires the input hook with the record of this kind.
    void fireInputHook(int32_t kind);
    // One flyOn or flyOff delivery under the guard.
    void deliverFly(OMTrinket* trinket, bool on);
    static void scrollPointHook(OMPoint& point);
    // What decides the whole picture besides the trinkets' damage, noted
    // after each renewal: equal again means a renewal would change nothing.
    struct Renewal {
        uint64_t drawings = 0;
        uint64_t surfaces = 0;
        int32_t scrollX = 0, scrollY = 0, minimumZ = 0, trinkets = 0, width = 0, height = 0;
        const void* backdrop = nullptr;
        bool operator==(const Renewal&) const = default;
    };
    Renewal currentRenewal();
    bool allTrinketsClean();

    int32_t doubleBuffered_ = 0;
    int32_t currentBuffer_ = 0;
    int32_t frameRate_ = 1;
    int32_t showCursors_ = 1;
    int32_t needsUpdate_ = 1;
    OMList<OMTrinket> trinkets_;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
    int32_t minimumZ_ = kLowestMinimumZ;
    OMLink* timeLink_ = nullptr;
    uint32_t worldTime_ = 0;
    uint32_t pausedTotal_ = 0;
    uint32_t stopTime_ = 0;
    // Paused at a clock reading of 0 (stopTime_ alone cannot tell).
    bool paused_ = false;
    OMIdleHook* idleHook_ = nullptr;
    OMLink* flushLink_ = nullptr;
    int32_t flushEnabled_ = 1;
    int32_t dialogFlush_ = 0;
    int32_t reentryGuard_ = 0;
    OMRegion updateRegion_[2];
    OMRegion restoreRegion_[2];
    OMPaletteURL* backdrop_;
    OMMemCanvas* offscreen_ = nullptr;
    int32_t inputSuspended_ = 0;
    int32_t lowestZ_ = 0;
    int32_t highestZ_ = 0;
    OMTrinket* pressed_ = nullptr;
    OMLink* inputHook_ = nullptr;
    OMLink* moveHook_ = nullptr;
    OMLink* beforeTickHooks_[2] = {};
    OMLink* afterTickHook_ = nullptr;
    OMLink* beforeDrawHook_ = nullptr;
    OMLink* afterDrawHook_ = nullptr;
    OMLink* endOfUpdateHook_ = nullptr;
    int32_t defaultTrinketFlags_ = 0;
    int32_t wholeUpdate_ = 0;
    bool skipUnchanged_ = true;
    // The last whole renewal copied to the window, and what it was made of.
    bool renewed_ = false;
    Renewal renewal_;
    int32_t movedOnly_ = 0;
    // suspend took the input; resume gives it back.
    int32_t suspendedInput_ = 0;

    inline static OMTrinketWorld* sDefaultWorld_ = nullptr;
    inline static OMTrinketWorld* sUpdating_ = nullptr;
    inline static InputRecord sInput_;
    inline static OMPoint sLastMouse_;
};
