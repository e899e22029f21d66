#pragma once
// RSliderBase: what the scrollbar-like trinkets share. A position from 0 to
// a maximum, shown by a thumb moving along a track between a decrease and
// an increase part; the thumb is dragged, the parts step by 1 and the track
// beside the thumb pages by the step, repeating while held. Each change
// made by the user fires "moved" and the moved link.
#include <cstdint>

#include "omlink.h"
#include "omrect.h"
#include "omtrinket.h"

class OMAnimation;
class OMCanvas;

class RSliderBase : public OMTrinket {
public:
    // Press states; 1 and 2 are never stored, they ask for the held part to
    // look released or pressed.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kReleasedLook = 1;
    static constexpr int32_t kPressedLook = 2;
    static constexpr int32_t kThumb = 3;
    static constexpr int32_t kDecrease = 4;
    static constexpr int32_t kIncrease = 5;
    static constexpr int32_t kPageDown = 6;
    static constexpr int32_t kPageUp = 7;

    // Ticks of a sixtieth of a second before a held part repeats.
    static constexpr uint32_t kRepeatDelay = 20;

    // A maximum or step of 0 becomes 99 or 5. Null world: the default one.
    RSliderBase(int32_t maximum, int32_t step, OMTrinketWorld* world);
    ~RSliderBase() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;
    void showDragCursor() override { showDefaultCursor(); }
    void showFlyCursor() override { showDefaultCursor(); }
    void updateZOrder() override {}
    void onMouseDown() override;
    void onMouseUp() override;
    void onDrag() override;
    void onDblClick() override { onMouseDown(); }
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void offset(int32_t& dx, int32_t& dy) override;
    void tick() override;
    virtual void setState(int32_t n);
    virtual void moveThumb(int32_t x, int32_t y);

    // Program code's form: a value below 10000 is notified, a larger one
    // has 20000 taken off and is quiet. Either is clamped to 0..maximum.
    using OMTrinket::setPosition;
    void setPosition(int32_t value);
    // The clamped value, with the notification given apart.
    void changePosition(int32_t value, bool notify);
    using OMTrinket::getPosition;
    int32_t getPosition() const { return position_; }
    void step(int32_t n) { changePosition(OMClamp32(int64_t(position_) + n), true); }
    void page(int32_t n) { changePosition(OMClamp32(int64_t(position_) + int64_t(n) * step_), true); }
    void setMovedLink(const OMLink* link) { OMInstallLink(movedLink_, link); }

    int32_t travel() const;
    int32_t thickness() const;
    // The value under the press point; the position itself when the track
    // has no travel.
    int32_t positionAtMouse() const;

    int32_t getMaximum() const { return maximum_; }
    int32_t getStep() const { return step_; }
    int32_t isVertical() const { return vertical_; }
    int32_t getState() const { return state_; }
    const OMRect& getThumbRect() const { return thumb_; }
    const OMRect& getTrackRect() const { return track_; }
    const OMRect& getDecreaseRect() const { return decrease_; }
    const OMRect& getIncreaseRect() const { return increase_; }

    // The auto-repeat mark, shared by every slider (0 while none is held).
    static uint32_t getRepeatMark() { return sRepeatMark_; }

protected:
    // The track in light grey with a black frame, leaving those settings on
    // the world's canvas; returns the canvas.
    OMCanvas* drawTrack();
    // The thumb's top-left corner for a position.
    OMPoint thumbCorner(int32_t position) const;
    // An animation of the ASEQ block of that id at (x, y) in this slider's
    // world, started, not draggable and not touchy; null when the source
    // hook gives no block.
    OMAnimation* makePiece(int16_t id, int32_t x, int32_t y);
    // Before any piece is made: the source hook must be installed (the
    // reporter's build stops without it). False when it is not.
    static bool checkSourceHook();

    int32_t vertical_ = 0;
    OMRect thumb_;
    OMRect track_;
    OMRect decrease_;
    OMRect increase_;
    int32_t step_;
    int32_t maximum_;
    int32_t position_ = 0;
    int32_t state_ = kIdle;
    OMLink* movedLink_ = nullptr;

private:
    void scriptSetPosition(const char* text);
    void scriptGetPosition(OMScriptResult& out);

    inline static OMPoint sPressPoint_;
    inline static int32_t sPositionAtPress_ = 0;
    inline static uint32_t sRepeatMark_ = 0;
};
