// The trinket base: construction and destruction, attributes, damage and
// rendering, moves with their hold and snapping, focus, capture and cursors.
#include "omtrinket.h"

#include "omcanvs.h"
#include "omcursor.h"
#include "omdebug.h"
#include "omtworld.h"
#include "omutil.h"

namespace {

// The two class-wide hit regions, used in turn. Never destroyed, so that a
// trinket deleted late at exit still finds them.
OMRegion* hitRegions()
{
    static OMRegion* regions = new OMRegion[2];
    return regions;
}

// round((p - o) / s) * s + o, halfway going to the lower grid line.
int32_t snapped(int32_t p, int32_t step, int32_t origin)
{
    // The difference of two 32-bit positions can need 33 bits.
    const int64_t offset = int64_t(p) - origin;
    // A negative step describes the same grid as its positive value. A step of 0 would divide by
    // zero below; snapToGrid filters it out.
    const int64_t s = step < 0 ? -int64_t(step) : step;
    int64_t below = offset / s * s;
    if (below > offset)
        below -= s;
    const int64_t rest = offset - below;
    const int64_t target = rest * 2 > s ? below + s : below;
    return int32_t(target + origin);
}

} // namespace

// The sort rule the world gives its trinket list. Equal z counts as in order too.
int OMTrinket::compareZ(OMTrinket* a, OMTrinket* b)
{
    return a->z_ <= b->z_;
}

OMTrinket::OMTrinket(OMTrinketWorld* world, int32_t redrawMode)
    : redrawMode_(redrawMode), world_(world ? world : OMTrinketWorld::getDefaultWorld())
{
    if (!world_)
        OMDebugFatal("OMTrinket::OMTrinket - a trinket needs a trinket world!");
    flags_ = world_->getDefaultTrinketFlags();
    OMCanvas* canvas = getCanvas();
    clipRect_ = OMRect(0, 0, canvas->getWidth(), canvas->getHeight());
    visible_ = sDefaultVisible_;
    flyCursor_ = sDefaultFlyCursor_;
    dragCursor_ = sDefaultDragCursor_;
    world_->getTrinkets().add(this);
    // Starts in the dirty state, so the first render draws the whole trinket at whatever bounds it
    // has by then.
    markDirty();
}

// The scriptable base is built fresh rather than copied, so its contents are not taken over here.
// A new field of the class must be added to this list by hand, or copies start with its default.
OMTrinket::OMTrinket(const OMTrinket& other)
    : OMScriptableObject(),
      redrawMode_(other.redrawMode_),
      world_(other.world_),
      pressState_(other.pressState_),
      flags_(other.flags_),
      keepInside_(other.keepInside_),
      snapArea_(other.snapArea_),
      bounds_(other.bounds_),
      z_(other.z_),
      kind_(other.kind_),
      tag_(other.tag_),
      clipRect_(other.clipRect_),
      touchy_(other.touchy_),
      gridStepX_(other.gridStepX_),
      gridStepY_(other.gridStepY_),
      gridOriginX_(other.gridOriginX_),
      gridOriginY_(other.gridOriginY_),
      heldPositionX_(other.heldPositionX_),
      heldPositionY_(other.heldPositionY_),
      heldX_(other.heldX_),
      heldY_(other.heldY_),
      visible_(other.visible_),
      movable_(other.movable_),
      free_(other.free_),
      flyCursor_(other.flyCursor_),
      dragCursor_(other.dragCursor_)
{
    for (int i = 0; i < 2; ++i) {
        drawState_[i] = other.drawState_[i];
        ownRedrawRegion_[i] = other.ownRedrawRegion_[i];
    }
    OMInstallLink(mouseDownLink_, other.mouseDownLink_);
    OMInstallLink(mouseUpLink_, other.mouseUpLink_);
    OMInstallLink(dragLink_, other.dragLink_);
    OMInstallLink(doubleClickLink_, other.doubleClickLink_);
    OMInstallLink(keyLink_, other.keyLink_);
    OMInstallLink(focusLostLink_, other.focusLostLink_);
    OMInstallLink(flyOnLink_, other.flyOnLink_);
    OMInstallLink(flyOffLink_, other.flyOffLink_);
    world_->getTrinkets().add(this);
    // The draw states were copied directly, past setDrawState and its callers, so the update they
    // call for has to be requested here.
    if (drawState_[0] != kClean || drawState_[1] != kClean)
        world_->setNeedsUpdate(1);
}

