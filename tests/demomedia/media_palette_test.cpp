// The demo palettes: black and white at the ends, readable distinct colours
// where the programs draw, light fills under the ink.
#include "tools/lib/media_palette.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MediaPaletteTest, ColoursWhereTheProgramsDraw)
{
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        const tools::Palette& p = tools::demoPalette(which);
        EXPECT_EQ(p[0], (tools::PaletteColor{0, 0, 0}));
        EXPECT_EQ(p[255], (tools::PaletteColor{255, 255, 255}));
        std::set<std::tuple<int, int, int>> seen;
        for (int index : tools::kDrawnIndices) {
            seen.insert({p[size_t(index)].red, p[size_t(index)].green, p[size_t(index)].blue});
            // Readable on 255, the sign-in list's selection bar.
            if (index != 255)
                EXPECT_GE(tools::contrastRatio(p[size_t(index)], p[255]), 4.5) << index;
        }
        EXPECT_EQ(seen.size(), tools::kDrawnIndices.size());
        // Every other colour is light enough for the ink.
        const std::set<int> drawn(tools::kDrawnIndices.begin(), tools::kDrawnIndices.end());
        for (int i = 1; i < 255; ++i) {
            if (!drawn.count(i) && i != tools::kInkIndex)
                EXPECT_GE(tools::contrastRatio(p[size_t(i)], p[tools::kInkIndex]), 7.0) << i;
        }
    }
    // The second palette differs where the programs draw.
    EXPECT_FALSE(tools::demoPalette(1)[22] == tools::demoPalette(2)[22]);
    EXPECT_FALSE(tools::demoPalette(1)[40] == tools::demoPalette(2)[40]);
}

} // namespace
