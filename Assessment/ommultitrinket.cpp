/*
 * Groups child trinkets by holding a list of records and routing everything through a few shared
 * paths. addChild copies the group's state to a child and installs links, so that input on the
 * child comes back to the forwarders here, which fire the group's script event and then run the
 * base handler. Position setters become deltas for offsetBy, which moves the children and the
 * bounds together. Records leave through releaseRecord while the child is alive, and through
 * childDestroyed when it is already dying. The mouse point stored at mouse down is the base for
 * the first drag step.
 */
#include "Assessment/ommultitrinket.h"

#include <algorithm>
#include <cstdlib>

#include "Assessment/dispatchguard.h"
#include "Assessment/trinketwatch.h"
#include "omcomponent.h"
#include "omevent.h"
#include "omregion.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "rvar.h"

namespace {

OMScriptableObject* makeMultiTrinket()
{
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    return new OMMultiTrinket(nullptr, 2);
}

OMComponentRegistration multiTrinketClass("OMMultiTrinket", makeMultiTrinket);

// The union of the children's hit regions, shared by every group.
OMRegion& sharedHitRegion()
{
    // Allocated on first use and never deleted, so references to it stay valid even during static
    // destruction.
    static OMRegion* region = new OMRegion;
    return *region;
}

bool hasText(const char* text)
{
    return text && *text;
}

} // namespace

OMMultiTrinket::OMMultiTrinket(OMTrinketWorld* world, int32_t kind) : OMTrinket(world, kind) {}

// Releasing from the back shifts no other records, and releaseRecord cuts the links by which
// surviving children would still call this group.
OMMultiTrinket::~OMMultiTrinket()
{
    while (!children_.empty())
        releaseRecord(children_.size() - 1);
    userData_.reset();
    // Lets a forward() that is still on the stack for this group find out that it must not touch
    // members any more.
    DispatchGuard<OMMultiTrinket>::destroyed(this);
}

void OMMultiTrinket::declareInterface()
{
    OMTrinket::declareInterface();
    // Width and height follow from the bounds, so script writes to them go to a setter that does
    // nothing.
    declareProperty("height", this, &OMMultiTrinket::scriptIgnore, &OMMultiTrinket::scriptGetHeight);
    declareProperty("isCorralled", this, &OMMultiTrinket::scriptSetCorralled, &OMMultiTrinket::scriptGetCorralled);
    declareProperty("userData", this, &OMMultiTrinket::scriptSetUserData, &OMMultiTrinket::scriptGetUserData);
    declareProperty("width", this, &OMMultiTrinket::scriptIgnore, &OMMultiTrinket::scriptGetWidth);
    declareMethod("addTrinket", this, &OMMultiTrinket::scriptAddTrinket);
    declareMethod("removeTrinkets", this, &OMMultiTrinket::scriptRemoveTrinkets);
}

// ---- Children -----------------------------------------------------------------

bool OMMultiTrinket::hasChild(const OMTrinket* child) const
{
    for (const ChildRecord& record : children_)
        if (record.child == child)
            return true;
    return false;
}

bool OMMultiTrinket::addChild(OMTrinket* child, int32_t zOffset, int32_t childId, bool owned)
{
    // A trinket is a child once: a second record would outlive its
    // deletion.
    if (!child || child == this || hasChild(child))
        return false;
    // The offset is kept rather than the resulting z, so the child can follow later changes: with
    // the group at z 10 and an offset of 3 it now goes to 13. No TrinketWatch registration is made
    // here; scriptAddTrinket adds one after this call succeeds.
    children_.push_back(ChildRecord{owned, child, zOffset, childId});
    child->setZ(getZ() + zOffset);
    child->setTouchy(isTouchy());
    child->setVisible(isVisible());
    child->setMovable(isMovable());
    child->setFree(isFree());
    child->setClipRect(getClipRect());
    int32_t stepX, stepY, originX, originY;
    getGrid(stepX, stepY, originX, originY);
    child->setGrid(stepX, stepY, originX, originY);
    child->setCorralled(isCorralled());
    const OMMethodLink<OMMultiTrinket> down(this, &OMMultiTrinket::forwardMouseDown);
    const OMMethodLink<OMMultiTrinket> drag(this, &OMMultiTrinket::forwardDrag);
    const OMMethodLink<OMMultiTrinket> up(this, &OMMultiTrinket::forwardMouseUp);
    const OMMethodLink<OMMultiTrinket> off(this, &OMMultiTrinket::forwardFlyOff);
    const OMMethodLink<OMMultiTrinket> on(this, &OMMultiTrinket::forwardFlyOn);
    child->setMouseDownLink(&down);
    child->setDragLink(&drag);
    child->setMouseUpLink(&up);
    child->setFlyOffLink(&off);
    child->setFlyOnLink(&on);
    recomputeBounds();
    child->setDragCursor(getDragCursor());
    child->setCursor(getCursor());
    return true;
}