OMTrinket::~OMTrinket()
{
    // Comes first because it fires focusLostLink_, which is deleted a few lines below.
    loseKeyFocus();
    // Needs the world and the bounds; it has the background restored where the trinket stood.
    OMTrinket::erase();
    for (OMLink** link : {&mouseDownLink_, &mouseUpLink_, &dragLink_, &doubleClickLink_, &keyLink_,
                          &focusLostLink_, &flyOnLink_, &flyOffLink_}) {
        delete *link;
        *link = nullptr;
    }
    world_->getTrinkets().remove(this);
    if (world_->getHitTrinket() == this)
        world_->setHitTrinket(nullptr);
    // The guard stays set, so that no fly-over test runs until the
    // delivery in progress has ended; it only learns that this one is gone.
    if (sFlyGuard_ == this)
        sFlyGuardDeleted_ = true;
    // By now the trinket is out of the world's list and is no longer the hit trinket. The static
    // is cleared before the refresh, so the refresh cannot find a pointer to this trinket there.
    if (sFlyOver_ == this) {
        sFlyOver_ = nullptr;
        showDefaultCursor();
        // The trinket now under the mouse gets its flyOn; this one gets no
        // flyOff.
        world_->refreshMouseOver(false);
    }
}

void OMTrinket::stateString(OMScriptResult& out)
{
    out.format("%d %d %d %d", bounds_.left(), bounds_.top(), bounds_.right(), bounds_.bottom());
}

int32_t OMTrinket::currentBuffer() const
{
    return world_->getCurrentBuffer();
}

bool OMTrinket::doubleBuffered() const
{
    return world_->isDoubleBuffered() != 0;
}

// Trinkets draw on the offscreen canvas; cursors, in contrast, are set on the world's own window
// canvas.
OMCanvas* OMTrinket::getCanvas() const
{
    return world_->getOffscreenCanvas();
}

uint32_t OMTrinket::worldTime() const
{
    return world_->getWorldTime();
}

int32_t OMTrinket::drawState() const
{
    return drawState_[currentBuffer()];
}

const OMRegion& OMTrinket::redrawRegion() const
{
    return ownRedrawRegion_[currentBuffer()];
}

// The place in the world's list, counted from 0, or -1 when the trinket is not in it.
int32_t OMTrinket::indexOf() const
{
    int32_t index = 0;
    for (OMListIterator<OMTrinket> it(world_->getTrinkets()); it.item(); it.next(), ++index) {
        if (it.item() == this)
            return index;
    }
    return -1;
}

// Damages part of the trinket: the region replaces the trinket's own redraw region and is also
// added to what the world restores, so the background is renewed there before the trinket is drawn
// over it.
void OMTrinket::invalidateRect(const OMRegion& region)
{
    if (!visible_ || z_ < world_->getMinimumZ())
        return;
    invalidateRegion(region);
    world_->addRestoreRegion(region);
}

// Paints nothing itself. It asks the world to restore the background under the present bounds and
// marks the trinket dirty, so it must run before the bounds change; afterwards the old place would
// stay on the picture.
void OMTrinket::erase()
{
    if (!visible_ || z_ < world_->getMinimumZ())
        return;
    markDirty();
    world_->addRestoreRegion(OMRegion(bounds_));
}

void OMTrinket::showDragCursor()
{
    if (world_->getShowCursors())
        world_->getCanvas()->setCursor(dragCursor_);
}

void OMTrinket::showFlyCursor()
{
    if (world_->getShowCursors())
        world_->getCanvas()->setCursor(flyCursor_);
}

void OMTrinket::showDefaultCursor()
{
    if (world_->getShowCursors())
        world_->getCanvas()->setCursor(sDefaultCursor_);
}

// The cursor is shared by all trinkets, but applying it now reaches the default world's window
// only.
void OMTrinket::setDefaultCursor(OMCursor* cursor, bool applyNow)
{
    sDefaultCursor_ = cursor;
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    if (applyNow && world && world->getShowCursors())
        world->getCanvas()->setCursor(cursor);
}

