#pragma once
// A system region: a banded set of rectangles, as Windows keeps regions.
// A thin layer over pixman's 32-bit regions. Rectangles are (left, top,
// right, bottom) with right and bottom exclusive.
#include <cstdint>
#include <vector>

namespace host {

struct RegionRect {
    int32_t left, top, right, bottom;
    bool operator==(const RegionRect&) const = default;
};

enum class CombineMode { Copy, Or, Diff, And };

class Region {
public:
    Region();
    Region(int32_t left, int32_t top, int32_t right, int32_t bottom);
    Region(const Region& other);
    Region& operator=(const Region& other);
    ~Region();

    // A rectangle without area (right <= left or bottom <= top) gives the
    // empty region.
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The ellipse inscribed in the rectangle, built as rows of rectangles the
    // way the system's elliptic region is.
    void setEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // this := a op b (a and b may be this; a null b is the empty region and
    // Copy ignores it). Returns false when the result is empty.
    bool combine(const Region& a, const Region* b, CombineMode mode);
    void offset(int32_t dx, int32_t dy);

    bool isEmpty() const;
    // The bounding box; (0, 0, 0, 0) when empty.
    RegionRect extents() const;
    bool containsPoint(int32_t x, int32_t y) const;
    // Any part of the rectangle in the region (never for a rectangle without
    // area).
    bool intersectsRect(const RegionRect& r) const;
    // The whole rectangle in the region (always for a rectangle without area).
    bool containsRect(const RegionRect& r) const;
    bool equals(const Region& other) const;
    // The bands' rectangles, top to bottom, left to right.
    std::vector<RegionRect> rects() const;

    // Opaque storage for the pixman region (kept out of this header).
    struct Impl;
    Impl* impl() const { return impl_; }

private:
    Impl* impl_;
};

} // namespace host