// The child must still be alive, because it is either deleted or has its links reset here. Callers
// refresh the bounds themselves, which lets them release several records first.
void OMMultiTrinket::releaseRecord(size_t index)
{
    // A copy, since the erase below would leave a reference pointing at another record or past the
    // end. Erasing before the delete means the group no longer lists the child while its
    // destructor runs.
    const ChildRecord record = children_[index];
    children_.erase(children_.begin() + std::ptrdiff_t(index));
    // The group's one registration for the child goes with its last record.
    if (!hasChild(record.child))
        TrinketWatch::remove(record.child, this);
    if (record.owned) {
        delete record.child;
        return;
    }
    // A child that is not owned lives on, so its links into this group must be cut.
    OMTrinket* child = record.child;
    child->setDoubleClickLink(nullptr);
    child->setMouseDownLink(nullptr);
    child->setDragLink(nullptr);
    child->setMouseUpLink(nullptr);
    child->setFlyOffLink(nullptr);
    child->setFlyOnLink(nullptr);
}

void OMMultiTrinket::removeChild(OMTrinket* child)
{
    // Stopping at the first match is enough because addChild refuses duplicates. A trinket that is
    // not listed changes nothing.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].child == child) {
            releaseRecord(i);
            recomputeBounds();
            return;
        }
    }
}

void OMMultiTrinket::removeChildrenWithID(int32_t childId)
{
    // Counting down means an erase shifts only records already visited: with ids 5, 7, 5 the
    // indexes 2 and 0 go and 1 stays. The size is checked again in case deleting an owned child
    // shortened the list further.
    for (size_t i = children_.size(); i-- > 0;)
        if (i < children_.size() && children_[i].childId == childId)
            releaseRecord(i);
    recomputeBounds();
}

void OMMultiTrinket::removeAllChildren()
{
    while (!children_.empty())
        releaseRecord(children_.size() - 1);
    recomputeBounds();
}

void OMMultiTrinket::childDestroyed(OMLinkArgument object)
{
    // Only the address is compared: the child is already being destroyed.
    auto* gone = reinterpret_cast<OMScriptableObject*>(object);
    // Erases directly instead of using releaseRecord, which would call into the dying child or
    // delete it. The bounds are then rebuilt from the remaining children only.
    const size_t before = children_.size();
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [gone](const ChildRecord& r) { return static_cast<OMScriptableObject*>(r.child) == gone; }),
                    children_.end());
    if (children_.size() != before)
        recomputeBounds();
}

OMTrinket* OMMultiTrinket::findChild(int32_t childId) const
{
    // Ids need not be unique; the child added first wins.
    for (const ChildRecord& record : children_)
        if (record.childId == childId)
            return record.child;
    return nullptr;
}

void OMMultiTrinket::setGroupDownCursor(OMCursor* cursor)
{
    // The group keeps the cursor too, because addChild hands it to children that join later.
    setDragCursor(cursor);
    for (const ChildRecord& record : children_)
        record.child->setDragCursor(cursor);
}

void OMMultiTrinket::setGroupCursor(OMCursor* cursor)
{
    setCursor(cursor);
    for (const ChildRecord& record : children_)
        record.child->setCursor(cursor);
}

void OMMultiTrinket::recomputeBounds()
{
    OMRect bounds;
    bool any = false;
    for (const ChildRecord& record : children_) {
        const OMRect& b = record.child->getBounds();
        // An empty rectangle is left out, as its position would otherwise stretch the union.
        // Children spanning x 10 to 30 and x 25 to 50 give 10 to 50, whatever an empty one at 0
        // says.
        if (b.width() <= 0 || b.height() <= 0)
            continue;
        bounds = any ? (bounds | b) : b;
        any = true;
    }
    setBounds(any ? bounds : OMRect(0, 0, 0, 0));
}

// ---- Attributes and moves -----------------------------------------------------