// Selectors 0, 1 and 2 set x, y or both, 3 the z, 4 visibility, 5 movable, 6 free and 7 touchy;
// others are ignored. Only 2 reads b.
void OMTrinket::setAttribute(int32_t selector, int32_t a, int32_t b)
{
    switch (selector) {
    case 0:
    case 1:
    case 2: {
        // The new position is turned into a distance. At (10, 20), selector 1 with a = 50 gives dx
        // 0 and dy 30. Unlike offsetBy, this path does not apply the clip limits or the hold.
        const int32_t dx = selector == 1 ? 0 : a - getX();
        const int32_t dy = selector == 0 ? 0 : (selector == 1 ? a : b) - getY();
        if (dx != 0 || dy != 0) {
            erase();
            bounds_.offset(dx, dy);
        }
        break;
    }
    case 3: {
        // A z from kTopLayerZ upwards is replaced by kMaxZ; the top layers are set through
        // setTopLayer. The comparison comes after this, so a trinket already at kMaxZ is not
        // sorted again.
        const int32_t z = a >= kTopLayerZ ? kMaxZ : a;
        if (z == z_)
            break;
        z_ = z;
        updateZOrder();
        // The world's range only widens here; it does not shrink when the highest or lowest
        // trinket moves inwards.
        if (world_->getHighestZ() < z)
            world_->setHighestZ(z);
        else if (world_->getLowestZ() > z)
            world_->setLowestZ(z);
        break;
    }
    case 4:
        // visible_ is assigned after these branches on purpose: erase does nothing for a hidden
        // trinket, so it has to run while the old value still stands. Showing calls markDirty
        // directly for the same reason.
        if (visible_ && a == 0) {
            erase();
            // Forgotten without a flyOff.
            if (sFlyOver_ == this)
                sFlyOver_ = nullptr;
        } else if (!visible_ && a != 0) {
            markDirty();
        }
        visible_ = a;
        break;
    case 5:
        movable_ = a;
        break;
    case 6:
        free_ = a;
        break;
    case 7:
        touchy_ = a;
        // A trinket that stops being touchy in the middle of a press gives up the press as well.
        if (a == 0 && world_->getHitTrinket() == this) {
            pressState_ = kIdle;
            world_->setHitTrinket(nullptr);
        }
        break;
    default:
        break;
    }
}

// Alternates between the two shared regions, so a result survives one further call and is
// overwritten by the second. Callers must not keep the reference.
const OMRegion& OMTrinket::hitRegion()
{
    OMRegion& region = hitRegions()[sNextHitRegion_];
    sNextHitRegion_ ^= 1;
    region = bounds_;
    return region;
}

bool OMTrinket::hitTest(const OMPoint& point)
{
    const OMRegion& region = hitRegion();
    return region.isSet() && region.handle()->containsPoint(point.x(), point.y());
}

bool OMTrinket::overlaps(OMTrinket* other)
{
    // Both regions are needed at once; this is what the pair of shared regions is for.
    const OMRegion& mine = hitRegion();
    return mine.intersects(other->hitRegion());
}

bool OMTrinket::overlapsRegion(const OMRegion& region)
{
    return hitRegion().intersects(region);
}

bool OMTrinket::intersectsRect(const OMRect& rect)
{
    return rect.intersects(hitRegion());
}

// Removing and adding again puts the trinket at the place its new z calls for, so z_ must be set
// before the call. A trinket that is not in the list is left alone.
void OMTrinket::updateZOrder()
{
    OMList<OMTrinket>& list = world_->getTrinkets();
    if (!list.remove(this))
        return;
    list.add(this);
    erase();
}

void OMTrinket::toFront()
{
    // With a highest z of 7 the trinket gets 8, and setAttribute records 8 as the new highest.
    setAttribute(3, world_->getHighestZ() + 1);
}

void OMTrinket::toBack()
{
    // A script may have set a z as low as 32 bits go.
    setAttribute(3, OMClamp32(int64_t(world_->getLowestZ()) - 1));
}

