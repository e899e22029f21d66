// RSliderBase: the position and its notification, the press, drag and
// release, and the auto-repeat of held parts.
#include "rsliderbase.h"

#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omevent.h"
#include "omistream.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"
#include "omutil.h"

// A maximum of 0 becomes 99 and a step of 0 becomes 5. This also keeps thumbCorner from dividing
// by a zero maximum.
RSliderBase::RSliderBase(int32_t maximum, int32_t step, OMTrinketWorld* world)
    : OMTrinket(world, 2), step_(step == 0 ? 5 : step), maximum_(maximum == 0 ? 99 : maximum)
{
}

RSliderBase::~RSliderBase()
{
    OMInstallLink(movedLink_, nullptr);
}

void RSliderBase::declareInterface()
{
    declareEvent("moved");
    declareProperty("position", this, &RSliderBase::scriptSetPosition, &RSliderBase::scriptGetPosition);
}

// Adding 20000 sends the usual script values down the silent path of setPosition: 30 becomes 20030
// and is set as 30 without a notice. A number below -10000 still notifies, as -19970 arrives as
// 30. The sum is made in 64 bits so that it cannot overflow before it is clamped.
void RSliderBase::scriptSetPosition(const char* text)
{
    setPosition(OMClamp32(int64_t(OMScriptNumber(text)) + 20000));
}

void RSliderBase::scriptGetPosition(OMScriptResult& out)
{
    out.format("%d", position_);
}

// One number carries both the position and the choice to notify: below 10000 it is the position
// itself, with notice; from 10000 on, 20000 is taken off and the change is silent.
void RSliderBase::setPosition(int32_t value)
{
    if (value < 10000)
        changePosition(value, true);
    else
        changePosition(value - 20000, false);
}

void RSliderBase::changePosition(int32_t value, bool notify)
{
    if (value < 0)
        value = 0;
    if (value > maximum_)
        value = maximum_;
    // Compared after clamping, so pushing on against either end causes no redraw and no notice.
    if (value == position_)
        return;
    // The position is stored and the thumb moved before anyone is told, so a listener reads the
    // new state.
    position_ = value;
    const OMPoint corner = thumbCorner(value);
    moveThumb(corner.x(), corner.y());
    markDirty();
    if (notify) {
        OMFireLink(movedLink_);
        // A script's own setting of "position" hears of it too.
        fireEventAfterCall("moved");
    }
}

int32_t RSliderBase::thickness() const
{
    return vertical_ ? track_.width() : track_.height();
}

// How far the thumb's corner can move, counting the thumb as a square of the track's thickness: 80
// for a track of 100 by 20. It is zero or negative when the track is no longer than it is thick,
// so callers test it before dividing.
int32_t RSliderBase::travel() const
{
    return vertical_ ? track_.height() - track_.width() : track_.width() - track_.height();
}

// On a track of 100 by 20 with maximum 99, position 50 gives 50 * 80 / 99, which is 40 pixels from
// the start. The product is made in 64 bits because a large maximum would overflow 32.
OMPoint RSliderBase::thumbCorner(int32_t position) const
{
    const int32_t length = travel();
    const int32_t offset = length > 0 ? int32_t(int64_t(position) * length / maximum_) : 0;
    return vertical_ ? OMPoint(track_.left(), track_.top() + offset) : OMPoint(track_.left() + offset, track_.top());
}

// The reverse of thumbCorner, less half a thickness so that the thumb's middle is meant. On that
// same track a press 50 pixels along gives (50 - 10) * 99 / 80, which is 49. The result is not
// held to the slider's range: a press 5 pixels along gives -6.
int32_t RSliderBase::positionAtMouse() const
{
    const int32_t length = travel();
    if (length <= 0)
        return position_;
    const int32_t along = vertical_ ? sPressPoint_.y() - track_.top() - track_.width() / 2
                                    : sPressPoint_.x() - track_.left() - track_.height() / 2;
    // A short track of a large maximum: a point past its end lies past
    // every position.
    return OMClamp32(int64_t(along) * maximum_ / length);
}

// The two looks are not stored, so state_ goes on naming the held part and tick can keep repeating
// it.
void RSliderBase::setState(int32_t n)
{
    if (n != kReleasedLook && n != kPressedLook)
        state_ = n;
}

void RSliderBase::moveThumb(int32_t x, int32_t y)
{
    thumb_.offset(x - thumb_.left(), y - thumb_.top());
}