void OMMultiTrinket::setAttribute(int32_t selector, int32_t a, int32_t b)
{
    // Positions move the whole group; giving every child the same place
    // would stack them.
    if (selector == 0) {
        setX(a);
        return;
    }
    if (selector == 1) {
        setY(a);
        return;
    }
    if (selector == 2) {
        setPosition(a, b);
        return;
    }
    // The base runs first so that getZ() in the loop already gives the group's new layer. With z
    // set to 20, a child with offset 3 gets 23, which keeps the order inside the group.
    OMTrinket::setAttribute(selector, a, b);
    for (size_t i = 0; i < children_.size(); ++i) {
        const ChildRecord& record = children_[i];
        if (selector == 3)
            record.child->setAttribute(3, getZ() + record.zOffset, b);
        else
            record.child->setAttribute(selector, a, b);
    }
}

void OMMultiTrinket::offsetBy(int32_t& dx, int32_t& dy)
{
    // The caller's dx and dy are changed in place, so after the call they hold the delta the group
    // was really given.
    constrainDelta(dx, dy);
    for (size_t i = 0; i < children_.size(); ++i) {
        // Fresh copies for each child, since its offsetBy takes references and may change them;
        // the next child must start from the group's delta again.
        int32_t cx = dx, cy = dy;
        children_[i].child->offsetBy(cx, cy);
    }
    if (dx == 0 && dy == 0)
        return;
    OMRect bounds = getBounds();
    bounds.offset(dx, dy);
    setBounds(bounds);
}

void OMMultiTrinket::setX(int32_t x)
{
    // With the left edge at 40, an x of 100 becomes a delta of 60, so the children keep their
    // distances from each other.
    int32_t dx = x - getBounds().left(), dy = 0;
    offsetBy(dx, dy);
}

void OMMultiTrinket::setY(int32_t y)
{
    int32_t dx = 0, dy = y - getBounds().top();
    offsetBy(dx, dy);
}

void OMMultiTrinket::setPosition(int32_t x, int32_t y)
{
    int32_t dx = x - getBounds().left(), dy = y - getBounds().top();
    offsetBy(dx, dy);
}

void OMMultiTrinket::applyToAll(int32_t selector, int32_t value, void (OMTrinket::*operation)())
{
    // The qualified call bypasses this class's setAttribute, which would pass the value on to the
    // children as well. They get the operation itself instead, and since it is virtual, a child
    // that is a group applies it to its own children.
    OMTrinket::setAttribute(selector, value);
    for (size_t i = 0; i < children_.size(); ++i)
        (children_[i].child->*operation)();
}

void OMMultiTrinket::show() { applyToAll(4, 1, &OMTrinket::show); }
void OMMultiTrinket::hide() { applyToAll(4, 0, &OMTrinket::hide); }
void OMMultiTrinket::enableDrag() { applyToAll(5, 1, &OMTrinket::enableDrag); }
void OMMultiTrinket::disableDrag() { applyToAll(5, 0, &OMTrinket::disableDrag); }
void OMMultiTrinket::stamp() { applyToAll(6, 1, &OMTrinket::stamp); }
void OMMultiTrinket::unstamp() { applyToAll(6, 0, &OMTrinket::unstamp); }

// ---- Hit testing ----------------------------------------------------------------

bool OMMultiTrinket::hitTest(const OMPoint& point)
{
    // Children are tried in the order they were added, not by layer, which is enough for a yes or
    // no answer.
    for (const ChildRecord& record : children_)
        if (record.child->isVisible() && record.child->hitTest(point))
            return true;
    return false;
}

const OMRegion& OMMultiTrinket::hitRegion()
{
    // Collected in a local because a child that is itself a group overwrites the shared region
    // during its own hitRegion call. The returned reference holds this group's region only until
    // some group's next hitRegion call.
    OMRegion region;
    for (size_t i = 0; i < children_.size(); ++i)
        region |= children_[i].child->hitRegion();
    sharedHitRegion() = region;
    return sharedHitRegion();
}

// ---- Input forwarded from the children ---------------------------------------

bool OMMultiTrinket::forward(int32_t silenceBit, const char* event, void (OMTrinket::*own)(), bool storePoint)
{
    DispatchGuard<OMMultiTrinket>::enter();
    // The flag bit silences only the script event; the base handler below runs either way. A
    // script reacting to the event may delete this group, hence the check before any member is
    // used.
    if (!(getFlags() & silenceBit))
        fireEvent(event);
    if (!DispatchGuard<OMMultiTrinket>::isDestroyed(this)) {
        if (storePoint)
            lastMouse_ = OMEvent::getMousePoint();
        (this->*own)();
    }
    return DispatchGuard<OMMultiTrinket>::leave(this);
}

