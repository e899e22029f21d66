// Rectangle intersection and union. The region tests of OMRect live with
// OMRegion, in omregion.cpp.
#include "omrect.h"

#include <algorithm>

OMRect& OMRect::operator&=(const OMRect& other) {
    if (!isSet())
        return *this;
    const int32_t l = std::max(left_, other.left_);
    const int32_t t = std::max(top_, other.top_);
    const int32_t r = std::min(right_, other.right_);
    const int32_t b = std::min(bottom_, other.bottom_);
    // Rectangles that only touch share no area: 0 to 10 and 10 to 20 give l = r = 10, and so the
    // empty rectangle.
    if (!other.isSet() || l >= r || t >= b)
        *this = OMEmptyRect;
    else
        set(l, t, r, b);
    return *this;
}

// The smallest rectangle around both. An unset side is left out, so its coordinates cannot stretch
// the result.
OMRect OMRect::operator|(const OMRect& other) const {
    if (!isSet())
        return other;
    if (!other.isSet())
        return *this;
    return OMRect(std::min(left_, other.left_), std::min(top_, other.top_),
                  std::max(right_, other.right_), std::max(bottom_, other.bottom_));
}
