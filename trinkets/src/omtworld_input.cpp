// The trinket world's input: the window's messages, the four mouse routing
// operations, hit testing and the fly-over test.
#include <cstdint>

#include "omcanvs.h"
#include "omevent.h"
#include "ompalurl.h"
#include "omtrinket.h"
#include "omtworld.h"

// Turns the window's key and mouse messages into calls on trinkets. Each handler drops the message
// while input is suspended, fires the input hook with the shared sInput_ record and then routes
// the message. Mouse routing turns on pressed_, which a press or double click fills by hit test
// and which handlers may change at any step. What no trinket takes goes to the backdrop's link,
// and failing that to the window's own handler. sLastMouse_ carries the point from one message to
// the next for drag distances, and flyTest() tracks which trinket lies under the mouse.
void OMTrinketWorld::fireInputHook(int32_t kind)
{
    if (!inputHook_)
        return;
    sInput_.kind = kind;
    inputHook_->fire(reinterpret_cast<OMLinkArgument>(&sInput_));
}

void OMTrinketWorld::key()
{
    if (inputSuspended_)
        return;
    fireInputHook(kKey);
    // A trinket with the key focus uses up the key even if kNoKeys keeps onKey() from running. The
    // window sees keys only when nothing has the focus.
    if (OMTrinket* focus = OMTrinket::getKeyFocus()) {
        if (!(focus->getFlags() & OMTrinket::kNoKeys))
            focus->onKey();
        return;
    }
    OMWindow::key();
}

void OMTrinketWorld::mouseDown()
{
    if (inputSuspended_)
        return;
    sInput_.point = OMEvent::getMousePoint();
    fireInputHook(kMouseDown);
    // The point is read from sInput_ again after the hook has run, so a hook that changes the
    // record changes where the press is routed.
    routeMouseDown(sInput_.point);
}

void OMTrinketWorld::mouseUp()
{
    if (inputSuspended_)
        return;
    sInput_.point = OMEvent::getMousePoint();
    fireInputHook(kMouseUp);
    routeMouseUp(sInput_.point);
}

void OMTrinketWorld::mouseMove()
{
    if (inputSuspended_)
        return;
    sInput_.point = OMEvent::getMousePoint();
    // moveHook_ fires ahead of fireInputHook(), which would otherwise set the kind, so it has to
    // be set by hand here.
    sInput_.kind = kMouseMove;
    OMFireLink(moveHook_, reinterpret_cast<OMLinkArgument>(&sInput_));
    fireInputHook(kMouseMove);
    routeMouseMove(sInput_.point);
}

void OMTrinketWorld::doubleClick()
{
    if (inputSuspended_)
        return;
    sInput_.point = OMEvent::getMousePoint();
    fireInputHook(kDoubleClick);
    routeDblClick(sInput_.point);
}

// Gives the visible part of the world in world coordinates. With a scroll of (100, 50) and a 640
// by 480 canvas it is (100, 50, 740, 530).
OMRect OMTrinketWorld::stageRect()
{
    OMWndCanvas* canvas = getCanvas();
    return OMRect(scrollX_, scrollY_, scrollX_ + canvas->getWidth(), scrollY_ + canvas->getHeight());
}

// Returns true only if the link was fired. Callers run the window's default handler on false, so a
// message reaches one or the other, not both.
bool OMTrinketWorld::fireBackdropLink(OMLink* link, int32_t suppressBit, const OMPoint& point)
{
    if (!backdrop_ || !link || (backdrop_->getSuppressMask() & suppressBit) || !stageRect().contains(point))
        return false;
    // The link gets the address of a copy, so a handler that writes through it cannot alter the
    // caller's point.
    OMPoint value = point;
    link->fire(reinterpret_cast<OMLinkArgument>(&value));
    return true;
}

// Each step below runs only while the trinket it began with is still the
// pressed one: a handler may release it, capture another or delete it.

void OMTrinketWorld::routeMouseDown(const OMPoint& point)
{
    // A trinket that is already pressed keeps the mouse wherever the point lies; only without one
    // is the point hit tested.
    if (!pressed_)
        hitTest(point);
    OMTrinket* t = pressed_;
    // findHit() passes over disabled trinkets, so this flag matters for one that was pressed
    // before this message.
    if (t && !(t->getFlags() & OMTrinket::kDisabled)) {
        t->onMouseDown();
        if (pressed_ == t)
            t->fireEvent("mouseDown");
        if (pressed_ == t) {
            if (t->isMovable()) {
                t->updateZOrder();
                t->showDragCursor();
                // Only an idle trinket becomes held. A state that onMouseDown() or the event has
                // set, such as a capture, is kept.
                if (t->getPressState() == OMTrinket::kIdle)
                    t->setPressState(OMTrinket::kHeld);
            } else if (t->getPressState() == OMTrinket::kIdle) {
                // A trinket that cannot be moved and was not captured is let go at once, so its
                // mouse up does not come back to it.
                pressed_ = nullptr;
            }
        }
    } else {
        pressed_ = nullptr;
        if (!fireBackdropLink(backdrop_ ? backdrop_->getMouseDownLink() : nullptr, OMPaletteURL::kSuppressMouseDown,
                              point))
            OMWindow::mouseDown();
    }
    sLastMouse_ = point;
}

