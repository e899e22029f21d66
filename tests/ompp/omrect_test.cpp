/*
 * Pins down the arithmetic of OMRect and OMPoint and the set operations of OMRegion. Right and
 * bottom edges lie outside a rectangle, (0, 0, -1, -1) is the one empty rectangle, and an unset
 * region has a null handle. Region results are compared mostly through boundingBox(), with point
 * and isInside checks where a box cannot show the real shape.
 */
#include "omrect.h"
#include "omregion.h"

#include <gtest/gtest.h>

// Stands in the global namespace beside OMRect so that argument-dependent lookup finds it from
// gtest's templates; moved into the unnamed namespace below, it would not be found there.
static std::ostream& operator<<(std::ostream& os, const OMRect& r) {
    return os << "(" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << ")";
}

namespace {

OMRegion rectRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
    return OMRegion(OMRect(l, t, r, b));
}

} // namespace

// Four 32-bit edges make 16 bytes and two coordinates make 8, which leaves no room for padding or
// a virtual table pointer.
static_assert(sizeof(OMRect) == 16 && sizeof(OMPoint) == 8, "laid out as the system's rectangle and point");
// Being compile-time checks, these also require the constructors, the comparison and isSet() to
// stay usable in constant expressions.
static_assert(OMEmptyRect == OMRect(0, 0, -1, -1));
static_assert(!OMRect().isSet());

TEST(OMRect, DefaultsAccessorsAndEmptiness) {
    OMRect r;
    EXPECT_EQ(r, OMEmptyRect);
    EXPECT_FALSE(r.isSet());
    EXPECT_TRUE(OMRect(0, 0, 0, 0).isSet());   // not the empty rectangle
    // Differs from the empty rectangle in its bottom alone and still counts as set, although its
    // width is -1: isSet() is no test of area.
    EXPECT_TRUE(OMRect(0, 0, -1, 0).isSet());

    r.set(1, 2, 11, 22);
    // Width is right minus left, 11 - 1 = 10, with nothing added for the edge.
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 20);
    r.setLeft(-4);
    r.setTop(-5);
    r.setRight(6);
    r.setBottom(7);
    EXPECT_EQ(r, OMRect(-4, -5, 6, 7));
    EXPECT_NE(r, OMRect(-4, -5, 6, 8));
    OMRect copy(r);
    // Assigning through a reference gives a self-assignment that compilers do not warn about.
    const OMRect& itself = copy;
    copy = itself;
    EXPECT_EQ(copy, r);
}

TEST(OMRect, InsetAndOffset) {
    OMRect r(10, 10, 20, 30);
    // A positive inset moves all four edges inwards: 10 + 2, 10 + 3, 20 - 2, 30 - 3. A negative
    // one grows the rectangle, so left goes from 12 to 8 and right from 18 to 22.
    r.inset(2, 3);
    EXPECT_EQ(r, OMRect(12, 13, 18, 27));
    r.inset(-4, -5);
    EXPECT_EQ(r, OMRect(8, 8, 22, 32));
    r.offset(-8, 2);
    EXPECT_EQ(r, OMRect(0, 10, 14, 34));

    OMRect empty;
    // Offset must leave the empty rectangle alone; moved to (5, 5, 4, 4) it would no longer equal
    // OMEmptyRect and would count as set.
    empty.offset(5, 5);
    EXPECT_EQ(empty, OMEmptyRect);
    OMRect point(0, 0, 0, 0);
    point.offset(5, 5);
    EXPECT_EQ(point, OMRect(5, 5, 5, 5));
}

