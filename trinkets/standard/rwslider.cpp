// RWSlider: the pieces' layout, their looks while held and the script class
// "RWSlider".
#include "rwslider.h"

#include "omanimation.h"
#include "omcomponent.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"

namespace {

OMComponentRegistration sliderClass("RWSlider", &RWSlider::create);

// The piece's bounds; without the piece an empty rectangle at its place.
OMRect pieceRect(OMAnimation* piece, int32_t x, int32_t y)
{
    return piece ? piece->getBounds() : OMRect(x, y, x, y);
}

} // namespace

// Works out where both arrows and the track go before any piece is made, because the bounds set at
// the end join the three rectangles whether or not pieces exist.
RWSlider::RWSlider(const OMPoint& point, int32_t length, int32_t vertical, int32_t maximum, int32_t step,
                   OMTrinketWorld* world)
    : RSliderBase(maximum, step, world)
{
    const int32_t x = point.x(), y = point.y();
    vertical_ = vertical;
    const bool pieces = checkSourceHook();
    OMPoint decreaseAt, increaseAt;
    if (vertical) {
        // With y = 100 and length = 80 the arrows go to y = 86 and y = 184, and the track runs
        // from 101 to 169.
        decreaseAt = OMPoint(x, y - 14);
        increaseAt = OMPoint(x, y + length + 4);
        track_ = OMRect(x, y + 1, x, y + length - 11);
    } else {
        // With x = 50 and length = 100 the arrows go to x = 33 and x = 150, and the track fills
        // the span between.
        decreaseAt = OMPoint(x - 17, y);
        increaseAt = OMPoint(x + length, y);
        track_ = OMRect(x, y, x + length, y + 17);
    }
    if (pieces) {
        decreasePiece_ = makePiece(vertical ? kUpArrow : kLeftArrow, decreaseAt.x(), decreaseAt.y());
        increasePiece_ = makePiece(vertical ? kDownArrow : kRightArrow, increaseAt.x(), increaseAt.y());
        thumbPiece_ = makePiece(kThumbPiece, x, y + 2);
    }
    thumb_ = pieceRect(thumbPiece_, x, y + 2);
    decrease_ = pieceRect(decreasePiece_, decreaseAt.x(), decreaseAt.y());
    increase_ = pieceRect(increasePiece_, increaseAt.x(), increaseAt.y());
    setBounds(decrease_ | track_ | increase_);
}

OMScriptableObject* RWSlider::create()
{
    // Arguments are read in a loop because C++ leaves the evaluation order of call arguments open,
    // and each next() must match its script position.
    int32_t v[6];
    // The place and length held within the script coordinate limit.
    for (int32_t i = 0; i < 6; ++i)
        v[i] = i < 3 ? OMScriptCoordinate(OMScriptArgs::next()) : OMScriptNumber(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new RWSlider(OMPoint(v[0], v[1]), v[2], v[3], v[4], v[5]);
}

void RWSlider::stateString(OMScriptResult& out)
{
    out.format("%d %d %d %d %d %d", track_.left(), track_.top(), vertical_ ? track_.height() : track_.width(),
               vertical_, maximum_, step_);
}

void RWSlider::offset(int32_t& dx, int32_t& dy)
{
    RSliderBase::offset(dx, dy);
    for (OMAnimation* piece : {thumbPiece_, decreasePiece_, increasePiece_})
        if (piece) {
            // Each piece gets its own copy, so a change it makes through the references reaches
            // neither the next piece nor the caller.
            int32_t px = dx, py = dy;
            piece->offset(px, py);
        }
}

void RWSlider::draw()
{
    drawTrack();
}

// Null means either a state without a part or a part whose piece was not made, so callers must
// test the result.
OMAnimation* RWSlider::pieceOf(int32_t state) const
{
    switch (state) {
    case kThumb: return thumbPiece_;
    case kDecrease: return decreasePiece_;
    case kIncrease: return increasePiece_;
    default: return nullptr;
    }
}

void RWSlider::setState(int32_t n)
{
    // This look stands for the current state, so the next check returns without changing anything.
    if (n == kPressedLook)
        n = state_;
    if (n == state_)
        return;
    if (n == kIdle || n == kReleasedLook) {
        // state_ still names the part being let go, so this lookup has to come before the base
        // class receives the new state.
        if (OMAnimation* piece = pieceOf(state_))
            piece->showVisibleFrame(1, false);
    } else if (OMAnimation* piece = pieceOf(n)) {
        piece->showVisibleFrame(2, false);
    }
    RSliderBase::setState(n);
}

void RWSlider::moveThumb(int32_t x, int32_t y)
{
    if (thumbPiece_)
        thumbPiece_->setPosition(x, y);
    // Runs even without a thumb piece, so the base class gets every move.
    RSliderBase::moveThumb(x, y);
}
