/*
 * Checks regions as lists of half-open rectangles: right and bottom edges lie just outside.
 * Combined shapes are compared with exact lists in banded form, ordered from top to bottom and
 * then left to right, with neighbours merged, so that one shape has one list. Ellipses are
 * compared with hand-written rows, with a pixel-by-pixel calculation and with their own mirrored
 * or moved copies. The last tests go to the ends of the int range, where the rows kept are limited
 * and the edges must still be exact.
 */
#include "host/drawing/region.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

using host::CombineMode;
using host::Region;
using host::RegionRect;

namespace host {

// Lives in namespace host so that argument-dependent lookup finds it when googletest prints a
// rectangle or a trace message is built from one.
static std::ostream& operator<<(std::ostream& os, const RegionRect& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

} // namespace host

namespace {

using Rects = std::vector<RegionRect>;

// The pixels of a region, as (x, y) pairs.
std::set<std::pair<int, int>> pixels(const Region& r) {
    // Works for any list of rectangles, since a pixel covered twice is held once. The cost grows
    // with the area, so it suits small regions.
    std::set<std::pair<int, int>> out;
    for (const RegionRect& b : r.rects())
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(Region, SetOperationsGiveBandedRectangles) {
    // notEmpty is the expected return value of combine, which tells whether the result has any
    // area.
    struct Case {
        const char* name;
        RegionRect a, b;
        CombineMode mode;
        bool notEmpty;
        Rects bands;
    };
    // A new band starts wherever the horizontal spans change. In "hole punched" rows 0 to 2 are
    // full, rows 3 to 5 split into 0-3 and 6-10, and rows 6 to 9 are full again, which makes four
    // rectangles.
    const Case cases[] = {
        {"overlapping union", {0, 0, 10, 10}, {5, 5, 15, 15}, CombineMode::Or, true,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"side by side union merges", {0, 0, 10, 10}, {10, 0, 20, 10}, CombineMode::Or, true,
         {{0, 0, 20, 10}}},
        {"hole punched", {0, 0, 10, 10}, {3, 3, 6, 6}, CombineMode::Diff, true,
         {{0, 0, 10, 3}, {0, 3, 3, 6}, {6, 3, 10, 6}, {0, 6, 10, 10}}},
        {"subtract everything", {2, 2, 4, 4}, {0, 0, 10, 10}, CombineMode::Diff, false, {}},
        {"intersection", {0, 0, 10, 10}, {5, -5, 15, 5}, CombineMode::And, true, {{5, 0, 10, 5}}},
        {"touching edges meet nowhere", {0, 0, 10, 10}, {10, 0, 20, 10}, CombineMode::And, false, {}},
        {"copy ignores b", {1, 2, 3, 4}, {50, 50, 60, 60}, CombineMode::Copy, true, {{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region a(c.a.left, c.a.top, c.a.right, c.a.bottom);
        Region b(c.b.left, c.b.top, c.b.right, c.b.bottom);
        Region out(100, 100, 200, 200);   // whatever was there is replaced
        EXPECT_EQ(out.combine(a, &b, c.mode), c.notEmpty);
        EXPECT_EQ(out.rects(), c.bands);
        EXPECT_EQ(out.isEmpty(), !c.notEmpty);
    }
}

TEST(Region, CombineWithItselfAndWithoutSecondRegion) {
    Region r(0, 0, 10, 10);
    // Target and both operands are one object, so combine has to finish reading its inputs before
    // it replaces the result.
    EXPECT_TRUE(r.combine(r, &r, CombineMode::Or));
    EXPECT_EQ(r.rects(), (Rects{{0, 0, 10, 10}}));
    EXPECT_TRUE(r.combine(r, &r, CombineMode::And));
    EXPECT_EQ(r.rects(), (Rects{{0, 0, 10, 10}}));
    EXPECT_TRUE(r.combine(r, nullptr, CombineMode::Or));   // null is the empty region
    EXPECT_TRUE(r.combine(r, nullptr, CombineMode::Diff));
    EXPECT_EQ(r.rects(), (Rects{{0, 0, 10, 10}}));
    // Comes last because it empties r, which the calls before it must leave unchanged.
    EXPECT_FALSE(r.combine(r, nullptr, CombineMode::And));
    EXPECT_TRUE(r.isEmpty());

    Region s(0, 0, 10, 10);
    EXPECT_FALSE(s.combine(s, &s, CombineMode::Diff));
    EXPECT_TRUE(s.isEmpty());
}

TEST(Region, RectanglesWithoutAreaAreEmpty) {
    // Besides zero width and zero height there are inverted rectangles, whose edges aren't swapped
    // into order: they count as empty.
    const RegionRect cases[] = {{0, 0, -1, -1}, {0, 0, 0, 0}, {5, 5, 5, 10}, {5, 5, 10, 5}, {10, 10, 0, 0}};
    for (const RegionRect& c : cases) {
        SCOPED_TRACE(testing::Message() << c);
        Region r(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(r.isEmpty());
        EXPECT_EQ(r.extents(), (RegionRect{0, 0, 0, 0}));
        EXPECT_TRUE(r.rects().empty());
        Region e;
        e.setEllipse(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(e.isEmpty());
    }
}

TEST(Region, ExtentsAndOffset) {
    Region a(0, 0, 10, 10), b(20, 30, 25, 40);
    a.combine(a, &b, CombineMode::Or);
    // The extents also cover the gap between the two rectangles, which belongs to neither.
    EXPECT_EQ(a.extents(), (RegionRect{0, 0, 25, 40}));
    a.offset(-5, 7);
    EXPECT_EQ(a.extents(), (RegionRect{-5, 7, 20, 47}));
    // Both rectangles move by the same amounts: 20 - 5 = 15 and 30 + 7 = 37 give the corner of the
    // second.
    EXPECT_EQ(a.rects(), (Rects{{-5, 7, 5, 17}, {15, 37, 20, 47}}));

    Region far(100, 100, 110, 110);
    a.combine(a, &far, CombineMode::And);
    // After an intersection without common pixels the extents go back to zeros instead of keeping
    // the former box.
    EXPECT_EQ(a.extents(), (RegionRect{0, 0, 0, 0}));
}

TEST(Region, PointAndRectangleTests) {
    // An L shape: (0,0)-(10,5) over (0,5)-(5,10).
    Region l(0, 0, 10, 5), foot(0, 5, 5, 10);
    // The target is also the first operand, so l itself becomes the L shape, with a notch at
    // (5,5)-(10,10).
    l.combine(l, &foot, CombineMode::Or);

    struct PointCase { int x, y; bool in; };
    // (9,4) is the last pixel of the upper arm and (10,0) is already outside, because right edges
    // are exclusive; (5,5) is the first pixel of the notch.
    const PointCase points[] = {
        {0, 0, true}, {9, 4, true}, {10, 0, false}, {4, 9, true}, {5, 5, false}, {0, 10, false}, {-1, 0, false},
    };
    for (const PointCase& p : points)
        EXPECT_EQ(l.containsPoint(p.x, p.y), p.in) << p.x << ", " << p.y;

    struct RectCase { RegionRect r; bool intersects, contains; };
    // Intersecting takes one common pixel, containing takes all of them: (9,4)-(11,6) shares just
    // pixel (9,4) and so intersects without being contained.
    const RectCase rects[] = {
        {{0, 0, 10, 10}, true, false},    // the bounding box holds the notch
        {{0, 0, 5, 10}, true, true},      // across two bands
        {{5, 5, 10, 10}, false, false},   // the notch itself
        {{9, 4, 11, 6}, true, false},
        {{10, 0, 20, 5}, false, false},   // touching the right edge
        {{3, 3, 3, 8}, false, true},      // no area: no pixel in, none out
        {{8, 8, 2, 2}, false, true},      // inverted: no area either
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(testing::Message() << c.r);
        EXPECT_EQ(l.intersectsRect(c.r), c.intersects);
        EXPECT_EQ(l.containsRect(c.r), c.contains);
    }

    Region empty;
    EXPECT_FALSE(empty.intersectsRect({0, 0, 10, 10}));
    EXPECT_FALSE(empty.containsRect({0, 0, 10, 10}));
    EXPECT_FALSE(empty.containsPoint(0, 0));
}

TEST(Region, EqualityComparesShapesNotHistory) {
    Region whole(0, 0, 20, 10);
    Region halves(0, 0, 10, 10), right(10, 0, 20, 10);
    // The halves meet at x = 10 and merge into one rectangle, which makes the list the same as
    // that of the region built whole.
    halves.combine(halves, &right, CombineMode::Or);
    EXPECT_TRUE(whole.equals(halves));
    EXPECT_TRUE(halves.equals(whole));

    Region shifted(whole);
    shifted.offset(1, 0);
    EXPECT_FALSE(whole.equals(shifted));

    // Empty regions are equal whatever extents they came from.
    Region a(0, 0, 10, 10), b(50, 50, 60, 60), c(70, 70, 80, 80);
    // These first shapes are replaced by the intersections below, and differ so that leftovers of
    // them would make the comparison fail.
    Region nothing1(1, 1, 5, 5), nothing2(-8, 3, 9, 9);
    nothing1.combine(a, &b, CombineMode::And);
    nothing2.combine(b, &c, CombineMode::And);
    EXPECT_TRUE(nothing1.equals(nothing2));
    EXPECT_TRUE(nothing1.equals(Region()));
    EXPECT_FALSE(nothing1.equals(a));
    EXPECT_FALSE(a.equals(nothing1));
}

TEST(Region, CopiesAreIndependent) {
    Region a(0, 0, 10, 10);
    Region b(a);
    Region c;
    c = a;
    // Moved after both copies were made, so rectangles shared with b or c would show up as moved
    // there.
    a.offset(5, 5);
    EXPECT_EQ(b.rects(), (Rects{{0, 0, 10, 10}}));
    EXPECT_EQ(c.rects(), (Rects{{0, 0, 10, 10}}));
    const Region& same = c;
    c = same;
    EXPECT_EQ(c.rects(), (Rects{{0, 0, 10, 10}})) << "assigned to itself";
}

TEST(RegionEllipse, SmallRectanglesRowByRow) {
    struct Case {
        RegionRect box;
        Rects bands;
    };
    // Corner pixels are left out even where the ellipse would cover them, so a 2 by 2 box, which
    // is all corners, is empty. In the 3 by 3 box the top row loses x = 0 and x = 2 and keeps x =
    // 1. Equal rows next to each other merge, as in the last case.
    const Case cases[] = {
        {{0, 0, 1, 1}, {}},                                  // the one pixel is a corner
        {{0, 0, 2, 2}, {}},
        {{0, 0, 1, 5}, {{0, 1, 1, 4}}},                      // a column without its ends
        {{0, 0, 5, 1}, {{1, 0, 4, 1}}},
        {{0, 0, 3, 3}, {{1, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 2, 3}}},
        {{0, 0, 4, 4}, {{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}}},
        {{10, 20, 15, 22}, {{11, 20, 14, 22}}},              // two rows, both corner rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box);
        Region e;
        e.setEllipse(c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(e.rects(), c.bands);
    }
}

TEST(RegionEllipse, TallEllipseRows) {
    Region e;
    e.setEllipse(0, 0, 10, 20);
    EXPECT_EQ(e.extents(), (RegionRect{0, 0, 10, 20}));
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 19}, {9, 19}})
        EXPECT_FALSE(e.containsPoint(x, y)) << x << ", " << y;
    EXPECT_TRUE(e.containsPoint(5, 10));
    EXPECT_TRUE(e.containsPoint(0, 9));    // the widest rows reach the sides
    EXPECT_TRUE(e.containsPoint(9, 10));
    const Rects rows = e.rects();
    ASSERT_FALSE(rows.empty());
    // For row 0 the doubled distance from the centre is 1 - 20 = -19, so 400 * dx * dx must stay
    // below 40000 - 36100 = 3900. That allows dx from -3 to 3, which is x from 3 to 6.
    EXPECT_EQ(rows.front(), (RegionRect{3, 0, 7, 1}));
    EXPECT_EQ(rows.back(), (RegionRect{3, 19, 7, 20}));
}

// Every pixel checked on its own against the definition: centre strictly
// inside the inscribed ellipse, the rectangle's corners excluded.
TEST(RegionEllipse, MatchesPixelCentreTest) {
    std::vector<RegionRect> boxes;
    // Each size up to 13 by 13 is covered, so odd and even widths and heights meet in all
    // pairings, at a position with a negative left edge.
    for (int w = 1; w <= 13; ++w)
        for (int h = 1; h <= 13; ++h)
            boxes.push_back({-3, 2, -3 + w, 2 + h});
    boxes.push_back({-150, -20, 151, 21});
    boxes.push_back({0, 0, 64, 480});

    for (const RegionRect& b : boxes) {
        SCOPED_TRACE(testing::Message() << b);
        const int64_t w = b.right - b.left, h = b.bottom - b.top;
        std::set<std::pair<int, int>> expected;
        for (int y = b.top; y < b.bottom; ++y) {
            for (int x = b.left; x < b.right; ++x) {
                // Distances are doubled so that pixel centres, which lie at halves, stay whole
                // numbers. In a box from 0 to 3 the pixels 0, 1 and 2 give -2, 0 and 2.
                const int64_t dx = 2 * x + 1 - (b.left + b.right);
                const int64_t dy = 2 * y + 1 - (b.top + b.bottom);
                const bool corner = (x == b.left || x == b.right - 1) && (y == b.top || y == b.bottom - 1);
                // This is (dx/w)² + (dy/h)² < 1 multiplied by w²h², which avoids division and
                // rounding. For x = 1, y = 0 in a 3 by 3 box it reads 0 + 4 * 9 = 36 < 81, so the
                // pixel is inside.
                if (!corner && dx * dx * h * h + dy * dy * w * w < w * w * h * h)
                    expected.insert({x, y});
            }
        }
        Region e;
        e.setEllipse(b.left, b.top, b.right, b.bottom);
        EXPECT_EQ(pixels(e), expected);
    }
}

TEST(RegionEllipse, SymmetricAndMovable) {
    Region e;
    e.setEllipse(-40, -25, 37, 30);
    const auto px = pixels(e);
    ASSERT_FALSE(px.empty());
    for (auto [x, y] : px) {
        // A pixel's mirror image is left + right - 1 - x, here -4 - x: the first column -40 pairs
        // with 36, the last one before the edge 37.
        EXPECT_TRUE(px.count({-40 + 37 - 1 - x, y})) << x << ", " << y;
        EXPECT_TRUE(px.count({x, -25 + 30 - 1 - y})) << x << ", " << y;
    }

    Region moved;
    // The same 77 by 55 size at the origin, so the shape may depend on the size but not on the
    // position.
    moved.setEllipse(0, 0, 77, 55);
    moved.offset(-40, -25);
    EXPECT_TRUE(e.equals(moved));

    Region transposed;
    transposed.setEllipse(0, 0, 55, 77);
    // Moving the pixel back to the origin adds 40 to x and 25 to y, and the two are then swapped
    // for the box with width and height exchanged.
    for (auto [x, y] : pixels(moved))
        EXPECT_TRUE(transposed.containsPoint(y + 25, x + 40));
}

// Rows outside the drawable range (plus or minus 32,767) are left out, so
// a rectangle of any height costs no more than that range.
TEST(RegionEllipse, HugeAndExtremeHeightsKeepTheDrawableRows) {
    Region extreme;
    extreme.setEllipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(extreme.extents(), (RegionRect{INT32_MIN, -32767, INT32_MAX, 32768}));
    // Over the rows kept, the edge of so wide an ellipse moves in by less than half a pixel. Each
    // row therefore has the full width, and they merge into one rectangle.
    EXPECT_EQ(extreme.rects().size(), 1u);

    // Twenty million rows: only the narrow top of the ellipse can be drawn.
    Region tall;
    tall.setEllipse(0, 0, 100, 20000000);
    const RegionRect top = tall.extents();
    EXPECT_EQ(top.bottom, 32768);
    // The exact first row is left open: near its tip the ellipse is narrower than a pixel and
    // covers no centre, for about the first 500 rows here.
    EXPECT_GE(top.top, 0);
    EXPECT_TRUE(tall.containsPoint(50, 32767));
    // At this row the ellipse is still only about eight pixels wide around x = 50, so the sides of
    // the box are outside.
    EXPECT_FALSE(tall.containsPoint(0, 32767));
    EXPECT_FALSE(tall.containsPoint(50, 32768));

    // Cut at the edge of the range, the rows kept are the ellipse's own.
    Region cut;
    // This box crosses the end of the range at 32768. The same size is built well inside the
    // range, moved down by 10000 and clipped, which fails to match if the ellipse was fitted to
    // the shortened box.
    cut.setEllipse(0, 30000, 77, 34000);
    Region whole;
    whole.setEllipse(0, 20000, 77, 24000);
    whole.offset(0, 10000);
    const Region range(-32767, -32767, 32768, 32768);
    whole.combine(whole, &range, CombineMode::And);
    EXPECT_TRUE(cut.equals(whole));
    EXPECT_EQ(cut.extents().bottom, 32768);
}

TEST(RegionEllipse, ExtremeWidthStaysExact) {
    Region e;
    e.setEllipse(INT32_MIN, 0, INT32_MAX, 3);
    const Rects rows = e.rects();
    ASSERT_EQ(rows.size(), 3u);
    // The middle row passes through the centre, where the ellipse has its full width, so both ends
    // of the int range are reached.
    EXPECT_EQ(rows[1], (RegionRect{INT32_MIN, 1, INT32_MAX, 2}));
    EXPECT_GT(rows[0].left, INT32_MIN);
    // The top row leaves the same gap on both sides, some 547 million pixels, so one pixel of
    // rounding on either side would show. The gaps are worked out in 64 bits.
    EXPECT_EQ(int64_t(rows[0].left) - INT32_MIN, int64_t(INT32_MAX) - rows[0].right);
    EXPECT_EQ(rows[0].left, rows[2].left);
    EXPECT_EQ(rows[0].right, rows[2].right);
}
