// host::Region over pixman's 32-bit regions, which keep the same banded
// rectangle sets as the system's regions.
#include "host/drawing/region.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

namespace host {

struct Region::Impl {
    pixman_region32_t region;
};

namespace {

bool hasArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left < right && top < bottom;
}

// A rectangle without area gives the empty region (no reordering of edges).
void resetToRect(pixman_region32_t* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    pixman_region32_fini(r);
    if (hasArea(left, top, right, bottom)) {
        pixman_region32_init_rect(r, left, top,
                                  static_cast<unsigned>(int64_t(right) - left),
                                  static_cast<unsigned>(int64_t(bottom) - top));
    } else {
        pixman_region32_init(r);
    }
}

// Nothing is drawn outside plus or minus 32,767: the elliptic region keeps
// only the rows in that range (the bottom edge exclusive).
constexpr int64_t kMinDrawable = -32767;
constexpr int64_t kMaxDrawable = 32768;

using Wide = unsigned __int128;

// Row rule of the elliptic region. The ellipse is the one inscribed in the
// rectangle's outer edges: centre ((l + r) / 2, (t + b) / 2), half axes
// w / 2 and h / 2. A pixel belongs to it when its centre lies strictly
// inside, so each row's span is taken at the row's centre (y + 0.5).
// Worked in doubled coordinates to stay exact: with dx = 2x + 1 - (l + r)
// and dy = 2y + 1 - (t + b), the pixel is inside when
//     dx^2 h^2 + dy^2 w^2 < w^2 h^2.
// dx and dy only enter squared, so the shape is symmetric left to right and
// top to bottom. On top of that the four corner pixels of the rectangle are
// never inside (the test alone keeps them only for sides of 3 pixels or less).
//
// Returns the largest |dx| of the row's pixels inside the ellipse, or -1.
int64_t rowHalfSpan(int64_t w, int64_t h, int64_t dy) {
    const Wide hh = Wide(h) * Wide(h);
    const Wide ady = Wide(dy < 0 ? -dy : dy);
    const Wide limit = Wide(w) * Wide(w) * (hh - ady * ady);   // |dy| < h
    auto inside = [&](int64_t k) { return Wide(k) * Wide(k) * hh < limit; };

    // Estimate, then settle exactly.
    double est = double(w) * std::sqrt(std::max(0.0, 1.0 - double(dy) * double(dy) / (double(h) * double(h))));
    int64_t k = std::clamp<int64_t>(int64_t(est), 0, w);
    while (k > 0 && !inside(k))
        --k;
    while (k < w && inside(k + 1))
        ++k;
    if (!inside(k))
        return -1;
    // dx has the parity of w - 1 for every pixel of the row.
    if ((k & 1) != ((w - 1) & 1))
        --k;
    return k;
}

} // namespace

Region::Region() : impl_(new Impl) {
    pixman_region32_init(&impl_->region);
}

Region::Region(int32_t left, int32_t top, int32_t right, int32_t bottom) : Region() {
    setRect(left, top, right, bottom);
}

Region::Region(const Region& other) : Region() {
    *this = other;
}

Region& Region::operator=(const Region& other) {
    // Out of memory leaves a broken region behind: make it plainly empty.
    if (this != &other && !pixman_region32_copy(&impl_->region, &other.impl_->region)) {
        pixman_region32_fini(&impl_->region);
        pixman_region32_init(&impl_->region);
    }
    return *this;
}

Region::~Region() {
    pixman_region32_fini(&impl_->region);
    delete impl_;
}

void Region::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    resetToRect(&impl_->region, left, top, right, bottom);
}