// The four rectangles use the same coordinates as the bounds. Left behind, they would catch
// presses at the old place.
void RSliderBase::offset(int32_t& dx, int32_t& dy)
{
    OMTrinket::offset(dx, dy);
    thumb_.offset(dx, dy);
    track_.offset(dx, dy);
    decrease_.offset(dx, dy);
    increase_.offset(dx, dy);
}

void RSliderBase::onMouseDown()
{
    if (OMEvent::isShiftDown())
        return;
    sPressPoint_ = OMTrinketWorld::getInputRecord().point;
    sPositionAtPress_ = position_;
    // The thumb is tested first, then the ends; a press elsewhere pages towards the pointer. One
    // that maps to the present position sets no state.
    if (thumb_.contains(sPressPoint_)) {
        setState(kThumb);
    } else if (decrease_.contains(sPressPoint_)) {
        setState(kDecrease);
    } else if (increase_.contains(sPressPoint_)) {
        setState(kIncrease);
    } else {
        const int32_t p = positionAtMouse();
        if (p > position_)
            setState(kPageUp);
        else if (p < position_)
            setState(kPageDown);
    }
}

void RSliderBase::onDrag()
{
    const OMPoint& mouse = OMTrinketWorld::getInputRecord().point;
    // Measured from the press and not from the previous call, so rounding does not add up. With
    // travel 80 and maximum 99, 8 pixels from position 50 give 50 + 792 / 80, which is 59.
    if (state_ == kThumb) {
        const int32_t length = travel();
        const int32_t d = vertical_ ? mouse.y() - sPressPoint_.y() : mouse.x() - sPressPoint_.x();
        // A track without travel cannot be dragged along; a short one of a
        // large maximum moves by more than 32 bits hold.
        if (d != 0 && length > 0)
            changePosition(OMClamp32(int64_t(sPositionAtPress_) + int64_t(d) * maximum_ / length), true);
    } else if (state_ >= kDecrease && state_ <= kPageUp) {
        // tick tests this point, so repeating pauses while the pointer is off the held part and
        // goes on when it returns.
        sPressPoint_ = mouse;
    }
}

void RSliderBase::onMouseUp()
{
    setState(kIdle);
    sRepeatMark_ = 0;
}

void RSliderBase::tick()
{
    if (state_ == kIdle || state_ == kReleasedLook)
        return;
    // Zero marks a fresh press: the first tick acts at once and notes the time, and later ones
    // wait until kRepeatDelay has passed since then.
    if (sRepeatMark_ == 0)
        sRepeatMark_ = getTicks();
    else if (getTicks() - sRepeatMark_ < kRepeatDelay)
        return;
    switch (state_) {
    case kDecrease:
    case kIncrease: {
        const OMRect& part = state_ == kDecrease ? decrease_ : increase_;
        if (part.contains(sPressPoint_)) {
            const int32_t n = state_ == kDecrease ? -1 : 1;
            setState(kPressedLook);
            step(n);
        } else {
            setState(kReleasedLook);
        }
        break;
    }
    case kPageDown:
    case kPageUp: {
        const bool down = state_ == kPageDown;
        // The track beside the thumb on the paging side.
        const OMRect beyond = down ? (thumb_ | increase_) : (decrease_ | thumb_);
        if (track_.contains(sPressPoint_) && !beyond.contains(sPressPoint_)) {
            const int32_t p = positionAtMouse();
            if (down ? p >= position_ : p <= position_)
                setState(kIdle);
            page(down ? -1 : 1);
        } else {
            setState(kReleasedLook);
        }
        break;
    }
    default: break;
    }
}

OMCanvas* RSliderBase::drawTrack()
{
    OMCanvas* canvas = getCanvas();
    canvas->setFrameColor(OMColor(0, 0, 0));
    canvas->setFramed(1);
    canvas->setFilled(1);
    canvas->setFillColor(OMColor(0xC000, 0xC000, 0xC000));
    canvas->drawRect(track_);
    return canvas;
}

// Returns null without a hook or without data, so callers must test the result. Touch and drag are
// switched off to leave the mouse to the slider.
OMAnimation* RSliderBase::makePiece(int16_t id, int32_t x, int32_t y)
{
    OMAnimationStreamHook source = OMAnimation::getSourceHook();
    OMIStream* stream = source ? source(id) : nullptr;
    if (!stream)
        return nullptr;
    auto* piece = new OMAnimation(stream, x, y, getWorld());
    piece->play();
    piece->disableDrag();
    piece->setTouchy(0);
    return piece;
}

bool RSliderBase::checkSourceHook()
{
    if (OMAnimation::getSourceHook())
        return true;
    OMReporterFatal("URL has to be installed in OMAnimation");
    return false;
}