void OMTrinket::setTopLayer(int32_t layer)
{
    if (layer < 0 || layer > 2)
        return;
    const int32_t z = kTopLayerZ + layer;
    if (z == z_)
        return;
    // Assigned directly, since setAttribute would turn this z into kMaxZ. The world's highest z
    // stays as it was, so toFront on an ordinary trinket does not count from the top layers.
    z_ = z;
    updateZOrder();
}

void OMTrinket::markDirty()
{
    setRedrawRegion(OMRegion(bounds_));
    setDrawState(kDirty);
    world_->setNeedsUpdate(1);
}

void OMTrinket::invalidateRegion(const OMRegion& region)
{
    setRedrawRegion(region);
    setDrawState(kPartlyDamaged);
    world_->setNeedsUpdate(1);
}

// Adds to the damage already waiting, where invalidateRegion replaces it.
void OMTrinket::addInvalidRegion(const OMRegion& region)
{
    addRedrawRegion(region);
    setDrawState(kPartlyDamaged);
    world_->setNeedsUpdate(1);
}

// With double buffering each buffer keeps its own damage, because render settles only the buffer
// it draws into.
void OMTrinket::setRedrawRegion(const OMRegion& region)
{
    ownRedrawRegion_[0] = region;
    if (doubleBuffered())
        ownRedrawRegion_[1] = region;
}

void OMTrinket::addRedrawRegion(const OMRegion& region)
{
    ownRedrawRegion_[0] |= region;
    if (doubleBuffered())
        ownRedrawRegion_[1] |= region;
}

void OMTrinket::setDrawState(int32_t state)
{
    drawState_[0] = state;
    if (doubleBuffered())
        drawState_[1] = state;
}

void OMTrinket::recheckMouse()
{
    world_->refreshMouseOver(false);
}

// Records no damage. A visible trinket has to be erased before the call if its old place is to be
// restored.
void OMTrinket::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    bounds_.set(left, top, right, bottom);
    recheckMouse();
}

void OMTrinket::setBounds(const OMRect& rect)
{
    setBounds(rect.left(), rect.top(), rect.right(), rect.bottom());
}

// Draws the trinket into the current buffer, whole or clipped to its damage. What it draws joins
// the world's update region, so trinkets rendered after it that overlap that region are redrawn on
// top.
void OMTrinket::render()
{
    if (!visible_ || z_ < world_->getMinimumZ())
        return;
    const int32_t buffer = currentBuffer();
    OMRegion& update = world_->getUpdateRegion();
    bool partial = false;
    int32_t state = drawState_[buffer];
    if (state == kClean && !bounds_.intersects(update))
        return;
    // Reached when the trinket is partly damaged, or clean but touched by the update region.
    if (state != kDirty) {
        if (redrawMode_ == 0 || bounds_.isInside(update)) {
            markDirty();
        } else {
            OMRegion r(bounds_);
            r &= update;
            if (r.isSet()) {
                // Mode 1 joins old and new damage into one box; other modes keep the exact shapes.
                // Damage at (0, 0, 10, 10) and (40, 40, 50, 50) becomes (0, 0, 50, 50) in mode 1
                // and stays two pieces otherwise.
                if (redrawMode_ == 1) {
                    OMRegion box(r.boundingBox() | ownRedrawRegion_[buffer].boundingBox());
                    invalidateRegion(box);
                } else {
                    addInvalidRegion(r);
                }
            }
            // Once the box around the damage covers the whole trinket, clipping is given up for a
            // full draw.
            if (!bounds_.isInside(ownRedrawRegion_[buffer].boundingBox()))
                partial = true;
            else
                markDirty();
        }
    }
    OMCanvas* canvas = getCanvas();
    if (partial) {
        world_->addUpdateRegion(ownRedrawRegion_[buffer]);
        // An empty clip region would mean no clipping at all: nothing is
        // damaged, so nothing is drawn.
        if (ownRedrawRegion_[buffer].boundingBox().isSet()) {
            canvas->setClipRegion(ownRedrawRegion_[buffer]);
            draw();
            // The canvas is shared, so the clip must be lifted before the next trinket draws.
            canvas->setClipRegion(OMRegion());
        }
    } else {
        world_->addUpdateRegion(OMRegion(bounds_));
        draw();
    }
    ownRedrawRegion_[buffer].clear();
    drawState_[buffer] = kClean;
}

