// RSlider: the layout around its track, its grey drawing and the script
// class "RSlider".
#include "rslider.h"

#include "omcanvs.h"
#include "omcolor.h"
#include "omcomponent.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"

namespace {

OMComponentRegistration sliderClass("RSlider", &RSlider::create);

} // namespace

// The end squares lie outside the track, so the bounds are larger than the rectangle passed in. A
// track of 10 10 110 30 has thickness 20, its decrease square is -10 10 10 30, its increase square
// 110 10 130 30, and the bounds are -10 10 130 30.
RSlider::RSlider(const OMRect& track, int32_t maximum, int32_t step, OMTrinketWorld* world)
    : RSliderBase(maximum, step, world)
{
    const int32_t l = track.left(), t = track.top(), r = track.right(), b = track.bottom();
    track_ = track;
    // Must be set, like track_, before thickness() is called, which reads both. A square track
    // counts as horizontal.
    vertical_ = track.width() < track.height() ? 1 : 0;
    const int32_t s = thickness();
    if (vertical_) {
        decrease_ = OMRect(l, t - s, l + s, t);
        increase_ = OMRect(l, b, l + s, b + s);
    } else {
        decrease_ = OMRect(l - s, t, l, t + s);
        increase_ = OMRect(r, t, r + s, t + s);
    }
    thumb_ = OMRect(l, t, l + s, t + s);
    setBounds(decrease_ | track_ | increase_);
}

OMScriptableObject* RSlider::create()
{
    int32_t v[6];
    // The track held within the script coordinate limit.
    for (int32_t i = 0; i < 6; ++i)
        v[i] = i < 4 ? OMScriptCoordinate(OMScriptArgs::next()) : OMScriptNumber(OMScriptArgs::next());
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new RSlider(OMRect(v[0], v[1], v[2], v[3]), v[4], v[5]);
}

void RSlider::stateString(OMScriptResult& out)
{
    out.format("%d %d %d %d %d %d", track_.left(), track_.top(), track_.right(), track_.bottom(), maximum_ + 1,
               step_);
}

void RSlider::draw()
{
    // drawTrack leaves the canvas framed in black and filled, so only the fill colour has to
    // change for the ends and the thumb.
    OMCanvas* canvas = drawTrack();
    canvas->setFillColor(OMColor(0x8000, 0x8000, 0x8000));
    canvas->drawRect(decrease_);
    canvas->drawRect(increase_);
    canvas->drawRect(thumb_);
}
