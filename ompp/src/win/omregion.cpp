// Region set operations over the system's region combination, and the
// region tests of OMRect.
#include "omregion.h"

namespace {

host::RegionRect toRegionRect(const OMRect& r) {
    return {r.left(), r.top(), r.right(), r.bottom()};
}

} // namespace

OMRegion::OMRegion(const OMRegion& other)
    : handle_(other.handle_ ? new host::Region(*other.handle_) : nullptr) {}

void OMRegion::set(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic) {
    if (elliptic) {
        auto* ellipse = new host::Region;
        ellipse->setEllipse(left, top, right, bottom);
        delete handle_;
        handle_ = ellipse;
        return;
    }
    if (!handle_)
        handle_ = new host::Region;
    handle_->setRect(left, top, right, bottom);
}

OMRegion& OMRegion::operator=(const OMRegion& other) {
    if (this == &other)
        return *this;
    if (!other.handle_) {
        clear();
        return *this;
    }
    if (!handle_)
        handle_ = new host::Region;
    handle_->combine(*other.handle_, nullptr, host::CombineMode::Copy);
    return *this;
}

OMRegion& OMRegion::operator=(const OMRect& rect) {
    set(rect.left(), rect.top(), rect.right(), rect.bottom(), false);
    return *this;
}

OMRect OMRegion::boundingBox() const {
    // A handle holding no area (from a rectangle without area) counts as
    // empty too, so it never adds (0, 0, 0, 0) to a union of boxes.
    if (!handle_ || handle_->isEmpty())
        return OMEmptyRect;
    const host::RegionRect e = handle_->extents();
    return OMRect(e.left, e.top, e.right, e.bottom);
}

OMRegion& OMRegion::operator|=(const OMRegion& other) {
    if (!other.handle_)
        return *this;
    if (!handle_)
        return *this = other;
    if (!handle_->combine(*handle_, other.handle_, host::CombineMode::Or))
        clear();
    return *this;
}

OMRegion& OMRegion::operator-=(const OMRegion& other) {
    if (!handle_ || !other.handle_)
        return *this;
    if (!handle_->combine(*handle_, other.handle_, host::CombineMode::Diff))
        clear();
    return *this;
}

OMRegion& OMRegion::operator&=(const OMRegion& other) {
    if (!handle_)
        return *this;
    if (!other.handle_ || !handle_->combine(*handle_, other.handle_, host::CombineMode::And))
        clear();
    return *this;
}

bool OMRegion::intersects(const OMRegion& other) const {
    if (!handle_)
        return false;
    if (handle_ == other.handle_)
        return !handle_->isEmpty();
    if (!other.handle_)
        return false;
    host::Region common;
    return common.combine(*handle_, other.handle_, host::CombineMode::And);
}

bool OMRect::intersects(const OMRegion& region) const {
    if (right_ < left_ || bottom_ < top_ || !region.handle())
        return false;
    return region.handle()->intersectsRect(toRegionRect(*this));
}

bool OMRect::isInside(const OMRegion& region) const {
    if (!isSet())
        return true;
    if (!region.handle())
        return false;
    // The rectangle joined with the region gives the region back exactly
    // when the whole rectangle already lies in it.
    return region.handle()->containsRect(toRegionRect(*this));
}
