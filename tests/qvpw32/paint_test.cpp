// The colouring book's fill on small canvases in memory, checked against a
// plain four-neighbour region, its generations' order, a surface that
// refuses writes, and the paging of the pictures.
#include "paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace paint;

constexpr uint8_t kArea = 136;
constexpr uint8_t kOther = 90;
constexpr uint8_t kFill = 113;

// A canvas drawn as rows: '#' the outline, '.' the area colour, 'o'
// another colour, 'f' already the fill colour. The limit is the whole
// canvas, its outermost rows and columns the frame's border lines.
struct Canvas {
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> puts;

    explicit Canvas(std::vector<std::string> r) : rows(std::move(r)) {}

    FRAME limit() const { return FRAME{0, 0, int16_t(rows[0].size() - 1), int16_t(rows.size() - 1)}; }

    uint8_t at(int32_t x, int32_t y) const
    {
        switch (rows.at(size_t(y)).at(size_t(x))) {
        case '#':
            return kOutline;
        case 'o':
            return kOther;
        case 'f':
        case '*':
            return kFill;
        default:
            return kArea;
        }
    }

    int32_t fill(int x, int y)
    {
        return FloodFill(
            limit(), x, y, kFill, [this](int32_t px, int32_t py) { return at(px, py); },
            [this](int32_t px, int32_t py, uint8_t) {
                rows[size_t(py)][size_t(px)] = '*';
                puts.emplace_back(px, py);
            });
    }
};

// The pixels a four-neighbour fill from the seed must paint: the seed's
// region among pixels of its colour strictly inside the limit (the seed
// joins it wherever it lies), the seed itself only when it is inside and
// not alone.
std::set<std::pair<int, int>> reference(const Canvas& canvas, int x, int y)
{
    const FRAME f = canvas.limit();
    const uint8_t old = canvas.at(x, y);
    std::set<std::pair<int, int>> region;
    if (old == kOutline || old == kFill)
        return region;
    std::vector<std::pair<int, int>> open{{x, y}};
    std::set<std::pair<int, int>> seen{{x, y}};
    while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py - 1}, {px, py + 1}}) {
            if (nx > f.xL && nx < f.xR && ny > f.yT && ny < f.yB && canvas.at(nx, ny) == old &&
                seen.insert({nx, ny}).second)
                open.emplace_back(nx, ny);
        }
    }
    region = seen;
    const bool seedInside = x > f.xL && x < f.xR && y > f.yT && y < f.yB;
    if (!seedInside || region.size() == 1)
        region.erase({x, y});
    return region;
}

TEST(PaintFillTest, PaintsExactlyTheFourNeighbourRegionInsideTheFrame)
{
    struct Row {
        const char* what;
        std::vector<std::string> canvas;
        int x, y;
    };
    const Row rows[] = {
        {"two areas split by the outline",
         {"........", "...#....", "...#....", "...#....", "........"},
         1,
         2},
        {"an area touching the frame: its border lines stay",
         {"........", "........", "........", "........"},
         3,
         2},
        {"a diagonal gap is not crossed",
         {".......", ".#.#...", "..#.#..", ".#...#.", "..###..", "......."},
         3,
         2},
        {"a pocket of another colour stays",
         {".......", ".ooo...", ".o.o...", ".ooo...", "......."},
         5,
         3},
        {"a seed on the frame's border line paints the area inside",
         {"......", "......", "......", "......"},
         0,
         2},
        {"a single-pixel area is not painted",
         {"#####", "#.###", "##.##", "###.#", "#####"},
         2,
         2},
        {"a click on the outline changes nothing", {".....", ".###.", "....."}, 2, 1},
        {"an area already in the colour changes nothing", {"fffff", "fffff", "fffff"}, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Canvas canvas(row.canvas);
        const std::set<std::pair<int, int>> expected = reference(canvas, row.x, row.y);
        const int32_t painted = canvas.fill(row.x, row.y);
        const std::set<std::pair<int, int>> got(canvas.puts.begin(), canvas.puts.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(size_t(painted), canvas.puts.size());
        EXPECT_EQ(got.size(), canvas.puts.size()) << "a pixel painted twice";
        const FRAME f = canvas.limit();
        for (const auto& [x, y] : canvas.puts)
            EXPECT_TRUE(ChekPoint(f, x, y)) << x << ", " << y;
    }
}

TEST(PaintFillTest, GenerationsGoRightLeftUpDownOneAfterAnother)
{
    Canvas canvas({".....", ".....", ".....", ".....", "....."});
    canvas.fill(2, 2);
    const std::vector<std::pair<int, int>> golden = {{3, 2}, {1, 2}, {2, 1}, {2, 3}, {2, 2},
                                                     {3, 1}, {3, 3}, {1, 1}, {1, 3}};
    EXPECT_EQ(canvas.puts, golden);
}

TEST(PaintFillTest, ASurfaceThatKeepsNoPixelStillEnds)
{
    // The colour never changes, so every point qualifies again and again:
    // the queue's bound ends the fill.
    const FRAME limit{0, 0, 41, 31};
    int64_t puts = 0;
    FloodFill(
        limit, 20, 15, kFill, [](int32_t, int32_t) { return kArea; },
        [&puts](int32_t, int32_t, uint8_t) { ++puts; });
    EXPECT_GT(puts, 0);
    EXPECT_LE(puts, 4 * (40 * 30 + 1));
}

TEST(PaintFillTest, TheLimitKeepsTheFillOnTheStage)
{
    // A canvas past the stage's edges: a whole-stage area fills every
    // stage pixel and nothing beyond, in the background half least of all.
    const struct {
        FRAME canvas;
        int64_t painted;
    } rows[] = {
        {{195, 44, 615, 394}, 419 * 349},
        {{-20, -20, 700, 600}, 640 * 480},
        {{300, 400, 500, 900}, 199 * 79},
    };
    // A surface from (-100, -100) to (800, 1000), all of one colour.
    constexpr int kWidth = 900;
    for (const auto& row : rows) {
        std::vector<uint8_t> surface(size_t(kWidth) * 1100, kArea);
        const auto cell = [&](int32_t x, int32_t y) -> uint8_t& {
            return surface[size_t(y + 100) * kWidth + size_t(x + 100)];
        };
        int64_t painted = 0;
        bool outside = false;
        FloodFill(
            FillLimit(row.canvas), std::max<int>(row.canvas.xL + 1, 0), std::max<int>(row.canvas.yT + 1, 0), kFill,
            [&](int32_t x, int32_t y) { return cell(x, y); },
            [&](int32_t x, int32_t y, uint8_t c) {
                cell(x, y) = c;
                ++painted;
                outside = outside || x < 0 || x >= 640 || y < 0 || y >= 480;
            });
        EXPECT_FALSE(outside) << row.canvas.xL << ", " << row.canvas.yT;
        EXPECT_EQ(painted, row.painted) << row.canvas.xL << ", " << row.canvas.yT;
    }
}

TEST(PaintFillTest, PagingWrapsAtBothEnds)
{
    const struct {
        int16_t current, step, next;
    } rows[] = {{0, 1, 1}, {6, 1, 7}, {7, 1, 0}, {0, -1, 7}, {3, -1, 2}, {5, 0, 5}};
    for (const auto& row : rows)
        EXPECT_EQ(PictureAfter(row.current, row.step), row.next) << row.current << " by " << row.step;
}

} // namespace
