// Text: TrueType fonts through fontconfig and FreeType (metric relations and
// two-colour rendering, not exact pixels) and the fixed system font (exact
// pixels).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "drawing_pictures.h"
#include "host/drawing/font.h"
#include "temp_folder.h"

namespace {

using host::ColorRef;
using host::PixelBuffer;

constexpr ColorRef kBlack = host::RGB(0, 0, 0);

PixelBuffer whiteBuffer(int32_t width, int32_t height, int bits = 24)
{
    PixelBuffer b(width, height, bits);
    // The raw value of white depends on the buffer's depth, so it is asked of the buffer and not
    // written as a constant.
    const uint32_t white = b.pixelValue(255, 255, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b.setPixel(x, y, white);
    return b;
}

// The pixels that are not the background, as a bounding box and a count.
struct Ink {
    // The extremes let the first inked pixel set all four sides through min and max. Right and
    // bottom are exclusive: a single pixel at (3, 5) gives 3, 5, 4, 6. With no ink the extremes
    // remain, so check count before using the box.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int count = 0;
};

// Background is a raw pixel value of this buffer, as pixelValue gives it, not a ColorRef.
Ink inkOf(const PixelBuffer& b, uint32_t background)
{
    Ink ink;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.count;
            }
    return ink;
}

// A negative height asks for an em size, a positive one for a cell height and 0 for the default
// size. The result can be null, so tests assert it before use.
std::unique_ptr<host::Font> arial(int32_t height, int32_t weight = host::FW_DONTCARE, bool italic = false,
                                  bool underline = false)
{
    host::LogFont lf;
    lf.height = height;
    lf.weight = weight;
    lf.italic = italic;
    lf.underline = underline;
    lf.faceName = "Arial";
    return host::createFont(lf);
}

// x and y are the top left of the text cell, not the baseline. A null clip leaves only the
// buffer's edges as limits.
void draw(const host::Font& font, PixelBuffer& b, int32_t x, int32_t y, const char* text, ColorRef color,
          const host::Region* clip = nullptr)
{
    font.drawText(b, x, y, text, std::strlen(text), color, clip);
}

int32_t extent(const host::Font& font, const char* text)
{
    return font.textExtent(text, std::strlen(text));
}

TEST(TrueTypeFamilies, MetricTwinsCountAsInstalledWithTheirExactNames)
{
    struct Case {
        const char* family;
        bool installed;
    } cases[] = {
        {"Liberation Sans", true},
        {"Arial", true},             // fontconfig's metric twin of Liberation Sans
        {"Times New Roman", true},   // ... of Liberation Serif
        {"arial", false},            // names compare with case
        {"ARIAL", false},
        {"liberation sans", false},
        {"No Such Family Anywhere", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::isTrueTypeFamilyInstalled(c.family), c.installed) << c.family;
}

TEST(TrueTypeFont, ArialIsLiberationSansWithGdiMetrics)
{
    for (int32_t em : {8, 12, 16, 24, 48}) {
        SCOPED_TRACE(em);
        auto font = arial(-em);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->faceName(), "Liberation Sans");
        const host::TextMetrics& m = font->metrics();
        EXPECT_EQ(m.ascent + m.descent, m.height);
        // Internal leading is the part of the cell beyond the em: an em of 16 in a cell of 19
        // would have to report 3.
        EXPECT_EQ(m.height - em, m.internalLeading);
        // Windows ascent and descent of the face scale past the em size.
        EXPECT_GT(m.height, em);
        EXPECT_GT(m.ascent, m.descent);
        EXPECT_GE(m.externalLeading, 0);
        // The bound grows with the size, and the added 1 leaves room for rounding at small ones: a
        // height of 19 allows 19 / 8 + 1 = 3.
        EXPECT_LE(m.externalLeading, m.height / 8 + 1);
        EXPECT_GT(m.aveCharWidth, 0);
        EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
    }
}

TEST(TrueTypeFont, APositiveHeightIsTheCellHeight)
{
    for (int32_t cell : {12, 18, 30}) {
        auto font = arial(cell);
        ASSERT_TRUE(font);
        // The em size has to be worked back from the wanted cell, and whole pixels may miss it by
        // one.
        EXPECT_NEAR(font->metrics().height, cell, 1) << cell;
    }
    // Height 0 is a default size, not an empty font.
    auto font = arial(0);
    ASSERT_TRUE(font);
    EXPECT_GT(font->metrics().height, 0);
}

TEST(TrueTypeFont, AMissingFaceGetsAStandIn)
{
    host::LogFont lf;
    lf.height = -16;
    lf.faceName = "No Such Family Anywhere";
    auto font = host::createFont(lf);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->faceName().empty());
    EXPECT_GT(extent(*font, "abc"), 0);
}

