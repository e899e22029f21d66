#pragma once
// OMTrinket: the base of every visual component on the stage. It holds the
// bounds and stacking value, the switches that decide whether it is drawn,
// hit and dragged, its half of the world's damage-region redraw, the links
// fired on mouse, key and fly-over events, its cursors and the base script
// interface. Subclasses provide draw and clone, and usually tick.
#include <cstdint>

#include "omlink.h"
#include "omrect.h"
#include "omregion.h"
#include "omscrptb.h"

class OMCanvas;
class OMCursor;
class OMTrinketWorld;

class OMTrinket : public OMScriptableObject {
public:
    // Flag bits (setFlags ORs them in, clearFlags clears them).
    static constexpr int32_t kDisabled = 0x001;        // never hit; a captured one loses its press
    static constexpr int32_t kNoMouseUp = 0x002;
    static constexpr int32_t kNoDrag = 0x004;          // no drag delivered, not moved
    static constexpr int32_t kNoDoubleClick = 0x008;
    static constexpr int32_t kNoKeys = 0x020;
    static constexpr int32_t kNoFlyOn = 0x080;
    static constexpr int32_t kNoFlyOff = 0x100;
    static constexpr int32_t kNoTick = 0x200;
    static constexpr int32_t kAllFlags = 0x3AF;

    // Press states.
    static constexpr int32_t kHeld = 0;
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kCaptured = 2;
    static constexpr int32_t kCapturedTracking = 3;

    // Draw states.
    static constexpr int32_t kClean = 0;
    static constexpr int32_t kPartlyDamaged = 1;
    static constexpr int32_t kDirty = 2;

    // z values: the highest ordinary one and the three top layers above it.
    static constexpr int32_t kMaxZ = 32764;
    static constexpr int32_t kTopLayerZ = 32765;

    // Redraw mode 0: any damage redraws the whole trinket; 1: clipped to the
    // bounding box of the damage; 2: clipped to the damaged region. Joins
    // the world (null: the default world, which must then exist) by z and is
    // drawn at its next update.
    OMTrinket(OMTrinketWorld* world, int32_t redrawMode);
    // For clones: every field copied, links cloned; joins the same world in
    // front of its equals. The interface is copied separately.
    OMTrinket(const OMTrinket& other);
    OMTrinket& operator=(const OMTrinket&) = delete;

