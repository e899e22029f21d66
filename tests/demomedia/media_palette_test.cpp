// The demo palettes: black and white at the ends (in the older library's
// order in the third), readable distinct colours where the programs draw,
// light fills under the ink.
#include "tools/lib/media_palette.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MediaPaletteTest, ColoursWhereTheProgramsDraw)
{
    for (int which : {1, 2, 3}) {
        SCOPED_TRACE(which);
        const tools::Palette& p = tools::demoPalette(which);
        // The third keeps the older library's white at 0 and black at 255.
        const size_t white = which == 3 ? 0 : 255;
        EXPECT_EQ(p[white], (tools::PaletteColor{255, 255, 255}));
        EXPECT_EQ(p[255 - white], (tools::PaletteColor{0, 0, 0}));
        std::set<std::tuple<int, int, int>> seen;
        for (int index : tools::kDrawnIndices) {
            seen.insert({p[size_t(index)].red, p[size_t(index)].green, p[size_t(index)].blue});
            // Readable on white (255 is the sign-in list's selection bar).
            if (size_t(index) != white) {
                EXPECT_GE(tools::contrastRatio(p[size_t(index)], p[white]), 4.5) << index;
            }
        }
        EXPECT_EQ(seen.size(), tools::kDrawnIndices.size());
        // Every other colour is light enough for the ink.
        const std::set<int> drawn(tools::kDrawnIndices.begin(), tools::kDrawnIndices.end());
        for (int i = 1; i < 255; ++i) {
            if (!drawn.count(i) && i != tools::kInkIndex) {
                EXPECT_GE(tools::contrastRatio(p[size_t(i)], p[tools::kInkIndex]), 7.0) << i;
            }
        }
    }
    // The second palette differs where the programs draw.
    EXPECT_FALSE(tools::demoPalette(1)[22] == tools::demoPalette(2)[22]);
    EXPECT_FALSE(tools::demoPalette(1)[40] == tools::demoPalette(2)[40]);
    // The third is the first with 0 and 255 swapped.
    for (int i = 0; i < 256; ++i) {
        const int same = i == 0 ? 255 : i == 255 ? 0 : i;
        EXPECT_EQ(tools::demoPalette(3)[size_t(i)], tools::demoPalette(1)[size_t(same)]) << i;
    }
}

} // namespace