TEST(TrueTypeFont, BoldIsWiderAndItalicLeansWithoutWidening)
{
    auto regular = arial(-16);
    auto bold = arial(-16, host::FW_BOLD);
    auto italic = arial(-16, host::FW_DONTCARE, true);
    ASSERT_TRUE(regular && bold && italic);
    const char* text = "Hello, World";
    EXPECT_GT(extent(*bold, text), extent(*regular, text));
    // Liberation Sans Italic has the regular advances (give or take hinting).
    EXPECT_NEAR(extent(*italic, text), extent(*regular, text), 6);
    // Weight must not change the line height, or mixed text would not line up.
    EXPECT_EQ(bold->metrics().height, regular->metrics().height);

    PixelBuffer upright = whiteBuffer(40, 30);
    PixelBuffer leaning = whiteBuffer(40, 30);
    draw(*regular, upright, 4, 2, "l", kBlack);
    draw(*italic, leaning, 4, 2, "l", kBlack);
    // Both buffers have the same depth, so one raw white serves for the two.
    const uint32_t white = upright.pixelValue(255, 255, 255);
    // An italic stem's top stands right of its foot.
    auto columnOfRow = [&](const PixelBuffer& b, int32_t y) {
        for (int32_t x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != white)
                return x;
        return -1;
    };
    const Ink ink = inkOf(leaning, white);
    ASSERT_GT(ink.count, 0);
    // The box's bottom is exclusive, so the last inked row is bottom - 1. Asking for row bottom
    // would return -1 and make the comparison pass for any glyph.
    EXPECT_GT(columnOfRow(leaning, ink.top), columnOfRow(leaning, ink.bottom - 1));
    const Ink straight = inkOf(upright, white);
    EXPECT_EQ(columnOfRow(upright, straight.top), columnOfRow(upright, straight.bottom - 1));
}

TEST(TrueTypeFont, EmptyTextHasNoWidth)
{
    auto font = arial(-16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->textExtent("", 0), 0);
    EXPECT_EQ(host::createSystemFont()->textExtent("", 0), 0);
}

TEST(TrueTypeFont, AbcWidthsAddUpToTheAdvance)
{
    auto font = arial(-20);
    ASSERT_TRUE(font);
    // The set mixes wide capitals, letters that may overhang their cell, a space and a byte above
    // 127. The sum has to hold even where a or c is negative.
    for (char c : std::string("AW jfg1 .\xE9")) {
        // Where char is signed, \xE9 is negative; the cast turns it into 233 before it is widened.
        const host::AbcWidths abc = font->charAbcWidths(uint8_t(c));
        const char text[2] = {c, 0};
        EXPECT_EQ(abc.a + abc.b + abc.c, extent(*font, text)) << c;
        EXPECT_GE(abc.b, 0);
    }
    // A space has no black part, so its whole advance lies in a and c.
    EXPECT_EQ(font->charAbcWidths(' ').b, 0);
}

