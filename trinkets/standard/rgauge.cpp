// RGauge: the layout inside its frame and the script class "RGauge".
#include "rgauge.h"

#include "omanimation.h"
#include "omcomponent.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"

namespace {

OMComponentRegistration gaugeClass("RGauge", &RGauge::create);

} // namespace

// The bounds come from the frame piece, or are 100 by 20 without one, and the other parts follow
// from their height h. Each end is 2h wide and the track takes what lies between: for 100 by 20 at
// x 0, decrease spans 0 to 40, the track 40 to 60 and increase 60 to 100.
RGauge::RGauge(const OMPoint& point, int32_t frame, int32_t maximum, int32_t step, OMTrinketWorld* world)
    : RSliderBase(maximum, step, world), frame_(frame)
{
    const int32_t x = point.x(), y = point.y();
    const bool pieces = checkSourceHook();
    if (frame != 0 && pieces)
        framePiece_ = makePiece(int16_t(frame), x, y);
    setBounds(framePiece_ ? framePiece_->getBounds() : OMRect(x, y, x + 100, y + 20));
    const int32_t h = getBounds().height();
    const int32_t right = getBounds().right();
    decrease_ = OMRect(x, y, x + 2 * h, y + h);
    increase_ = OMRect(right - 2 * h, y, right, y + h);
    if (pieces)
        thumbPiece_ = makePiece(kThumbPiece, x + 2 * h, 0);
    // Half the height the thumb leaves free, which centres the track: with h 20 and a thumb 12
    // high, k is 4 and the track runs from y + 4 to y + 16.
    const int32_t k = (h - (thumbPiece_ ? thumbPiece_->getBounds().height() : 0)) / 2;
    track_ = OMRect(x + 2 * h, y + k, right - 2 * h, y + h - k);
    if (thumbPiece_) {
        thumbPiece_->setPosition(track_.left(), track_.top());
        thumb_ = thumbPiece_->getBounds();
    } else {
        thumb_ = OMRect(track_.left(), track_.top(), track_.left(), track_.top());
    }
}

OMScriptableObject* RGauge::create()
{
    int32_t v[5];
    // The place held within the script coordinate limit.
    for (int32_t i = 0; i < 5; ++i)
        v[i] = i < 2 ? OMScriptCoordinate(OMScriptArgs::next()) : OMScriptNumber(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new RGauge(OMPoint(v[0], v[1]), v[2], v[3], v[4]);
}

// Writes the values in the order create takes them. A maximum or step given as 0 comes out as 99
// or 5.
void RGauge::stateString(OMScriptResult& out)
{
    out.format("%d %d %d %d %d", getX(), getY(), frame_, maximum_, step_);
}

void RGauge::offset(int32_t& dx, int32_t& dy)
{
    // The shift goes by reference, so the pieces follow whatever the base call leaves in it.
    RSliderBase::offset(dx, dy);
    for (OMAnimation* piece : {framePiece_, thumbPiece_})
        if (piece) {
            int32_t px = dx, py = dy;
            piece->offset(px, py);
        }
}

// Keeps the animation and the thumb_ rectangle at one corner, as presses are tested against the
// rectangle.
void RGauge::moveThumb(int32_t x, int32_t y)
{
    if (thumbPiece_)
        thumbPiece_->setPosition(x, y);
    RSliderBase::moveThumb(x, y);
}
