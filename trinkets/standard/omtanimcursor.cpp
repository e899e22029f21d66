// OMTAnimCursor: a cursor trinket whose picture is an animation. The world
// draws and ticks the animation; the cursor's own trinket stays out of the
// world's list and passes its geometry and visibility on.
#include "omtcursor.h"

#include "omanimation.h"
#include "omresfile.h"
#include "omtworld.h"

namespace {

// Lets an animation stand in for a cursor's picture: a sequence is opened by number, the sign
// being dropped, or taken from a given stream, and setAnimation turns it into a hidden, playing
// animation. The cursor then forwards geometry, drawing and visibility calls to it, so the
// movement code of OMTCursor moves and shows the animation. Without an animation the forwarding
// setters do nothing, the position and bounds getters fall back to OMTCursor, and the cursor
// counts as invisible.
OMIStream* openCursorSequence(int16_t id)
{
    const int16_t positive = id < 0 ? int16_t(-id) : id;
    // The program's source hook opens the resource and unpacks it as every
    // other animation of the program is loaded.
    if (OMAnimationStreamHook hook = OMAnimation::getSourceHook())
        return hook(positive);
    return OMResFile::openResource(positive, "ASEQ", -1);
}

} // namespace

OMTAnimCursor::OMTAnimCursor(int16_t id, OMTrinketWorld* world) : OMTCursor(world)
{
    // A sequence that cannot be opened gives a null stream here, and the cursor is left without a
    // picture.
    setAnimation(openCursorSequence(id));
}

OMTAnimCursor::OMTAnimCursor(OMIStream* stream, OMTrinketWorld* world) : OMTCursor(world)
{
    setAnimation(stream);
}

OMTAnimCursor::~OMTAnimCursor()
{
    // The base destructor runs after this one, and by then virtual calls stop at OMTCursor, so
    // none of them is forwarded to the deleted animation.
    delete animation_;
    animation_ = nullptr;
}

void OMTAnimCursor::setAnimation(OMIStream* stream)
{
    // The cursor leaves the world's list even when the stream is null. In that case an earlier
    // animation stays in use.
    getWorld()->getTrinkets().remove(this);
    if (!stream)
        return;
    // The default visibility applies to other trinkets too, so it is 0 only while the animation is
    // constructed and is put back at once. This keeps the animation from showing before it is set
    // up.
    const int32_t defaultVisible = OMTrinket::getDefaultVisible();
    OMTrinket::setDefaultVisible(0);
    OMAnimation* animation = new OMAnimation(stream, 0, 0, getWorld());
    OMTrinket::setDefaultVisible(defaultVisible);
    animation->setTouchy(0);
    animation->setMovable(0);
    animation->setVisible(0);
    animation->setTopLayer(2);
    animation->setCorralled(0);
    // It starts playing while hidden, so showing the cursor later takes no more than setVisible.
    animation->play();
    // The old animation goes only when its replacement is fully set up.
    delete animation_;
    animation_ = animation;
}

void OMTAnimCursor::setAnimationConstrained(int32_t flag)
{
    if (animation_)
        animation_->setCorralled(flag);
}

int32_t OMTAnimCursor::isAnimationConstrained()
{
    return animation_ ? animation_->isCorralled() : 0;
}

void OMTAnimCursor::invalidateRect(const OMRegion& region)
{
    if (animation_)
        animation_->invalidateRect(region);
}

void OMTAnimCursor::erase()
{
    if (animation_)
        animation_->erase();
}

const OMRect& OMTAnimCursor::getBounds()
{
    // The reference comes from the animation, so it should not be kept across setAnimation, which
    // deletes the old one.
    return animation_ ? animation_->getBounds() : OMTCursor::getBounds();
}

void OMTAnimCursor::setX(int32_t x)
{
    if (animation_)
        animation_->setX(x);
}

int32_t OMTAnimCursor::getX()
{
    return animation_ ? animation_->getX() : OMTCursor::getX();
}

void OMTAnimCursor::setY(int32_t y)
{
    if (animation_)
        animation_->setY(y);
}

int32_t OMTAnimCursor::getY()
{
    return animation_ ? animation_->getY() : OMTCursor::getY();
}

void OMTAnimCursor::setPosition(int32_t x, int32_t y)
{
    if (animation_)
        animation_->setPosition(x, y);
}

void OMTAnimCursor::getPosition(int32_t& x, int32_t& y)
{
    if (animation_)
        animation_->getPosition(x, y);
    else
        OMTCursor::getPosition(x, y);
}

void OMTAnimCursor::setVisible(int32_t v)
{
    if (animation_)
        animation_->setVisible(v);
}

int32_t OMTAnimCursor::isVisible()
{
    return animation_ ? animation_->isVisible() : 0;
}

void OMTAnimCursor::offsetBy(int32_t& dx, int32_t& dy)
{
    // The offsets are passed on by reference, so a change made to them by the animation reaches
    // the caller.
    if (animation_)
        animation_->offsetBy(dx, dy);
}

void OMTAnimCursor::markDirty()
{
    if (animation_)
        animation_->markDirty();
}

void OMTAnimCursor::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (animation_)
        animation_->setBounds(left, top, right, bottom);
}

void OMTAnimCursor::setBounds(const OMRect& rect)
{
    if (animation_)
        animation_->setBounds(rect);
}