TEST(TrueTypeFont, GlyphsAreDrawnInTwoColoursOnEveryDepth)
{
    auto font = arial(-24);
    ASSERT_TRUE(font);
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        PixelBuffer b(100, 40, bits);
        // An 8-bit buffer finds colours through its table. The grey ramp gives white an entry of
        // its own, apart from the one the text colour is matched to.
        if (bits == 8) {
            host::RgbQuad ramp[256];
            for (int i = 0; i < 256; ++i)
                ramp[i] = host::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            b.setColorTable(0, 256, ramp);
        }
        const uint32_t white = b.pixelValue(255, 255, 255);
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                b.setPixel(x, y, white);
        draw(*font, b, 2, 2, "Swag@%", host::RGB(200, 30, 30));
        std::set<uint32_t> values;
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                values.insert(b.pixel(x, y));
        // Smoothed edges would bring in blended values; exactly two means background and text
        // colour alone. The next check makes sure the second one is the colour asked for, as this
        // buffer stores it.
        EXPECT_EQ(values.size(), 2u);
        EXPECT_EQ(values.count(b.pixelValue(200, 30, 30)), 1u);
    }
}

TEST(TrueTypeFont, TextSitsInItsCellsFromTheTopLeft)
{
    auto font = arial(-16);
    ASSERT_TRUE(font);
    const host::TextMetrics& m = font->metrics();
    PixelBuffer b = whiteBuffer(120, 60);
    const uint32_t white = b.pixelValue(255, 255, 255);
    const char* text = "HHHH";
    draw(*font, b, 10, 20, text, kBlack);
    const Ink ink = inkOf(b, white);
    ASSERT_GT(ink.count, 0);
    // Capitals stand on the baseline and stay within the ascent.
    EXPECT_EQ(ink.bottom, 20 + m.ascent);
    EXPECT_GE(ink.top, 20);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + extent(*font, text));
}

TEST(TrueTypeFont, UnderlineRunsUnderTheWholeText)
{
    auto plain = arial(-16);
    auto underlined = arial(-16, host::FW_DONTCARE, false, true);
    ASSERT_TRUE(plain && underlined);
    PixelBuffer a = whiteBuffer(100, 40);
    PixelBuffer b = whiteBuffer(100, 40);
    draw(*plain, a, 5, 5, "a b", kBlack);
    draw(*underlined, b, 5, 5, "a b", kBlack);
    const uint32_t white = a.pixelValue(255, 255, 255);
    // The search starts at the baseline because "a" and "b" have no descenders: a row inked over
    // the full extent from there down can only be the underline.
    const int32_t baseline = 5 + plain->metrics().ascent;
    int32_t lineRow = -1;
    for (int32_t y = baseline; y < 5 + plain->metrics().height && lineRow < 0; ++y) {
        bool full = true;
        // The columns include the space between the letters, so a line drawn under the glyphs
        // alone would not count as full.
        for (int32_t x = 5; x < 5 + extent(*plain, "a b"); ++x)
            full = full && b.pixel(x, y) != white;
        if (full)
            lineRow = y;
    }
    EXPECT_GE(lineRow, baseline);
    EXPECT_EQ(a.pixel(5 + extent(*plain, "a "), lineRow), white);  // the space stays bare without it
    EXPECT_EQ(b.pixel(5 + extent(*plain, "a b"), lineRow), white);  // and it stops at the extent
}

