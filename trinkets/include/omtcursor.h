#pragma once
// Trinket cursors: a mouse cursor drawn on the stage as a trinket that
// follows the mouse. It is an OMCursor too, so it is installed like any
// cursor (a window's cursor, a trinket's fly-over or drag cursor). While
// the pointer is inside the trinket's clip rectangle the picture shows and
// the system cursor is hidden; outside it the system arrow shows instead.
//
// OMTCursor is the abstract cursor trinket; OMTAnimCursor shows an
// OMAnimation, which the world draws and ticks in its place.
//
// The cursor's OMCursor operations: apply (window canvas) when it becomes
// current, deselected when another cursor does, activate and deactivate
// with the program or its window, hide and show with the global hide.
#include <cstdint>

#include "omcursor.h"
#include "omlink.h"
#include "omrect.h"
#include "omtrinket.h"

class OMAnimation;
class OMIStream;

class OMTCursor : public OMTrinket, public OMCursor {
public:
    // Redraw mode 2, not touchy, not movable, in the highest top layer,
    // free to hang over its clip rectangle, hidden; the OMCursor part is
    // the arrow.
    explicit OMTCursor(OMTrinketWorld* world);
    // Clears the world's window cursor first when this one is current.
    ~OMTCursor() override;

    // The trinket's visibility; OMCursor::setVisible is the system cursor's.
    using OMTrinket::setVisible;

    // Follows the mouse: the hot pixel lands on the point. Crossing the
    // clip rectangle's edge (or force) shows the picture or the arrow.
    virtual void moveTo(const OMPoint& point, bool force);
    // The world's cursor-move link: the argument is the world's input
    // record.
    virtual void onMouseMove(OMLinkArgument event);

    // OMCursor operations. Note: hide and show are also the trinket's own
    // operations of the same form; on a cursor trinket they are the global
    // hide and show.
    void apply(OMWndCanvas* canvas) override;
    void deselected() override;
    void activate() override;
    void deactivate() override;
    void hide() override;
    void show() override;

    // The hot pixel's offset from the picture's top-left corner; moving it
    // keeps the hot pixel where the corner was.
    void setHotSpot(const OMPoint& point);
    const OMPoint& getHotSpot() const { return hotSpot_; }
    // This is the current cursor.
    bool imCurrent() const;

protected:
    // Picture shown and arrow hidden (inside), or the other way round; both
    // hidden under the global hide.
    void showInside(bool inside);
    OMPoint hotPosition();
    // Whether there is a picture to show; without one the arrow stays.
    virtual bool hasPicture() { return true; }

private:
    void moveToMouse();

    OMPoint hotSpot_;
};

class OMTAnimCursor : public OMTCursor {
public:
    // ASEQ resource id (a negative one counts as positive), through the
    // animations' source hook when the program installed one, else straight
    // from the open resource files.
    OMTAnimCursor(int16_t id, OMTrinketWorld* world);
    // Takes the stream; null gives a cursor without animation, which shows
    // the arrow and passes nothing on.
    OMTAnimCursor(OMIStream* stream, OMTrinketWorld* world);
    ~OMTAnimCursor() override;

    // A cursor is not copied.
    OMScriptableObject* clone() override { return nullptr; }

    // Passed on to the animation.
    void invalidateRect(const OMRegion& region) override;
    void erase() override;
    const OMRect& getBounds() override;
    void setX(int32_t x) override;
    int32_t getX() override;
    void setY(int32_t y) override;
    int32_t getY() override;
    void setPosition(int32_t x, int32_t y) override;
    void getPosition(int32_t& x, int32_t& y) override;
    void setVisible(int32_t v) override;
    int32_t isVisible() override;
    void offsetBy(int32_t& dx, int32_t& dy) override;
    void markDirty() override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void setBounds(const OMRect& rect) override;
    // The animation ticks and draws itself.
    void tick() override {}
    void draw() override {}

    // The cursor's trinket leaves the world's list; the animation (built
    // hidden) joins it, untouchable, unmovable, in the highest top layer,
    // free to hang over its clip, playing.
    void setAnimation(OMIStream* stream);
    OMAnimation* getAnimation() const { return animation_; }
    void setAnimationConstrained(int32_t flag);
    int32_t isAnimationConstrained();

protected:
    bool hasPicture() override { return animation_ != nullptr; }

private:
    OMAnimation* animation_ = nullptr;
};
