// Monochrome glyphs of a face file: ink where the letter is, blanks without
// an image, and faces found only by their exact name.
#include "host/drawing/mono_face.h"

#include <gtest/gtest.h>

namespace {

std::string liberationSans()
{
    return host::fontFileOf("LiberationSans").value_or("");
}

TEST(MonoFaceTest, GlyphsAreInkAndAdvances)
{
    std::string error;
    const auto face = host::MonoFace::open(liberationSans(), 20, error);
    ASSERT_TRUE(face) << error;
    EXPECT_GT(face->ascent(), 12);
    EXPECT_GT(face->descent(), 2);
    host::MonoGlyph h;
    ASSERT_TRUE(face->glyph('H', h));
    EXPECT_GT(h.rows, 10);
    EXPECT_LE(h.top, face->ascent());
    EXPECT_EQ(h.ink.size(), size_t(h.width) * size_t(h.rows));
    // An H: both stems inked on its middle row, the bar too.
    const size_t middle = size_t(h.rows / 2) * size_t(h.width);
    EXPECT_EQ(h.ink[middle], 1);
    EXPECT_EQ(h.ink[middle + size_t(h.width) - 1], 1);
    EXPECT_GT(h.advance, h.width);
    host::MonoGlyph space;
    ASSERT_TRUE(face->glyph(' ', space));
    EXPECT_EQ(space.rows, 0);
    EXPECT_TRUE(space.ink.empty());
    EXPECT_GT(space.advance, 0);
    host::MonoGlyph none;
    EXPECT_FALSE(face->glyph(0x10FFFD, none));
}

TEST(MonoFaceTest, FacesByExactNameOnly)
{
    EXPECT_NE(liberationSans().find("LiberationSans-Regular"), std::string::npos) << liberationSans();
    EXPECT_EQ(host::fontFileOf("Liberation Sans").value_or(""), liberationSans());
    EXPECT_FALSE(host::fontFileOf("liberationsans"));
    EXPECT_FALSE(host::fontFileOf("No Such Face"));
    EXPECT_FALSE(host::fontFileOf(""));
    std::string error;
    EXPECT_FALSE(host::MonoFace::open("/no/such/face.ttf", 12, error));
    EXPECT_EQ(error, "FreeType cannot open /no/such/face.ttf");
    EXPECT_FALSE(host::MonoFace::open(liberationSans(), 0, error));
    EXPECT_NE(host::freeTypeVersion().find('.'), std::string::npos);
}

} // namespace