// Turns a wanted delta into the one allowed, and remembers where an unlimited trinket would be.
// With limits 0 to 100 and position 90, a delta of 30 wants 120: it becomes 10, with 120 held. A
// following -5 moves the held position to 115, still outside, so the delta is 0. Then -25 brings
// it to 90, the hold ends and the delta is -10.
void OMTrinket::constrainAxis(int32_t position, int32_t low, int32_t high, int32_t& delta, int32_t& held,
                              int32_t& heldPosition)
{
    int32_t wanted = position;
    if (!held) {
        wanted = OMClamp32(int64_t(position) + delta);
        const int32_t limited = wanted > high ? high : (wanted < low ? low : wanted);
        if (limited != wanted) {
            held = 1;
            heldPosition = wanted;
            wanted = limited;
        }
    } else {
        heldPosition = OMClamp32(int64_t(heldPosition) + delta);
        if (low <= heldPosition && heldPosition <= high) {
            wanted = heldPosition;
            held = 0;
        }
    }
    delta = OMClamp32(int64_t(wanted) - position);
}

void OMTrinket::constrainDelta(int32_t& dx, int32_t& dy)
{
    if (!keepInside_ || !sCorralNormalization_)
        return;
    // The upper limit leaves room for the trinket itself: a clip edge at 640 and a width of 40
    // allow a left side of up to 600.
    constrainAxis(bounds_.left(), clipRect_.left(), clipRect_.right() - bounds_.width(), dx, heldX_, heldPositionX_);
    constrainAxis(bounds_.top(), clipRect_.top(), clipRect_.bottom() - bounds_.height(), dy, heldY_, heldPositionY_);
}

// The deltas are changed in place, so the caller sees how far the trinket really moved.
void OMTrinket::offsetBy(int32_t& dx, int32_t& dy)
{
    constrainDelta(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    erase();
    bounds_.offset(dx, dy);
}

void OMTrinket::snapToGrid()
{
    if (gridStepX_ == 0 && gridStepY_ == 0)
        return;
    // An unset snap area means that the grid applies everywhere.
    if (snapArea_.isSet() && !snapArea_.intersects(bounds_))
        return;
    // A step of 0 leaves its axis alone. A left side of 17 on a grid of 10 from origin 0 goes to
    // 20, a dx of 3.
    int32_t dx = gridStepX_ ? snapped(bounds_.left(), gridStepX_, gridOriginX_) - bounds_.left() : 0;
    int32_t dy = gridStepY_ ? snapped(bounds_.top(), gridStepY_, gridOriginY_) - bounds_.top() : 0;
    offsetBy(dx, dy);
    // Comes last, because offsetBy may itself begin a hold at the clip edge.
    clearHold();
}

void OMTrinket::setGrid(int32_t stepX, int32_t stepY, int32_t originX, int32_t originY)
{
    gridStepX_ = stepX;
    gridStepY_ = stepY;
    gridOriginX_ = originX;
    gridOriginY_ = originY;
}

// The previous holder loses the focus first and has its link fired. This also happens when the
// trinket already holds the focus.
void OMTrinket::takeKeyFocus()
{
    if (sKeyFocus_)
        sKeyFocus_->loseKeyFocus();
    sKeyFocus_ = this;
}

void OMTrinket::loseKeyFocus()
{
    if (sKeyFocus_ != this)
        return;
    // Cleared before the link fires, so a handler finds no holder and may call back without firing
    // the link again.
    sKeyFocus_ = nullptr;
    OMFireLink(focusLostLink_);
}

void OMTrinket::captureMouse(bool on, bool trackFlyOver)
{
    if (on) {
        world_->setHitTrinket(this);
        pressState_ = trackFlyOver ? kCapturedTracking : kCaptured;
        return;
    }
    // Another trinket may have taken the mouse since; its capture is left in place.
    if (world_->getHitTrinket() == this)
        world_->setHitTrinket(nullptr);
    pressState_ = kIdle;
}

void OMTrinket::setCursor(OMCursor* cursor)
{
    flyCursor_ = cursor;
    // getMousePoint wants somewhere to put the buttons; only the point is used.
    uint32_t buttons = 0;
    world_->flyTest(world_->getMousePoint(&buttons), true);
}
