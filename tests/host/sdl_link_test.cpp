// The screen's rows handed from the program's thread to the display thread:
// the rows not yet taken add up, and a screen of another size is handed
// whole, with nothing left to take beyond its own rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/ui/sdl/sdl_link.h"

namespace {

struct Hand {
    int32_t width, height, first, end;
};

// A screen whose every pixel tells which hand-over it came from and where.
std::vector<uint32_t> screen(const Hand& h, uint32_t mark)
{
    std::vector<uint32_t> pixels(size_t(h.width) * size_t(h.height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = mark << 24 | uint32_t(i);
    return pixels;
}

TEST(SdlLinkTest, RowsNotYetTakenAddUpWithinTheScreenHandedLast)
{
    struct Row {
        const char* name;
        Hand before, after;
        int32_t first, end;  // the rows left to take
        // Rows [first, end) of the link's frame are the later screen's.
    };
    const Row rows[] = {
        {"the same size", {4, 6, 1, 2}, {4, 6, 4, 5}, 1, 5},
        {"a smaller screen after more rows", {4, 6, 0, 6}, {4, 3, 1, 2}, 0, 3},
        {"a narrower screen", {4, 6, 5, 6}, {2, 6, 1, 2}, 0, 6},
        {"a taller screen", {4, 3, 0, 1}, {4, 6, 2, 3}, 0, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::SdlLink link;
        const std::vector<uint32_t> before = screen(row.before, 1);
        const std::vector<uint32_t> after = screen(row.after, 2);
        // A screen of that size the display thread has taken already.
        link.handRows(row.before.width, row.before.height, 0, row.before.height, before.data());
        link.dirtyFirst = link.dirtyEnd = 0;
        link.handRows(row.before.width, row.before.height, row.before.first, row.before.end, before.data());
        link.handRows(row.after.width, row.after.height, row.after.first, row.after.end, after.data());
        EXPECT_EQ(link.dirtyFirst, row.first);
        EXPECT_EQ(link.dirtyEnd, row.end);
        ASSERT_EQ(link.frame.size(), after.size());
        EXPECT_EQ(link.frameWidth, row.after.width);
        EXPECT_EQ(link.frameHeight, row.after.height);
        const size_t width = size_t(row.after.width);
        for (size_t i = size_t(row.after.first) * width; i < size_t(row.after.end) * width; ++i)
            EXPECT_EQ(link.frame[i], after[i]) << i;
    }
}

} // namespace
