// Previews: one PNG per cel in the palette's colours, transparent pixels a
// grey checker.
#include "tools/lib/media_preview.h"

#include "host/drawing/mono_face.h"
#include "host/ui/png_file.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/media_pictures.h"
#include "tools/lib/media_roles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MediaPreviewTest, OnePngPerCelInThePalettesColours)
{
    tools::Lettering lettering(host::fontFileOf(tools::kLabelFace).value_or(""));
    tools::PictureParams p = tools::pictureDefaults(tools::PictureRole::Marker);
    std::string error;
    ASSERT_TRUE(tools::applyPictureParams(tools::PictureRole::Marker, {{"frames", "3"}, {"w", "40"}, {"h", "30"}}, p,
                                          error));
    std::vector<uint8_t> block;
    ASSERT_TRUE(tools::makePicture(tools::PictureRole::Marker, 77, p, lettering, block, error)) << error;

    hosttest::TempFolder folder;
    tools::Palette palette;
    // The palette is written out and read back before it is used, so the colours below also check
    // that this round trip keeps them.
    ASSERT_TRUE(tools::paletteOfQvgb(tools::writeQvgb(tools::demoPalette(2)), palette));
    int written = 0;
    ASSERT_TRUE(tools::previewAseq(block, palette, folder / "e_DATA-ASEQ-77", written, error)) << error;
    EXPECT_EQ(written, 3);
    for (int cel = 0; cel < 3; ++cel) {
        const auto png = host::readPngFile(folder / ("e_DATA-ASEQ-77-" + std::to_string(cel) + ".png"),
                                           host::PngKind::Rgb);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, 40);
        EXPECT_EQ(png->height, 30);
        auto at = [&](int x, int y) {
            // A pixel is three bytes in an RGB picture, and the 40 is the width checked just
            // above.
            const uint8_t* c = png->bytes.data() + 3 * (size_t(y) * 40 + size_t(x));
            return tools::PaletteColor{c[0], c[1], c[2]};
        };
        // The disc's fill and border in the second palette; outside it the
        // checker.
        EXPECT_EQ(at(20, 3), tools::demoPalette(2)[size_t(p.fill)]);
        // The top row of the disc at its middle column is still border, while three rows further
        // down the fill has begun.
        EXPECT_EQ(at(20, 0), tools::demoPalette(2)[62]);
        EXPECT_EQ(at(0, 0), (tools::PaletteColor{0x90, 0x90, 0x90}));
        // Both points lie outside the disc, and they fall in neighbouring squares of the checker,
        // so the two greys differ.
        EXPECT_EQ(at(8, 0), (tools::PaletteColor{0xC0, 0xC0, 0xC0}));
    }
    // Cels count from 0, so three of them end at 2 and no file may be numbered 3.
    EXPECT_FALSE(std::filesystem::exists(folder / "e_DATA-ASEQ-77-3.png"));

    EXPECT_FALSE(tools::previewAseq({1, 2, 3}, palette, folder / "x", written, error));
    // 1535 bytes is one short of 256 times 6, so a palette cut off by a single byte is refused.
    EXPECT_FALSE(tools::paletteOfQvgb(std::vector<uint8_t>(1535), palette));
}

} // namespace