void Region::setEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    pixman_region32_t* r = &impl_->region;
    if (!hasArea(left, top, right, bottom)) {
        resetToRect(r, 0, 0, 0, 0);
        return;
    }
    const int64_t w = int64_t(right) - left;
    const int64_t h = int64_t(bottom) - top;
    // Bounds come from data and scripts: only rows that can be drawn are
    // built, so a huge rectangle costs no more than the drawable range, and
    // equal neighbouring rows grow one rectangle.
    const int64_t firstRow = std::max<int64_t>(top, kMinDrawable);
    const int64_t endRow = std::min<int64_t>(bottom, kMaxDrawable);
    std::vector<pixman_box32_t> rows;
    for (int64_t y = firstRow; y < endRow; ++y) {
        const int64_t dy = 2 * y + 1 - (int64_t(top) + bottom);
        const int64_t k = rowHalfSpan(w, h, dy);
        if (k < 0)
            continue;
        int64_t inset = (w - 1 - k) / 2;
        if ((y == top || y == bottom - 1) && inset < 1)
            inset = 1;               // keep the corners out
        if (2 * inset >= w)
            continue;
        const int64_t x1 = left + inset;
        const int64_t x2 = right - inset;
        if (!rows.empty() && rows.back().y2 == y && rows.back().x1 == x1 && rows.back().x2 == x2) {
            rows.back().y2 = int32_t(y + 1);
            continue;
        }
        rows.push_back({int32_t(x1), int32_t(y), int32_t(x2), int32_t(y + 1)});
    }
    pixman_region32_fini(r);
    // Equal neighbouring rows are merged into one band here.
    if (!pixman_region32_init_rects(r, rows.data(), int(rows.size())))
        pixman_region32_init(r);
}

bool Region::combine(const Region& a, const Region* b, CombineMode mode) {
    pixman_region32_t* dst = &impl_->region;
    pixman_region32_t empty;
    pixman_region32_init(&empty);
    const pixman_region32_t* src1 = &a.impl_->region;
    const pixman_region32_t* src2 = b ? &b->impl_->region : &empty;   // a missing b is empty

    pixman_bool_t ok = 1;
    switch (mode) {
    case CombineMode::Copy: ok = pixman_region32_copy(dst, src1); break;
    case CombineMode::Or:   ok = pixman_region32_union(dst, src1, src2); break;
    case CombineMode::Diff: ok = pixman_region32_subtract(dst, src1, src2); break;
    case CombineMode::And:  ok = pixman_region32_intersect(dst, src1, src2); break;
    }
    pixman_region32_fini(&empty);
    if (!ok) {
        // Out of memory: pixman leaves a broken region; make it plainly empty.
        pixman_region32_fini(dst);
        pixman_region32_init(dst);
        return false;
    }
    return !isEmpty();
}

void Region::offset(int32_t dx, int32_t dy) {
    pixman_region32_translate(&impl_->region, dx, dy);
}

bool Region::isEmpty() const {
    return !pixman_region32_not_empty(&impl_->region);
}

RegionRect Region::extents() const {
    if (isEmpty())
        return {0, 0, 0, 0};
    const pixman_box32_t* e = pixman_region32_extents(&impl_->region);
    return {e->x1, e->y1, e->x2, e->y2};
}

bool Region::containsPoint(int32_t x, int32_t y) const {
    return pixman_region32_contains_point(&impl_->region, x, y, nullptr);
}

bool Region::intersectsRect(const RegionRect& r) const {
    if (!hasArea(r.left, r.top, r.right, r.bottom) || isEmpty())
        return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    return pixman_region32_contains_rectangle(&impl_->region, &box) != PIXMAN_REGION_OUT;
}

bool Region::containsRect(const RegionRect& r) const {
    // A rectangle without area holds no pixel, so none of it lies outside.
    if (!hasArea(r.left, r.top, r.right, r.bottom))
        return true;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    return pixman_region32_contains_rectangle(&impl_->region, &box) == PIXMAN_REGION_IN;
}

bool Region::equals(const Region& other) const {
    // pixman compares the extents too, which an empty region may keep stale.
    const bool e1 = isEmpty(), e2 = other.isEmpty();
    if (e1 || e2)
        return e1 && e2;
    return pixman_region32_equal(&impl_->region, &other.impl_->region);
}

std::vector<RegionRect> Region::rects() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&impl_->region, &n);
    std::vector<RegionRect> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

} // namespace host