    // Virtual operations, in slot order (the first four are the scriptable
    // object's).
    ~OMTrinket() override;
    OMScriptableObject* clone() override = 0;
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    // The world keeps the largest of these at each tick.
    virtual int32_t getFrameRate() { return 1; }
    // The character of the keyboard accelerator; 0 for none.
    virtual int32_t getAccelerator() { return 0; }
    // Damage: the region (or the whole trinket) is redrawn and the
    // background restored there.
    virtual void invalidateRect(const OMRegion& region);
    virtual void erase();
    virtual void showDragCursor();
    virtual void showFlyCursor();
    // Selectors 0 x, 1 y, 2 x and y, 3 z, 4 visible, 5 movable, 6 free,
    // 7 touchy; others do nothing. Moves here are not constrained.
    virtual void setAttribute(int32_t selector, int32_t a, int32_t b = 0);
    // The bounds as a region, in the next of two class-wide regions: valid
    // until the second-next call.
    virtual const OMRegion& hitRegion();
    virtual bool hitTest(const OMPoint& point);
    virtual bool overlaps(OMTrinket* other);
    virtual bool intersects(OMTrinket* other) { return overlaps(other); }
    virtual bool overlapsRegion(const OMRegion& region);
    virtual bool intersectsRect(const OMRect& rect);
    virtual const OMRect& getBounds() { return bounds_; }
    // Re-sorts the trinket into the world's list (in front of its equals).
    virtual void updateZOrder();
    virtual void setX(int32_t x) { setAttribute(0, x); }
    virtual int32_t getX() { return bounds_.left(); }
    virtual void setY(int32_t y) { setAttribute(1, y); }
    virtual int32_t getY() { return bounds_.top(); }
    virtual void setPosition(int32_t x, int32_t y) { setAttribute(2, x, y); }
    virtual void getPosition(int32_t& x, int32_t& y) { x = bounds_.left(); y = bounds_.top(); }
    virtual void setZ(int32_t z) { setAttribute(3, z); }
    virtual int32_t getZ() { return z_; }
    virtual void toFront();
    virtual void toBack();
    virtual void setVisible(int32_t v) { setAttribute(4, v); }
    virtual int32_t isVisible() { return visible_; }
    virtual void setMovable(int32_t v) { setAttribute(5, v); }
    virtual int32_t isMovable() { return movable_; }
    virtual void setFree(int32_t v) { setAttribute(6, v); }
    virtual int32_t isFree() { return free_; }
    virtual void setTouchy(int32_t v) { setAttribute(7, v); }
    virtual int32_t isTouchy() { return touchy_; }
    virtual void show() { setAttribute(4, 1); }
    virtual void hide() { setAttribute(4, 0); }
    virtual void enableDrag() { setAttribute(5, 1); }
    virtual void disableDrag() { setAttribute(5, 0); }
    virtual void stamp() { setAttribute(6, 1); }
    virtual void unstamp() { setAttribute(6, 0); }
    virtual void onFlyOn() { OMFireLink(flyOnLink_); }
    virtual void onFlyOff() { OMFireLink(flyOffLink_); }
    virtual void onKey() { OMFireLink(keyLink_); }
    virtual void onMouseDown() { OMFireLink(mouseDownLink_); }
    virtual void onMouseUp() { OMFireLink(mouseUpLink_); }
    virtual void onDrag() { OMFireLink(dragLink_); }
    virtual void onDblClick() { OMFireLink(doubleClickLink_); }
    virtual void snapToGrid();
    // A move limited by the clip rectangle (constrainDelta); the deltas
    // come back as applied.
    virtual void offsetBy(int32_t& dx, int32_t& dy);
    // The base class's offsetBy, whatever a subclass put in its place.
    virtual void offset(int32_t& dx, int32_t& dy) { OMTrinket::offsetBy(dx, dy); }
    virtual void markDirty();
    virtual void invalidateRegion(const OMRegion& region);
    virtual void addInvalidRegion(const OMRegion& region);
    // The world's fly-over test at the mouse, not forced.
    virtual void recheckMouse();
    // Sets the bounds without erasing or redrawing anything.
    virtual void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void setBounds(const OMRect& rect);
    virtual void setRedrawRegion(const OMRegion& region);
    virtual void addRedrawRegion(const OMRegion& region);
    virtual void setDrawState(int32_t state);
    // Nothing waits to be drawn in either buffer.
    bool isClean() const { return drawState_[0] == kClean && drawState_[1] == kClean; }
    virtual void tick() {}
    // Paints the trinket into the world's off-screen canvas (getCanvas).
    virtual void draw() = 0;
    // The world's redraw of this trinket, back to front.
    virtual void render();
    // Keeps moves inside the clip rectangle, holding an axis at its limit
    // until the pointer comes back.
    virtual void constrainDelta(int32_t& dx, int32_t& dy);
    virtual void showDefaultCursor();

    // Class-wide state.
    static void setDefaultVisible(int32_t visible) { sDefaultVisible_ = visible; }
    static int32_t getDefaultVisible() { return sDefaultVisible_; }
    static void setDefaultFlyCursor(OMCursor* cursor) { sDefaultFlyCursor_ = cursor; }
    static OMCursor* getDefaultFlyCursor() { return sDefaultFlyCursor_; }
    static void setDefaultDragCursor(OMCursor* cursor) { sDefaultDragCursor_ = cursor; }
    static OMCursor* getDefaultDragCursor() { return sDefaultDragCursor_; }
    // The background cursor, shown where no trinket is under the mouse;
    // applied to the default world's window at once when asked.
    static void setDefaultCursor(OMCursor* cursor, bool applyNow);
    static OMCursor* getDefaultCursor() { return sDefaultCursor_; }
    static OMTrinket* getKeyFocus() { return sKeyFocus_; }
    // The trinket under the mouse.
    static OMTrinket* getFlyOverTrinket() { return sFlyOver_; }
    static void setFlyOverTrinket(OMTrinket* trinket) { sFlyOver_ = trinket; }
    // The trinket whose flyOn or flyOff is being delivered, else null.
    static OMTrinket* getFlyGuard() { return sFlyGuard_; }
    static void setFlyGuard(OMTrinket* trinket) { sFlyGuard_ = trinket; sFlyGuardDeleted_ = false; }
    // The guarded trinket was deleted during its own delivery.
    static bool isFlyGuardDeleted() { return sFlyGuardDeleted_; }
    // The corral switch: while it is 0, no trinket's moves are kept inside
    // its clip rectangle.
    static void setCorralNormalization(int32_t on) { sCorralNormalization_ = on; }
    static int32_t getCorralNormalization() { return sCorralNormalization_; }

