#pragma once
// The engine's rectangles and points: plain values laid out as the system's
// rectangle and point. Rectangles are (left, top, right, bottom) with the
// right and bottom edges exclusive; (0, 0, -1, -1) is the empty rectangle.
#include <cstdint>

class OMRegion;

// A sum or product worked out in 64 bits, held at the ends of the 32-bit
// range: coordinates a script or a file gives can be anything.
constexpr int32_t OMClamp32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

class OMPoint {
public:
    constexpr OMPoint() : x_(0), y_(0) {}
    constexpr OMPoint(int32_t x, int32_t y) : x_(x), y_(y) {}
    constexpr OMPoint(const OMPoint&) = default;
    OMPoint& operator=(const OMPoint&) = default;

    void set(int32_t x, int32_t y) { x_ = x; y_ = y; }
    void setX(int32_t x) { x_ = x; }
    void setY(int32_t y) { y_ = y; }
    constexpr int32_t x() const { return x_; }
    constexpr int32_t y() const { return y_; }

    constexpr bool operator!=(const OMPoint& other) const { return x_ != other.x_ || y_ != other.y_; }

private:
    int32_t x_;
    int32_t y_;
};

class OMRect {
public:
    // The default rectangle is the empty rectangle.
    constexpr OMRect() : left_(0), top_(0), right_(-1), bottom_(-1) {}
    constexpr OMRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}
    constexpr OMRect(const OMRect&) = default;
    OMRect& operator=(const OMRect&) = default;

    void set(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        left_ = left; top_ = top; right_ = right; bottom_ = bottom;
    }
    constexpr int32_t left() const { return left_; }
    constexpr int32_t top() const { return top_; }
    constexpr int32_t right() const { return right_; }
    constexpr int32_t bottom() const { return bottom_; }
    void setLeft(int32_t v) { left_ = v; }
    void setTop(int32_t v) { top_ = v; }
    void setRight(int32_t v) { right_ = v; }
    void setBottom(int32_t v) { bottom_ = v; }
    // Wraps like the 32-bit arithmetic of the system for extreme edges.
    constexpr int32_t width() const { return int32_t(uint32_t(right_) - uint32_t(left_)); }
    constexpr int32_t height() const { return int32_t(uint32_t(bottom_) - uint32_t(top_)); }

    constexpr bool operator==(const OMRect& o) const {
        return left_ == o.left_ && top_ == o.top_ && right_ == o.right_ && bottom_ == o.bottom_;
    }
    constexpr bool operator!=(const OMRect& o) const { return !(*this == o); }
    // Differs from the empty rectangle.
    constexpr bool isSet() const;

    // Negative values grow the rectangle.
    void inset(int32_t dx, int32_t dy) { left_ += dx; top_ += dy; right_ -= dx; bottom_ -= dy; }
    // The empty rectangle stays where it is.
    void offset(int32_t dx, int32_t dy);

    bool contains(const OMPoint& p) const;
    // Rectangles that only touch along an edge do not intersect.
    constexpr bool intersects(const OMRect& o) const {
        return o.right_ > left_ && o.left_ < right_ && o.bottom_ > top_ && o.top_ < bottom_;
    }
    // False for an inverted rectangle or an empty region.
    bool intersects(const OMRegion& region) const;

    // Intersection; never (0, 0, 0, 0): nothing in common is the empty rectangle.
    OMRect& operator&=(const OMRect& other);
    OMRect operator&(const OMRect& other) const { OMRect r(*this); r &= other; return r; }
    // The smallest rectangle holding both; the empty rectangle is neutral.
    OMRect operator|(const OMRect& other) const;

    bool isInside(const OMRect& other) const { return *this == other || (*this | other) == other; }
    // True for the empty rectangle, false for an empty region.
    bool isInside(const OMRegion& region) const;

private:
    int32_t left_;
    int32_t top_;
    int32_t right_;
    int32_t bottom_;
};

// The one empty rectangle every emptiness test compares with. A constant, so
// it is ready before any static initialiser that uses it.
inline constexpr OMRect OMEmptyRect{0, 0, -1, -1};

constexpr bool OMRect::isSet() const { return *this != OMEmptyRect; }

inline void OMRect::offset(int32_t dx, int32_t dy) {
    if (isSet()) {
        left_ = OMClamp32(int64_t(left_) + dx);
        top_ = OMClamp32(int64_t(top_) + dy);
        right_ = OMClamp32(int64_t(right_) + dx);
        bottom_ = OMClamp32(int64_t(bottom_) + dy);
    }
}

inline bool OMRect::contains(const OMPoint& p) const {
    return isSet() && left_ <= p.x() && p.x() < right_ && top_ <= p.y() && p.y() < bottom_;
}