TEST(TrueTypeFont, DrawingKeepsToTheClipAndTheBuffer)
{
    auto font = arial(-32);
    ASSERT_TRUE(font);
    PixelBuffer b = whiteBuffer(60, 40);
    const uint32_t white = b.pixelValue(255, 255, 255);
    // The region's right edge is exclusive: columns 0 to 19 may be inked, and ink.right may reach
    // 20 at most.
    const host::Region left(0, 0, 20, 40);
    draw(*font, b, 0, 0, "MMMM", kBlack, &left);
    const Ink ink = inkOf(b, white);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(ink.right, 20);

    // Far outside the buffer, at the edges of the coordinate range: nothing.
    PixelBuffer c = whiteBuffer(30, 30);
    // Near INT32_MAX, adding a glyph's width or height to the position passes the int32_t range; a
    // wrapped sum could land back inside the buffer. The last pair is plainly off the top left,
    // without any overflow.
    for (auto [x, y] : {std::pair{INT32_MAX - 4, 0}, {INT32_MIN, 0}, {0, INT32_MAX - 4}, {0, INT32_MIN}, {-500, -500}})
        draw(*font, c, x, y, "WWW", kBlack);
    EXPECT_EQ(inkOf(c, white).count, 0);

    // An invalid colour or an empty clip region draws nothing.
    draw(*font, c, 0, 0, "WWW", host::CLR_INVALID);
    const host::Region none;
    // An empty region is not the same as a null clip: it permits no pixel, while null does not
    // restrict.
    draw(*font, c, 0, 0, "WWW", kBlack, &none);
    EXPECT_EQ(inkOf(c, white).count, 0);
}

TEST(TrueTypeFont, HugeSizesAreCapped)
{
    auto font = arial(-1000000);
    ASSERT_TRUE(font);
    EXPECT_GT(font->metrics().height, 0);
    // A million pixels per em is accepted and still gives a usable font, but with a cell below
    // 2000.
    EXPECT_LT(font->metrics().height, 2000);
}

TEST(FontResources, AddedFilesCountUntilRemoved)
{
    hosttest::TempFolder folder;
    const std::string font = folder / "face.ttf";
    const std::string system = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    // The test copies a real face from the system, so it stops here when the Liberation fonts are
    // not at this path.
    ASSERT_TRUE(std::filesystem::exists(system));
    std::filesystem::copy_file(system, font);
    const std::string junk = folder / "junk.ttf";
    hosttest::writeText(junk, "not a font");

    EXPECT_FALSE(host::addFontResource(junk));
    EXPECT_FALSE(host::addFontResource(folder / "missing.ttf"));
    // Removing a file that was not added fails, even though it exists and is a valid font.
    EXPECT_FALSE(host::removeFontResource(font));
    EXPECT_TRUE(host::addFontResource(font));
    // Adding the same file again succeeds and counts a second time; the removals at the end depend
    // on it.
    EXPECT_TRUE(host::addFontResource(font));
    EXPECT_TRUE(host::isTrueTypeFamilyInstalled("Liberation Sans"));
    // The added file has only the regular face: bold and italic are made
    // from it, one pixel wider per glyph and slanted.
    host::LogFont lf;
    lf.height = -16;
    lf.faceName = "Liberation Sans";
    auto regular = host::createFont(lf);
    lf.weight = host::FW_BOLD;
    auto bold = host::createFont(lf);
    lf.weight = host::FW_DONTCARE;
    lf.italic = true;
    auto italic = host::createFont(lf);
    ASSERT_TRUE(regular && bold && italic);
    // "Hello" has five glyphs and each made bold glyph advances one pixel more, hence 5. The slant
    // leaves the advances alone.
    EXPECT_EQ(extent(*bold, "Hello"), extent(*regular, "Hello") + 5);
    EXPECT_EQ(extent(*italic, "Hello"), extent(*regular, "Hello"));
    auto inkWidth = [](const host::Font& f) {
        PixelBuffer b = whiteBuffer(30, 30);
        draw(f, b, 4, 2, "l", kBlack);
        const Ink ink = inkOf(b, b.pixelValue(255, 255, 255));
        return ink.right - ink.left;
    };
    EXPECT_EQ(inkWidth(*bold), inkWidth(*regular) + 1);
    // The slant spreads the stem over more columns than the single one that bold adds.
    EXPECT_GT(inkWidth(*italic), inkWidth(*regular) + 1);
    // Two additions take two removals; the third finds no count left and fails.
    EXPECT_TRUE(host::removeFontResource(font));
    EXPECT_TRUE(host::removeFontResource(font));
    EXPECT_FALSE(host::removeFontResource(font));
}