void OMTrinketWorld::routeMouseUp(const OMPoint& point)
{
    OMTrinket* t = pressed_;
    if (t && !(t->getFlags() & OMTrinket::kNoMouseUp)) {
        t->clearHold();
        if (pressed_ == t)
            t->showFlyCursor();
        if (pressed_ == t)
            t->snapToGrid();
        if (pressed_ == t)
            t->onMouseUp();
        if (pressed_ == t)
            t->fireEvent("mouseUp");
        // Only a held trinket is released. One in a captured state stays pressed_ after the button
        // comes up.
        if (pressed_ == t && t->getPressState() == OMTrinket::kHeld) {
            t->setPressState(OMTrinket::kIdle);
            pressed_ = nullptr;
        }
    } else if (!fireBackdropLink(backdrop_ ? backdrop_->getMouseUpLink() : nullptr, OMPaletteURL::kSuppressMouseUp,
                                 point)) {
        OMWindow::mouseUp();
    }
    // This has to follow the release, because flyTest() does nothing while a held trinket is
    // pressed_.
    flyTest(point, false);
}

void OMTrinketWorld::routeMouseMove(const OMPoint& point)
{
    // With the moved-only flag a move to the same point tests nothing.
    const bool moved = !movedOnly_ || point != sLastMouse_;
    OMTrinket* t = pressed_;
    if (t && !(t->getFlags() & OMTrinket::kNoDrag)) {
        // The distance is taken before onDrag() can run other code. From (10, 10) to (14, 7) it is
        // 4 and -3.
        int32_t dx = point.x() - sLastMouse_.x();
        int32_t dy = point.y() - sLastMouse_.y();
        t->onDrag();
        if (pressed_ == t && t->isMovable())
            t->offsetBy(dx, dy);
        if (pressed_ == t && t->getPressState() == OMTrinket::kCapturedTracking && moved)
            flyTest(point, false);
    } else {
        // A pressed trinket with kNoDrag also ends up here. It stays pressed_, unlike in the press
        // and double click routes.
        if (!fireBackdropLink(backdrop_ ? backdrop_->getDragLink() : nullptr, OMPaletteURL::kSuppressDrag, point))
            OMWindow::mouseMove();
        if (moved)
            flyTest(point, false);
    }
    // Stored last, since both the moved test and the drag distance need the previous point.
    sLastMouse_ = point;
}

void OMTrinketWorld::routeDblClick(const OMPoint& point)
{
    if (!pressed_)
        hitTest(point);
    OMTrinket* t = pressed_;
    if (t && !(t->getFlags() & OMTrinket::kNoDoubleClick)) {
        t->onDblClick();
        if (pressed_ == t)
            t->fireEvent("dblClick");
        // A double click leaves nothing pressed unless a handler changed the press state.
        if (pressed_ == t && t->getPressState() == OMTrinket::kIdle)
            pressed_ = nullptr;
    } else {
        pressed_ = nullptr;
        if (!fireBackdropLink(backdrop_ ? backdrop_->getDoubleClickLink() : nullptr,
                              OMPaletteURL::kSuppressDoubleClick, point))
            OMWindow::doubleClick();
    }
}

// Walks the list from its end, so of overlapping trinkets the one latest in the list wins. Returns
// null if none qualifies.
OMTrinket* OMTrinketWorld::findHit(const OMPoint& point) const
{
    OMListIterator<OMTrinket> it(const_cast<OMList<OMTrinket>&>(trinkets_));
    for (it.toLast(); it.item(); it.previous()) {
        OMTrinket* t = it.item();
        if (t->isTouchy() && t->isVisible() && !(t->getFlags() & OMTrinket::kDisabled) && t->getZ() >= minimumZ_ &&
            t->hitTest(point))
            return t;
    }
    return nullptr;
}

void OMTrinketWorld::hitTest(const OMPoint& point)
{
    pressed_ = findHit(point);
}

// The guard is set around both the virtual call and the event, so a flyTest() started by a handler
// returns at once instead of nesting.
void OMTrinketWorld::deliverFly(OMTrinket* trinket, bool on)
{
    OMTrinket::setFlyGuard(trinket);
    if (on)
        trinket->onFlyOn();
    else
        trinket->onFlyOff();
    // A link that deleted the trinket leaves the guard marked.
    if (OMTrinket::getFlyGuard() == trinket && !OMTrinket::isFlyGuardDeleted())
        trinket->fireEvent(on ? "flyOn" : "flyOff");
    OMTrinket::setFlyGuard(nullptr);
}

void OMTrinketWorld::flyTest(const OMPoint& point, bool force)
{
    if (OMTrinket::getFlyGuard())
        return;
    if (pressed_ && pressed_->getPressState() != OMTrinket::kCapturedTracking)
        return;
    OMTrinket* h = findHit(point);
    OMTrinket* previous = OMTrinket::getFlyOverTrinket();
    const bool changed = h != previous;
    // Without a hit the test goes on even if nothing changed, which sets the default cursor again.
    // With force an unchanged trinket only gets its cursor refreshed, since the fly events need a
    // change.
    if (h && !changed && !force)
        return;
    // Stored before any handler runs, so that the comparisons below can tell whether a handler
    // moved or cleared it.
    OMTrinket::setFlyOverTrinket(h);
    if (changed && previous && !(previous->getFlags() & OMTrinket::kNoFlyOff))
        deliverFly(previous, false);
    // A handler that deleted h (or moved the fly-over elsewhere) ends the
    // test: h is no longer the trinket under the mouse.
    if (h && OMTrinket::getFlyOverTrinket() != h)
        return;
    if (h) {
        if (changed && !(h->getFlags() & OMTrinket::kNoFlyOn))
            deliverFly(h, true);
        if (showCursors_ && OMTrinket::getFlyOverTrinket() == h)
            h->showFlyCursor();
    } else if (showCursors_) {
        getCanvas()->setCursor(OMTrinket::getDefaultCursor());
    }
}

// Tests at the window's present mouse position instead of a message's point, so it also works when
// trinkets changed under a resting mouse.
void OMTrinketWorld::refreshMouseOver(bool force)
{
    uint32_t buttons = 0;
    flyTest(getMousePoint(&buttons), force);
}