void OMMultiTrinket::forwardMouseDown()
{
    if (isTouchy())
        forward(kDisabled, "mouseDown", &OMTrinket::onMouseDown, true);
}

void OMMultiTrinket::forwardMouseUp()
{
    if (isTouchy())
        forward(kNoMouseUp, "mouseUp", &OMTrinket::onMouseUp, false);
}

void OMMultiTrinket::forwardFlyOn()
{
    forward(kNoFlyOn, "flyOn", &OMTrinket::onFlyOn, false);
}

void OMMultiTrinket::forwardFlyOff()
{
    forward(kNoFlyOff, "flyOff", &OMTrinket::onFlyOff, false);
}

void OMMultiTrinket::forwardDrag()
{
    // Each step measures from the previous mouse point, not from where the drag began. For a step
    // of 5, a dragged child at x 50 goes back to 45, moves with the group to 50, and the world's
    // own move brings it to 55; its siblings move 5 once.
    if (isMovable()) {
        const OMPoint now = OMEvent::getMousePoint();
        const int32_t dx = now.x() - lastMouse_.x();
        const int32_t dy = now.y() - lastMouse_.y();
        lastMouse_ = now;
        // The world moves the dragged child by the delta after this link:
        // undo that first, then move the group with every child.
        OMTrinket* dragged = getWorld()->getHitTrinket();
        for (const ChildRecord& record : children_) {
            if (record.child == dragged) {
                // Named variables are needed because offsetBy takes its deltas by reference.
                int32_t ux = -dx, uy = -dy;
                dragged->offsetBy(ux, uy);
                break;
            }
        }
        int32_t gx = dx, gy = dy;
        offsetBy(gx, gy);
    }
    OMTrinket::onDrag();
}

// ---- Script face ----------------------------------------------------------------

void OMMultiTrinket::scriptAddTrinket()
{
    const char* name = OMScriptArgs::next();
    std::string zText = OMScriptArgs::next();
    std::string idText = OMScriptArgs::next();
    // The cast gives null both for an unknown name and for an object that is not a trinket.
    auto* child = dynamic_cast<OMTrinket*>(RVarTable::instance().findTrinket(name));
    if (!child || child == this)
        return;
    int32_t zOffset = 0, childId = 0;
    // A given id means both texts are converted; otherwise the id stays 0. So "3" and "7" give
    // offset 3 and id 7, while "3" alone gives offset 3 and id 0.
    if (hasText(idText.c_str())) {
        zOffset = OMScriptNumber(zText.c_str());
        childId = OMScriptNumber(idText.c_str());
    } else if (hasText(zText.c_str())) {
        zOffset = OMScriptNumber(zText.c_str());
    }
    // A refused trinket returns before the registration, so a repeated add does not register it
    // twice.
    if (!addChild(child, zOffset, childId, false))
        return;
    const OMMethodLink<OMMultiTrinket> gone(this, &OMMultiTrinket::childDestroyed, 0);
    TrinketWatch::add(child, this, &gone);
}

void OMMultiTrinket::scriptRemoveTrinkets()
{
    const char* id = OMScriptArgs::next();
    // Without an id the whole group is emptied; an id of 0 removes just the children added without
    // one or with 0.
    if (hasText(id))
        removeChildrenWithID(OMScriptNumber(id));
    else
        removeAllChildren();
}

void OMMultiTrinket::scriptSetCorralled(const char* text) { setCorralled(OMScriptNumber(text)); }
void OMMultiTrinket::scriptGetCorralled(OMScriptResult& out) { out.setInt(isCorralled()); }

void OMMultiTrinket::scriptSetUserData(const char* text) { userData_ = std::make_unique<std::string>(text); }

void OMMultiTrinket::scriptGetUserData(OMScriptResult& out)
{
    // Data never set reads as empty text here, whereas getUserData() returns null for it.
    out.set(userData_ ? userData_->c_str() : "");
}

void OMMultiTrinket::scriptGetWidth(OMScriptResult& out) { out.setInt(getBounds().width()); }
void OMMultiTrinket::scriptGetHeight(OMScriptResult& out) { out.setInt(getBounds().height()); }
