#pragma once
// An owned system region. A null handle is the empty region; after a
// difference or an intersection with nothing left the handle is deleted, so
// an empty result is always a null handle.
#include <cstdint>

#include "host/drawing/region.h"
#include "omrect.h"

class OMRegion {
public:
    OMRegion() : handle_(nullptr) {}
    OMRegion(const OMRegion& other);
    // The rectangle, or the ellipse inscribed in it.
    explicit OMRegion(const OMRect& rect, bool elliptic = false) : handle_(nullptr) {
        set(rect.left(), rect.top(), rect.right(), rect.bottom(), elliptic);
    }
    ~OMRegion() { delete handle_; }

    void set(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic = false);
    OMRegion& operator=(const OMRegion& other);
    OMRegion& operator=(const OMRect& rect);
    void clear() { delete handle_; handle_ = nullptr; }
    bool isSet() const { return handle_ != nullptr; }
    // The empty rectangle for an empty region.
    OMRect boundingBox() const;

    OMRegion& operator|=(const OMRegion& other);
    OMRegion& operator-=(const OMRegion& other);
    OMRegion& operator&=(const OMRegion& other);
    OMRegion operator&(const OMRegion& other) const { OMRegion r(*this); r &= other; return r; }

    // As OMRect::intersects with a region.
    bool intersects(const OMRect& rect) const { return rect.intersects(*this); }
    // An empty region intersects nothing, not even itself.
    bool intersects(const OMRegion& other) const;

    // The system handle, for clipping and drawing; null when empty.
    host::Region* handle() const { return handle_; }

private:
    host::Region* handle_;
};