TEST(OMRect, ContainsExcludesRightAndBottom) {
    const OMRect r(0, 0, 10, 20);
    struct Case { int32_t x, y; bool in; };
    // (9, 19) is the last point inside a 10 by 20 rectangle, so rectangles that touch share no
    // point.
    const Case cases[] = {
        {0, 0, true}, {9, 19, true}, {10, 20, false}, {10, 0, false}, {0, 20, false}, {-1, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(OMPoint(c.x, c.y)), c.in) << c.x << ", " << c.y;
    EXPECT_FALSE(OMEmptyRect.contains(OMPoint(0, 0)));
    EXPECT_FALSE(OMEmptyRect.contains(OMPoint(-1, -1)));
}

TEST(OMRect, IntersectionAndUnion) {
    struct Case {
        OMRect a, b;
        bool intersects;
        // both is the smallest box around a and b, not their exact area: (-5, -5, 0, 0) and (20,
        // 20, 30, 30) give (-5, -5, 30, 30), gap included.
        OMRect common, both;
    };
    const Case cases[] = {
        // Touching along an edge: no pixel in common.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, OMEmptyRect, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, OMEmptyRect, {0, 0, 10, 20}},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, false, OMEmptyRect, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {{-5, -5, 0, 0}, {20, 20, 30, 30}, false, OMEmptyRect, {-5, -5, 30, 30}},
        // The empty rectangle is neutral in a union, and nothing in common.
        {OMEmptyRect, {5, 5, 8, 8}, false, OMEmptyRect, {5, 5, 8, 8}},
        {{5, 5, 8, 8}, OMEmptyRect, false, OMEmptyRect, {5, 5, 8, 8}},
        {OMEmptyRect, OMEmptyRect, false, OMEmptyRect, OMEmptyRect},
        // (0, 0, 0, 0) is a point at the origin, not the empty rectangle.
        {{0, 0, 0, 0}, {5, 5, 8, 8}, false, OMEmptyRect, {0, 0, 8, 8}},
        {{0, 0, 0, 0}, {-5, -5, 5, 5}, true, OMEmptyRect, {-5, -5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " with " << c.b);
        // This can be true while the common part is empty: the point (0, 0, 0, 0) intersects (-5,
        // -5, 5, 5), but the result without area comes back as OMEmptyRect.
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.a & c.b, c.common);
        EXPECT_EQ(c.a | c.b, c.both);
        OMRect inPlace = c.a;
        inPlace &= c.b;
        EXPECT_EQ(inPlace, c.common);
    }
}

TEST(OMRect, IsInsideRectangle) {
    const OMRect outer(0, 0, 10, 10);
    EXPECT_TRUE(outer.isInside(outer));
    EXPECT_TRUE(OMRect(2, 2, 8, 8).isInside(outer));
    // Shared edges are allowed, so a right edge of 10 is inside while 11 in the next check is not.
    EXPECT_TRUE(OMRect(0, 0, 10, 5).isInside(outer));
    EXPECT_FALSE(OMRect(5, 5, 11, 8).isInside(outer));
    EXPECT_FALSE(outer.isInside(OMRect(2, 2, 8, 8)));
    EXPECT_TRUE(OMEmptyRect.isInside(outer));
}

TEST(OMPoint, ValuesAndComparison) {
    OMPoint p;
    EXPECT_EQ(p.x(), 0);
    EXPECT_EQ(p.y(), 0);
    p.set(3, -4);
    EXPECT_FALSE(p != OMPoint(3, -4));
    p.setX(5);
    EXPECT_TRUE(p != OMPoint(3, -4));
    p.setY(6);
    EXPECT_EQ(p.x(), 5);
    EXPECT_EQ(p.y(), 6);
    OMPoint q(p);
    const OMPoint& itself = q;
    q = itself;
    EXPECT_FALSE(q != p);
    // One differing coordinate is enough, here y.
    EXPECT_TRUE(OMPoint(1, 0) != OMPoint(1, 1));
}

TEST(OMRegion, EmptyRegionIsNullHandle) {
    OMRegion r;
    EXPECT_FALSE(r.isSet());
    EXPECT_EQ(r.handle(), nullptr);
    EXPECT_EQ(r.boundingBox(), OMEmptyRect);

    r = OMRect(1, 2, 3, 4);
    EXPECT_TRUE(r.isSet());
    EXPECT_EQ(r.boundingBox(), OMRect(1, 2, 3, 4));
    r.clear();
    EXPECT_FALSE(r.isSet());

    // The area of the empty rectangle has no box, never (0, 0, 0, 0).
    r = OMEmptyRect;
    EXPECT_EQ(r.boundingBox(), OMEmptyRect);
}

TEST(OMRegion, AssignmentAndCopies) {
    OMRegion a = rectRegion(0, 0, 10, 10);
    OMRegion b(a);
    ASSERT_TRUE(b.isSet());
    // A copy gets a handle of its own with an equal area, so changing one region cannot alter the
    // other.
    EXPECT_NE(b.handle(), a.handle());
    EXPECT_TRUE(b.handle()->equals(*a.handle()));

    const OMRegion& itself = a;
    // Self-assignment must not lose the area, as it would if the old handle were released before
    // being copied.
    a = itself;
    EXPECT_EQ(a.boundingBox(), OMRect(0, 0, 10, 10));

    OMRegion c;
    c = a;                        // a handle is made for the copy
    a.set(20, 20, 30, 30);
    EXPECT_EQ(c.boundingBox(), OMRect(0, 0, 10, 10));
    EXPECT_EQ(a.boundingBox(), OMRect(20, 20, 30, 30));

    c = OMRegion();               // copying the empty region empties
    EXPECT_FALSE(c.isSet());
    // Without the extra parentheses this would declare a function instead of a region.
    OMRegion d((OMRegion()));
    EXPECT_FALSE(d.isSet());
}

TEST(OMRegion, UnionRules) {
    OMRegion empty;
    empty |= rectRegion(5, 5, 8, 8);          // empty left side takes a copy
    EXPECT_EQ(empty.boundingBox(), OMRect(5, 5, 8, 8));

    OMRegion r = rectRegion(0, 0, 10, 10);
    // Remembered to show that a union with an empty region keeps the very same handle, not just an
    // equal area.
    const host::Region* handle = r.handle();
    r |= OMRegion();                          // empty right side: nothing changes
    EXPECT_EQ(r.handle(), handle);
    EXPECT_EQ(r.boundingBox(), OMRect(0, 0, 10, 10));

    r |= rectRegion(20, 0, 30, 5);
    EXPECT_EQ(r.boundingBox(), OMRect(0, 0, 30, 10));
    // The box spans 0 to 30, but x = 15 falls in the gap between 10 and 20, so the region keeps
    // its true shape.
    EXPECT_FALSE(r.handle()->containsPoint(15, 2));
}

TEST(OMRegion, DifferenceRules) {
    OMRegion r = rectRegion(0, 0, 10, 10);
    const OMRegion& itself = r;
    r -= itself;                              // minus itself: nothing left
    EXPECT_FALSE(r.isSet());

    OMRegion a = rectRegion(0, 0, 10, 10);
    // Subtracting a larger area leaves the region unset, rather than holding a handle to an empty
    // area.
    a -= rectRegion(0, 0, 20, 20);
    EXPECT_FALSE(a.isSet());

    OMRegion b = rectRegion(0, 0, 10, 10);
    b -= OMRegion();
    EXPECT_EQ(b.boundingBox(), OMRect(0, 0, 10, 10));
    b -= rectRegion(0, 0, 10, 4);
    EXPECT_EQ(b.boundingBox(), OMRect(0, 4, 10, 10));

    OMRegion empty;
    empty -= rectRegion(0, 0, 10, 10);
    EXPECT_FALSE(empty.isSet());
}

TEST(OMRegion, IntersectionRules) {
    OMRegion empty;
    empty &= rectRegion(0, 0, 10, 10);
    EXPECT_FALSE(empty.isSet());

    OMRegion r = rectRegion(0, 0, 10, 10);
    r &= OMRegion();
    EXPECT_FALSE(r.isSet());

    OMRegion touching = rectRegion(0, 0, 10, 10);
    touching &= rectRegion(10, 0, 20, 10);
    // x = 10 belongs to the second rectangle only, so nothing is left and the region becomes
    // unset.
    EXPECT_FALSE(touching.isSet());

    const OMRegion a = rectRegion(0, 0, 10, 10);
    const OMRegion b = rectRegion(5, -5, 15, 5);
    const OMRegion common = a & b;
    // The larger left and top and the smaller right and bottom win: max(0, 5), max(0, -5), min(10,
    // 15), min(10, 5).
    EXPECT_EQ(common.boundingBox(), OMRect(5, 0, 10, 5));
    EXPECT_EQ(a.boundingBox(), OMRect(0, 0, 10, 10));   // operands unchanged
    EXPECT_EQ(b.boundingBox(), OMRect(5, -5, 15, 5));
}

TEST(OMRegion, EllipseKeepsCornersOut) {
    // The true flag makes an ellipse that fills the rectangle; its box is still the full
    // rectangle, so only the corner checks below tell the two shapes apart.
    const OMRegion e(OMRect(0, 0, 10, 20), true);
    ASSERT_TRUE(e.isSet());
    EXPECT_EQ(e.boundingBox(), OMRect(0, 0, 10, 20));
    for (const OMRect& corner : {OMRect(0, 0, 1, 1), OMRect(9, 0, 10, 1), OMRect(0, 19, 1, 20), OMRect(9, 19, 10, 20)}) {
        EXPECT_FALSE(e.intersects(corner)) << corner;
        EXPECT_FALSE(corner.isInside(e)) << corner;
    }
    EXPECT_TRUE(OMRect(3, 8, 7, 12).isInside(e));
    EXPECT_FALSE(OMRect(0, 0, 10, 20).isInside(e));

    // Switching back to a rectangle.
    OMRegion r(OMRect(0, 0, 10, 20), true);
    r.set(0, 0, 10, 20, false);
    EXPECT_TRUE(OMRect(0, 0, 10, 20).isInside(r));
}

TEST(OMRegion, IntersectsRules) {
    const OMRegion region = rectRegion(0, 0, 10, 10);
    const OMRegion empty;
    struct RectCase { const char* name; OMRect rect; bool withRegion; };
    const RectCase rects[] = {
        {"overlapping", {5, 5, 15, 15}, true},
        {"inside", {2, 2, 3, 3}, true},
        {"touching", {10, 0, 20, 10}, false},
        {"apart", {20, 20, 30, 30}, false},
        {"inverted", {8, 8, 2, 2}, false},
        {"empty rectangle", OMEmptyRect, false},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.intersects(region), c.withRegion);
        // Both directions must agree, also for the inverted rectangle, whose left edge 8 lies
        // beyond its right edge 2.
        EXPECT_EQ(region.intersects(c.rect), c.withRegion);
        EXPECT_FALSE(c.rect.intersects(empty));
        EXPECT_FALSE(empty.intersects(c.rect));
    }

    // Holding references lets the first row pass one and the same object on both sides; the
    // regions must outlive the table.
    struct RegionCase { const char* name; const OMRegion& a; const OMRegion& b; bool result; };
    const OMRegion overlapping = rectRegion(9, 9, 12, 12);
    const OMRegion touching = rectRegion(10, 0, 12, 10);
    const RegionCase regions[] = {
        {"itself", region, region, true},
        {"overlapping", region, overlapping, true},
        {"touching", region, touching, false},
        {"with the empty region", region, empty, false},
        {"empty with a region", empty, region, false},   // an empty region intersects nothing
        {"empty with itself", empty, empty, false},
    };
    for (const RegionCase& c : regions)
        EXPECT_EQ(c.a.intersects(c.b), c.result) << c.name;
}

TEST(OMRegion, RectangleIsInsideRegion) {
    OMRegion two = rectRegion(0, 0, 10, 10);
    // The halves meet at x = 10, and a rectangle across that seam counts as inside although
    // neither half holds it alone.
    two |= rectRegion(10, 0, 20, 10);
    struct Case { const char* name; OMRect rect; bool inside; };
    const Case cases[] = {
        {"across the seam", {5, 2, 15, 8}, true},
        {"whole", {0, 0, 20, 10}, true},
        {"hanging out", {15, 5, 25, 8}, false},
        {"apart", {30, 30, 40, 40}, false},
        {"empty rectangle", OMEmptyRect, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect.isInside(two), c.inside) << c.name;

    // The empty rectangle is inside even an empty region, although it intersects nothing.
    EXPECT_TRUE(OMEmptyRect.isInside(OMRegion()));
    EXPECT_FALSE(OMRect(0, 0, 1, 1).isInside(OMRegion()));
}