    void takeKeyFocus();
    void loseKeyFocus();
    bool hasKeyFocus() const { return sKeyFocus_ == this; }
    // On: the world's pressed trinket, press state 3 with fly-over tracking
    // else 2; off: no longer pressed, press state 1.
    void captureMouse(bool on, bool trackFlyOver);
    // Layers 0 to 2: z 32765 to 32767, above every ordinary z.
    void setTopLayer(int32_t layer);
    void setFlags(int32_t bits) { flags_ |= bits; }
    void clearFlags(int32_t bits) { flags_ &= ~bits; }
    int32_t getFlags() const { return flags_; }
    // The refusal bits (of kAllFlags) a modal menu or dialog put aside on
    // entry, given back when it closes; -1 while none are put aside.
    void setModalFlags(int32_t bits) { modalFlags_ = bits; }
    int32_t getModalFlags() const { return modalFlags_; }
    void setKind(int32_t kind) { kind_ = kind; }
    int32_t getKind() const { return kind_; }
    void setTag(int32_t tag) { tag_ = tag; }
    int32_t getTag() const { return tag_; }
    void setGrid(int32_t stepX, int32_t stepY, int32_t originX, int32_t originY);
    void getGrid(int32_t& stepX, int32_t& stepY, int32_t& originX, int32_t& originY) const
    {
        stepX = gridStepX_;
        stepY = gridStepY_;
        originX = gridOriginX_;
        originY = gridOriginY_;
    }
    void setSnapArea(const OMRect& area) { snapArea_ = area; }
    const OMRect& getSnapArea() const { return snapArea_; }
    void setClipRect(const OMRect& rect) { clipRect_ = rect; }
    const OMRect& getClipRect() const { return clipRect_; }
    // The keep-inside (corralled) flag.
    void setCorralled(int32_t on) { keepInside_ = on; }
    int32_t isCorralled() const { return keepInside_; }
    int32_t getPressState() const { return pressState_; }
    void setPressState(int32_t state) { pressState_ = state; }
    void clearHold() { heldX_ = heldY_ = 0; }
    bool isHeldX() const { return heldX_ != 0; }
    bool isHeldY() const { return heldY_ != 0; }
    int32_t getRedrawMode() const { return redrawMode_; }

    // Shows the new cursor at once when the mouse is over the trinket.
    void setCursor(OMCursor* cursor);
    OMCursor* getCursor() const { return flyCursor_; }
    void setDragCursor(OMCursor* cursor) { dragCursor_ = cursor; }
    OMCursor* getDragCursor() const { return dragCursor_; }

    void setMouseDownLink(const OMLink* link) { OMInstallLink(mouseDownLink_, link); }
    void setMouseUpLink(const OMLink* link) { OMInstallLink(mouseUpLink_, link); }
    void setDragLink(const OMLink* link) { OMInstallLink(dragLink_, link); }
    void setDoubleClickLink(const OMLink* link) { OMInstallLink(doubleClickLink_, link); }
    void setKeyLink(const OMLink* link) { OMInstallLink(keyLink_, link); }
    void setFocusLostLink(const OMLink* link) { OMInstallLink(focusLostLink_, link); }
    void setFlyOnLink(const OMLink* link) { OMInstallLink(flyOnLink_, link); }
    void setFlyOffLink(const OMLink* link) { OMInstallLink(flyOffLink_, link); }
    OMLink* getMouseDownLink() const { return mouseDownLink_; }
    OMLink* getMouseUpLink() const { return mouseUpLink_; }
    OMLink* getDragLink() const { return dragLink_; }
    OMLink* getDoubleClickLink() const { return doubleClickLink_; }
    OMLink* getKeyLink() const { return keyLink_; }
    OMLink* getFocusLostLink() const { return focusLostLink_; }
    OMLink* getFlyOnLink() const { return flyOnLink_; }
    OMLink* getFlyOffLink() const { return flyOffLink_; }

