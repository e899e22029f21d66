// Fonts made from the same description share one loaded face; another
// description gets a font of its own, and fonts outlive the cache's turnover.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/drawing/font.h"

namespace {

host::PixelBuffer drawn(const host::Font& font)
{
    host::PixelBuffer out(120, 40, 32);
    font.drawText(out, 2, 2, "Aby Qz", 6, host::RGB(255, 255, 255));
    return out;
}

bool samePixels(const host::PixelBuffer& a, const host::PixelBuffer& b)
{
    return a.byteSize() == b.byteSize() && std::equal(a.bits(), a.bits() + a.byteSize(), b.bits());
}

} // namespace

TEST(FontCache, SameDescriptionSameFontOtherDescriptionOtherFont)
{
    host::LogFont bold;
    bold.height = -20;
    bold.weight = host::FW_BOLD;
    bold.faceName = "Arial";
    std::unique_ptr<host::Font> first = host::createFont(bold);
    ASSERT_TRUE(first);
    std::unique_ptr<host::Font> again = host::createFont(bold);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->faceName(), first->faceName());
    EXPECT_EQ(again->metrics().height, first->metrics().height);
    EXPECT_TRUE(samePixels(drawn(*first), drawn(*again)));

    host::LogFont underlined = bold;
    underlined.underline = true;
    host::LogFont larger = bold;
    larger.height = -30;
    host::LogFont regular = bold;
    regular.weight = host::FW_NORMAL;
    for (const host::LogFont& other : {underlined, larger, regular}) {
        std::unique_ptr<host::Font> font = host::createFont(other);
        ASSERT_TRUE(font);
        EXPECT_FALSE(samePixels(drawn(*font), drawn(*first)));
    }

    // Many descriptions later the first fonts still draw as they did.
    const host::PixelBuffer before = drawn(*first);
    std::vector<std::unique_ptr<host::Font>> many;
    for (int32_t size = 8; size < 120; ++size) {
        host::LogFont f = bold;
        f.height = -size;
        many.push_back(host::createFont(f));
    }
    first.reset();
    EXPECT_TRUE(samePixels(drawn(*again), before));
}