TEST(SystemFont, FixedMetrics)
{
    auto font = host::createSystemFont();
    const host::TextMetrics& m = font->metrics();
    EXPECT_EQ(m.height, 16);
    EXPECT_EQ(m.ascent, 13);
    EXPECT_EQ(m.descent, 3);
    EXPECT_EQ(m.externalLeading, 0);
    EXPECT_EQ(font->faceName(), "System");
}

TEST(SystemFont, GoldenRows)
{
    auto font = host::createSystemFont();
    PixelBuffer b(16, 16, 8);
    // PALETTEINDEX(7) writes index 7 as it is, so the text shows as the digit 7 in the picture.
    draw(*font, b, 1, 0, "Hg", host::PALETTEINDEX(7));
    // The H starts at column 1, where the text was placed, and the g at column 7, one advance of 6
    // later. With an ascent of 13, capitals end in row 12 and the tail of the g fills rows 13 to
    // 15.
    const drawtest::Picture expected = {
        "................",
        "................",
        "................",
        "................",
        ".7...7..........",
        ".7...7..........",
        ".7...7..........",
        ".7...7..7777....",
        ".77777.7...7....",
        ".7...7.7...7....",
        ".7...7.7...7....",
        ".7...7.7...7....",
        ".7...7..7777....",
        "...........7....",
        ".......7...7....",
        "........777.....",
    };
    EXPECT_EQ(drawtest::picture(b), expected);
    EXPECT_EQ(extent(*font, "Hg"), 12);
}

TEST(SystemFont, EveryByteHasAnAdvanceAndUnknownOnesDrawABox)
{
    auto font = host::createSystemFont();
    // Starts at 1 because byte 0 would end the C string and measure as empty text.
    for (int c = 1; c < 256; ++c) {
        const char text[2] = {char(c), 0};
        const host::AbcWidths abc = font->charAbcWidths(uint8_t(c));
        EXPECT_GT(extent(*font, text), 0) << c;
        EXPECT_EQ(abc.a + abc.b + abc.c, extent(*font, text)) << c;
    }
    PixelBuffer b(8, 16, 8);
    draw(*font, b, 0, 0, "\x01", host::PALETTEINDEX(1));
    // Byte 1 has no glyph of its own: row 4 is the top edge of the box and row 8 shows just its
    // two sides.
    EXPECT_EQ(drawtest::picture(b)[4], "11111...");
    EXPECT_EQ(drawtest::picture(b)[8], "1...1...");
}

TEST(SystemFont, ClippedToTheRegionAndTheBuffer)
{
    auto font = host::createSystemFont();
    PixelBuffer b(12, 16, 8);
    // Rows 8 and 9 of the full width; the bottom edge, 10, is exclusive.
    const host::Region rows(0, 8, 12, 10);
    draw(*font, b, 0, 0, "HH", host::PALETTEINDEX(2), &rows);
    const drawtest::Picture p = drawtest::picture(b);
    for (int32_t y = 0; y < 16; ++y) {
        const bool inside = y == 8 || y == 9;
        EXPECT_EQ(p[size_t(y)] != "............", inside) << y;
    }
    // Row 8 holds the crossbar of the H and row 9 its two stems, so the clip cuts the glyph
    // without shifting it.
    EXPECT_EQ(p[8], "22222.22222.");
    EXPECT_EQ(p[9], "2...2.2...2.");
    // The 6-pixel advance passes INT32_MAX from this x. Nothing is compared afterwards; the call
    // just has to return normally.
    draw(*font, b, INT32_MAX - 3, INT32_MIN + 2, "HH", host::PALETTEINDEX(2));
}

} // namespace
