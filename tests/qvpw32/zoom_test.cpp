// The zany zoom's hot spots: which spot a point falls in where the
// rectangles meet or overlap.
#include "zoom.h"

#include <gtest/gtest.h>

namespace {

using namespace zoom;

TEST(ZoomTest, APointFallsInTheHighestSpotThatHoldsIt)
{
    // Points sit on edges and overlaps, where a shifted bound or a changed search order shows
    // first: x 150 still gives spot 1, x 151 already spot 2.
    const struct {
        int16_t x, y;
        // 0 when no spot holds the point, as at x 640, one past the last column.
        int16_t spot;
        const char* what;
    } rows[] = {
        {0, 0, 1, "the top-left corner"},
        {150, 368, 1, "spot 1's last pixel"},
        {151, 0, 2, "right edges are exclusive"},
        {200, 88, 3, "spots 2 and 3 overlap: 3 wins"},
        {155, 315, 4, "spot 4"},
        {470, 300, 8, "spots 7 and 8 meet at 298"},
        {500, 330, 9, "spots 8 and 9 overlap: 9 wins"},
        {200, 400, 10, "spot 10"},
        {294, 479, 10, "spot 10's last pixel"},
        {639, 479, 9, "the bottom-right corner"},
        {470, 290, 7, "spot 7"},
        {640, 100, 0, "right of the stage"},
        {-1, 10, 0, "left of the stage"},
    };
    // A mismatch doesn't stop the loop, so the remaining rows are still checked.
    for (const auto& row : rows)
        EXPECT_EQ(HotSpotAt(row.x, row.y), row.spot) << row.what;
}

} // namespace