    OMTrinketWorld* getWorld() const { return world_; }
    // The position in the world's list from the back, -1 when not in it.
    int32_t indexOf() const;
    // The world's off-screen canvas.
    OMCanvas* getCanvas() const;
    // The world clock in milliseconds.
    uint32_t worldTime() const;
    // The entries of the world's current buffer.
    int32_t drawState() const;
    const OMRegion& redrawRegion() const;

    // The world's list order: whether a's z is at most b's.
    static int compareZ(OMTrinket* a, OMTrinket* b);

protected:
    int32_t currentBuffer() const;
    bool doubleBuffered() const;

private:
    // The base script interface's binders.
    void scriptPlace();
    void scriptOffset();
    void scriptSetX(const char* text);
    void scriptSetY(const char* text);
    void scriptSetVisible(const char* text);
    void scriptSetMovable(const char* text);
    void scriptSetZ(const char* text);
    void scriptSetTouchy(const char* text);
    void scriptSetTag(const char* text);
    void scriptGetX(OMScriptResult& out);
    void scriptGetY(OMScriptResult& out);
    void scriptGetVisible(OMScriptResult& out);
    void scriptGetMovable(OMScriptResult& out);
    void scriptGetZ(OMScriptResult& out);
    void scriptGetTouchy(OMScriptResult& out);
    void scriptGetTag(OMScriptResult& out);
    void scriptGetWidth(OMScriptResult& out);
    void scriptGetHeight(OMScriptResult& out);

    // One axis of constrainDelta.
    void constrainAxis(int32_t position, int32_t low, int32_t high, int32_t& delta, int32_t& held,
                       int32_t& heldPosition);

    int32_t redrawMode_;
    int32_t drawState_[2] = {kClean, kClean};
    OMRegion ownRedrawRegion_[2];
    OMTrinketWorld* world_;
    int32_t pressState_ = kIdle;
    int32_t flags_ = 0;
    int32_t keepInside_ = 1;
    OMRect snapArea_;
    OMRect bounds_;
    int32_t z_ = 0;
    int32_t kind_ = 0;
    int32_t tag_ = 0;
    OMRect clipRect_;
    int32_t touchy_ = 1;
    int32_t gridStepX_ = 0;
    int32_t gridStepY_ = 0;
    int32_t gridOriginX_ = 0;
    int32_t gridOriginY_ = 0;
    int32_t heldPositionX_ = 0;
    int32_t heldPositionY_ = 0;
    int32_t heldX_ = 0;
    int32_t heldY_ = 0;
    int32_t visible_ = 1;
    int32_t movable_ = 1;
    int32_t free_ = 0;
    OMLink* mouseDownLink_ = nullptr;
    OMLink* mouseUpLink_ = nullptr;
    OMLink* dragLink_ = nullptr;
    OMLink* doubleClickLink_ = nullptr;
    OMLink* keyLink_ = nullptr;
    OMLink* focusLostLink_ = nullptr;
    OMLink* flyOnLink_ = nullptr;
    OMLink* flyOffLink_ = nullptr;
    OMCursor* flyCursor_ = nullptr;
    OMCursor* dragCursor_ = nullptr;
    // Not copied: a clone made while a menu is open keeps its own bits.
    int32_t modalFlags_ = -1;

    inline static int32_t sDefaultVisible_ = 1;
    inline static OMCursor* sDefaultFlyCursor_ = nullptr;
    inline static OMCursor* sDefaultDragCursor_ = nullptr;
    inline static OMCursor* sDefaultCursor_ = nullptr;
    inline static OMTrinket* sKeyFocus_ = nullptr;
    inline static OMTrinket* sFlyOver_ = nullptr;
    inline static OMTrinket* sFlyGuard_ = nullptr;
    inline static bool sFlyGuardDeleted_ = false;
    inline static int32_t sCorralNormalization_ = 1;
    inline static int32_t sNextHitRegion_ = 0;
};
