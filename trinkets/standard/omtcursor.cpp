// OMTCursor: the cursor trinket's following of the mouse and its OMCursor
// operations.
#include "omtcursor.h"

#include "omcanvs.h"
#include "omprofile.h"
#include "omtworld.h"
#include "omwindow.h"

// Makes a trinket follow the mouse as the current cursor. apply installs a link on the world's
// move hook, each mouse move then reaches moveTo, and deselected takes the link out again. moveTo
// shifts the trinket so that its hot spot lies on the mouse point, and showInside switches between
// the trinket's picture inside the clip rectangle and the plain arrow outside it. The trinket
// starts hidden and untouchable.
OMTCursor::OMTCursor(OMTrinketWorld* world) : OMTrinket(world, 2), OMCursor()
{
    setTouchy(0);
    setMovable(0);
    setTopLayer(2);
    setCorralled(0);
    OMTrinket::setVisible(0);
}

OMTCursor::~OMTCursor()
{
    if (!imCurrent())
        return;
    getWorld()->getCanvas()->setCursor(nullptr);
    // Another window is active: the canvas let the cursor stay current, and
    // the world's cursor-move link would outlive it.
    if (imCurrent())
        OMCursor::setCurrent(nullptr);
}

bool OMTCursor::imCurrent() const
{
    return OMCursor::getCurrent() == static_cast<const OMCursor*>(this);
}

OMPoint OMTCursor::hotPosition()
{
    return OMPoint(getX() + hotSpot_.x(), getY() + hotSpot_.y());
}

void OMTCursor::setHotSpot(const OMPoint& point)
{
    // The trinket moves back by the new spot. With an old spot of 0 and x at 100, a spot of 5
    // moves x to 95, and the hot position is still 100.
    hotSpot_ = point;
    int32_t dx = -point.x();
    int32_t dy = -point.y();
    offsetBy(dx, dy);
}

void OMTCursor::showInside(bool inside)
{
    const bool hidden = OMCursor::isHidden();
    // Picture and arrow are never on together: the picture needs the mouse inside, and the arrow
    // takes over whenever there is no picture. A hidden cursor shows neither.
    const bool picture = inside && !hidden && hasPicture();
    setVisible(picture ? 1 : 0);
    OMCursor::setVisible(!picture && !hidden);
}

void OMTCursor::moveTo(const OMPoint& point, bool force)
{
    const OMRect& clip = getClipRect();
    const bool inside = clip.contains(point);
    const OMPoint hot = hotPosition();
    // Visibility is worked out again only when the hot spot crosses the clip edge, or on force.
    // The old hot position serves both this test and the distance: from 100 to 130 the trinket
    // moves by 30.
    if (force || inside != clip.contains(hot))
        showInside(inside);
    int32_t dx = point.x() - hot.x();
    int32_t dy = point.y() - hot.y();
    offsetBy(dx, dy);
}

void OMTCursor::onMouseMove(OMLinkArgument event)
{
    const auto* record = reinterpret_cast<const OMTrinketWorld::InputRecord*>(event);
    // The link argument carries a pointer to the input record, and zero means there is nothing to
    // follow.
    if (record)
        moveTo(record->point, false);
}

void OMTCursor::moveToMouse()
{
    uint32_t buttons = 0;
    moveTo(getWorld()->getMousePoint(&buttons), true);
}

void OMTCursor::apply(OMWndCanvas* canvas)
{
    if (!imCurrent())
        OMReporterFatal("Setting non-current cursor");
    // The arrow this cursor shows outside the stage area.
    OMCursor::apply(canvas);
    OMMethodLink<OMTCursor> link(this, &OMTCursor::onMouseMove, 0);
    getWorld()->setMoveHook(&link);
    // In an inactive window the cursor is left where it is, and activate brings it to the mouse
    // later.
    if (OMWindow::getActiveWindow() == getWorld())
        moveToMouse();
}

void OMTCursor::deselected()
{
    if (!imCurrent())
        OMReporterFatal("Uninstalling non-current cursor");
    OMLink* hook = getWorld()->getMoveHook();
    const bool ours = hook && hook->getTarget() == static_cast<void*>(this);
    if (!ours)
        OMReporterFatal("CursorMove link not set for current OMTCursor");
    // Another object's link stays where it is.
    if (ours)
        getWorld()->setMoveHook(nullptr);
    setVisible(0);
}

void OMTCursor::activate()
{
    moveToMouse();
}

void OMTCursor::deactivate()
{
    // Read before showInside hides the picture. The world is updated only when there was a picture
    // to take away.
    const bool wasVisible = isVisible() != 0;
    showInside(false);
    if (wasVisible)
        getWorld()->update();
}

void OMTCursor::hide()
{
    showInside(false);
}

void OMTCursor::show()
{
    // The target is the cursor's own hot position, so the distance is 0 and the forced call does
    // nothing but renew the visibility.
    moveTo(hotPosition(), true);
}
