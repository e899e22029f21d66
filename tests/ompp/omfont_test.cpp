// Fonts: bitmap fonts from NFNT resources (both byte orders, measuring,
// missing characters, damaged data, text on a canvas against a row dump),
// TrueType fonts by face name and the system font.
#include "omappscope.h"
#include "omfont.h"
#include "omnfnt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omistream.h"
#include "tests/host/drawing_pictures.h"
#include "testfiles.h"
#include "tools/lib/nfnt_writer.h"

using drawtest::Picture;

namespace {

using Bytes = std::vector<uint8_t>;

// ascent 4, descent 2, kernMax -1; 'A', 'j', ' ' and the stand-in 126.
tools::NfntFont testFont(tools::NfntByteOrder order = tools::NfntByteOrder::BigEndian)
{
    tools::NfntFont font;
    font.firstChar = 0;
    font.lastChar = 127;
    font.ascent = 4;
    font.descent = 2;
    font.leading = 1;
    font.kernMax = -1;
    font.byteOrder = order;
    // Each glyph has its rows, a stored offset and an advance. The six rows are ascent 4 plus
    // descent 2. The stored offset has kernMax added when measuring: 1 + -1 = 0 for 'A', so it
    // starts at the pen, while 0 + -1 = -1 makes 'j' start one pixel to its left.
    font.glyphs['A'] = {{".#.", "#.#", "###", "#.#", "...", "..."}, 1, 4};
    font.glyphs['j'] = {{"..", ".#", "..", ".#", ".#", "#."}, 0, 3};
    // The space has no columns in the strike. It just moves the pen by 2.
    font.glyphs[' '] = {{}, 0, 2};
    // 126 is lastChar - 1, the code whose glyph replaces missing characters.
    font.glyphs[126] = {{"#.", ".#", "#.", ".#", "..", ".."}, 1, 3};
    return font;
}

// Serialises a font description to resource bytes. A writer failure is reported with its message,
// but the test goes on with whatever bytes there are.
Bytes written(const tools::NfntFont& font)
{
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(font, bytes, error)) << error;
    return bytes;
}

// Loads a font through a memory stream that ends with this function, often over a temporary byte
// vector. The font may therefore keep no pointer to the stream or its data after construction.
std::unique_ptr<OMNFNTFont> fontOf(const Bytes& bytes)
{
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMNFNTFont>(&stream);
}

// Turns the strike into strings, one per row with the top row first, although the bitmap itself is
// stored bottom-up.
Picture strikeRows(const OMNFNTFont& font)
{
    return drawtest::picture(font.getStrike());
}

TEST(OMNFNTFontTest, BothByteOrdersGiveTheSameFont)
{
    const Bytes big = written(testFont(tools::NfntByteOrder::BigEndian));
    const Bytes little = written(testFont(tools::NfntByteOrder::LittleEndian));
    // 0x90 0x00 is read swapped, 0x00 0x90 as it lies.
    ASSERT_EQ(big[0], 0x90);
    ASSERT_EQ(little[0], 0x00);
    ASSERT_EQ(little[1], 0x90);
    auto a = fontOf(big);
    auto b = fontOf(little);
    ASSERT_TRUE(a->isLoaded());
    ASSERT_TRUE(b->isLoaded());
    // Comparing the headers byte for byte shows that both orders end up in the same in-memory
    // form, including the type word, which reads 0x9000 either way.
    EXPECT_EQ(std::memcmp(&a->getHeader(), &b->getHeader(), sizeof(FontRec)), 0);
    // The top bit of this value is set, so it is compared as unsigned 16 bits to keep a sign out
    // of the comparison.
    EXPECT_EQ(uint16_t(a->getHeader().fontType), 0x9000);
    EXPECT_EQ(a->getHeader().kernMax, -1);
    EXPECT_EQ(a->getLocationTable(), b->getLocationTable());
    EXPECT_EQ(a->getOffsetWidthTable(), b->getOffsetWidthTable());
    EXPECT_EQ(strikeRows(*a), strikeRows(*b));
    // The tables have lastChar - firstChar + 3 entries: 127 - 0 + 3 = 130.
    EXPECT_EQ(a->getLocationTable().size(), 130u);

    EXPECT_STREQ(a->className(), "OMNFNTFont");
    EXPECT_STREQ(a->getFaceName(), "NFNT");
    EXPECT_EQ(a->getAscent(), 4);
    EXPECT_EQ(a->getDescent(), 2);
    EXPECT_EQ(a->getLeading(), 1);
    // The size equals ascent 4 + descent 2 + leading 1.
    EXPECT_EQ(a->getSize(), 7);
    EXPECT_EQ(a->getStyle(), 0);
    // A bitmap font has one fixed size and style, so both setters must leave it unchanged.
    a->setSize(40);
    a->setStyle(3);
    EXPECT_EQ(a->getSize(), 7);
    EXPECT_EQ(a->getStyle(), 0);

    // The strike: glyphs side by side in code order, bottom-up rows,
    // entry 0 black and entry 1 white.
    const host::PixelBuffer& strike = a->getStrike();
    EXPECT_EQ(strike.bitsPerPixel(), 1);
    EXPECT_FALSE(strike.isTopDown());
    // The glyphs take 3 columns for 'A', 2 for 'j' and 2 for 126, 7 in total, and the row is
    // padded to a full 16-bit word. In the top row, 'A' sets column 1 and 126 sets column 5.
    EXPECT_EQ(strike.width(), 16);
    EXPECT_EQ(strike.height(), 6);
    EXPECT_EQ(strike.colorOf(0), (host::RgbQuad{0, 0, 0, 0}));
    EXPECT_EQ(strike.colorOf(1), (host::RgbQuad{255, 255, 255, 0}));
    EXPECT_EQ(strikeRows(*a)[0], ".1...1..........");
    EXPECT_EQ(strikeRows(*a)[5], "...1............");
}

TEST(OMNFNTFontTest, MeasuresWithKerningAndStandIns)
{
    auto font = fontOf(written(testFont()));
    struct Case {
        const char* text;
        int32_t width;
        // Left, top, right and bottom relative to the pen start on the baseline. The width sums
        // the advances, while the right edge is where the last glyph's pixels end. For "Aj A" the
        // advances give 4 + 3 + 2 + 4 = 13, and the last 'A' starts at 9 and is 3 wide, so the
        // right edge is 12. Two spaces have no pixels: left is -1 and right is 2 - 1 + 0 = 1.
        OMRect bounds;
    } cases[] = {
        {"", 0, OMRect(0, -4, 0, 2)},
        {"A", 4, OMRect(0, -4, 3, 2)},
        {"j", 3, OMRect(-1, -4, 1, 2)},
        {"Aj A", 13, OMRect(0, -4, 12, 2)},
        // '?' is missing: it measures as character 126 (lastChar - 1).
        {"?", 3, OMRect(0, -4, 2, 2)},
        {"\x7E", 3, OMRect(0, -4, 2, 2)},
        {"Aj?A", 14, OMRect(0, -4, 13, 2)},
        // Codes past the tables (128 and up with lastChar 127) are missing too.
        {"\xC8", 3, OMRect(0, -4, 2, 2)},
        {"  ", 4, OMRect(-1, -4, 1, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font->getTextWidth(c.text), c.width) << c.text;
        EXPECT_EQ(font->getTextBounds(c.text), c.bounds) << c.text;
    }
    EXPECT_EQ(font->getTextWidth(nullptr), 0);

    OMNFNTGlyph glyph;
    ASSERT_TRUE(font->getGlyph('j', glyph));
    // 'A' fills strike columns 0 to 2 and the space adds none, so 'j' begins at column 3.
    EXPECT_EQ(glyph.strikeX, 3);
    EXPECT_EQ(glyph.width, 2);
    EXPECT_EQ(glyph.offset, -1);
    EXPECT_EQ(glyph.advance, 3);
}

TEST(OMNFNTFontTest, ShortTablesMakeLaterCodesMissing)
{
    // The tables are indexed by the code itself: with firstChar 32 and
    // lastChar 100 they hold 71 entries, so codes 0 to 69 have a glyph entry.
    tools::NfntFont source = testFont();
    source.firstChar = 32;
    source.lastChar = 100;
    // Codes 106 and 126 lie above the new lastChar of 100, so their glyphs are dropped before the
    // font is written.
    source.glyphs.erase('j');
    source.glyphs.erase(126);
    auto font = fontOf(written(source));
    ASSERT_TRUE(font->isLoaded());
    EXPECT_EQ(font->getTextWidth("A"), 4);
    // 'z' lies past the tables and takes 99 (lastChar - 1), which lies past
    // them too: neither has a glyph.
    EXPECT_EQ(font->getTextWidth("z"), 0);
    EXPECT_EQ(font->getTextWidth("AzA"), 8);
    OMNFNTGlyph glyph;
    EXPECT_FALSE(font->getGlyph('z', glyph));
    EXPECT_EQ(font->getTextBounds("z"), OMRect(0, -4, 0, 2));

    // With the stand-in inside the tables, it answers for them.
    source.firstChar = 0;
    source.lastChar = 68;
    source.glyphs['C'] = {{"#", "#"}, 1, 2};
    auto font2 = fontOf(written(source));
    ASSERT_TRUE(font2->isLoaded());
    EXPECT_EQ(font2->getTextWidth("zA!"), 2 + 4 + 2);
}

TEST(OMNFNTFontTest, DamagedDataGivesAnEmptyFont)
{
    const Bytes good = written(testFont(tools::NfntByteOrder::LittleEndian));
    // Byte position of the field that locates the offset/width table. The field counts 16-bit
    // words from its own position, so the table starts at 16 + 2 * owTLoc. With 130 entries, the
    // last start that fits is (size - 16) / 2 - 130 words, and the third case goes one word beyond
    // it.
    const size_t owTLoc = 16;
    struct Case {
        const char* what;
        // Byte position in the resource whose 16-bit field is overwritten: 2 holds firstChar, 4
        // lastChar, 14 the strike height and 24 the row length in words.
        size_t at;
        uint16_t value;
    } cases[] = {
        {"owTLoc before the header", owTLoc, 0},
        {"owTLoc past the end", owTLoc, 0xFFFF},
        {"owTLoc one word too far", owTLoc, uint16_t((good.size() - 16) / 2 - 130 + 1)},
        {"negative rowWords", 24, 0xFFFF},
        {"strike taller than the data", 14, 30000},
        {"negative strike height", 14, 0x8000},
        {"lastChar below firstChar", 2, 200},
        {"huge tables", 4, 0x7FFF},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        restest::put16(bytes, c.at, c.value);
        auto font = fontOf(bytes);
        EXPECT_FALSE(font->isLoaded()) << c.what;
        // A rejected resource must not leave a half-filled font: metrics, widths and strike are as
        // empty as if nothing had been read.
        EXPECT_EQ(font->getAscent(), 0) << c.what;
        EXPECT_EQ(font->getSize(), 0) << c.what;
        EXPECT_EQ(font->getTextWidth("AAA"), 0) << c.what;
        EXPECT_TRUE(font->getStrike().isEmpty()) << c.what;
    }
    // Every cut short of the whole resource loses the offset/width table.
    for (size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + long(size));
        auto font = fontOf(cut);
        EXPECT_FALSE(font->isLoaded()) << size;
        EXPECT_EQ(font->getTextWidth("Aj?"), 0);
    }
    // The undamaged bytes still load, so the failures above come from the damage and not from the
    // source font.
    EXPECT_TRUE(fontOf(good)->isLoaded());
    OMNFNTFont none(nullptr);
    EXPECT_FALSE(none.isLoaded());
}

TEST(OMNFNTFontTest, GlyphsOutsideTheStrikeAreMissing)
{
    Bytes bytes = written(testFont(tools::NfntByteOrder::LittleEndian));
    auto font = fontOf(bytes);
    // The location table lies directly before the offset/width table, and its 130 entries take two
    // bytes each. Its start is therefore the start of the later table minus 260.
    const size_t locations = 16 + 2 * size_t(uint16_t(font->getHeader().owTLoc)) - 130 * 2;
    struct Case {
        const char* what;
        uint16_t start;
        uint16_t end;
    } cases[] = {
        {"ends before it starts", 2, 1},
        {"ends past the strike", 0, 17},
        {"starts past the strike", 40000, 40001},
    };
    for (const Case& c : cases) {
        Bytes damaged = bytes;
        // Entry 'A' holds the strike column where the glyph begins, and the next entry holds the
        // column where it ends. Since the strike is 16 columns wide, an end of 17 is the first one
        // out of range.
        restest::put16(damaged, locations + 2 * 'A', c.start);
        restest::put16(damaged, locations + 2 * ('A' + 1), c.end);
        auto f = fontOf(damaged);
        ASSERT_TRUE(f->isLoaded()) << c.what;
        // 'A' measures as the stand-in.
        EXPECT_EQ(f->getTextWidth("A"), 3) << c.what;
    }
}

TEST(OMNFNTFontTest, BlockModeStreamsGiveAnEmptyFont)
{
    const Bytes bytes = written(testFont());
    restest::Folder folder;
    const std::string winPath = folder.write("font.fnt", bytes);
    // Size 0 asks for block mode and -1 for the whole file. The resource is far smaller than a
    // default block of 4096 bytes, so the font is refused because of the stream's mode and not
    // because data is missing.
    OMIStreamFile blocks(winPath.c_str(), 0);
    OMNFNTFont fromBlocks(&blocks);
    EXPECT_FALSE(fromBlocks.isLoaded());
    OMIStreamFile whole(winPath.c_str(), -1);
    OMNFNTFont fromWhole(&whole);
    EXPECT_TRUE(fromWhole.isLoaded());
    whole.close();
    blocks.close();
    // The stream module can keep the last file open by itself. It is let go here, before the
    // folder is destroyed.
    OMIStreamFile::closeCachedFile();
}

// Text on a canvas, against a row dump: the pen starts at x 1 and the
// baseline lies under row 3.
TEST(OMNFNTFontTest, TextOnACanvasMatchesTheRowDump)
{
    // Declared first and so destroyed last: the scope outlives the canvases and fonts made below
    // it.
    const omtest::AppScope app;
    const Picture expected = {
        "..5.....5...5...",
        ".5.5.5...5.5.5..",
        ".555....5..555..",
        ".5.5.5...5.5.5..",
        ".....5..........",
        "....5...........",
        "................",
        "................",
    };
    for (tools::NfntByteOrder order : {tools::NfntByteOrder::BigEndian, tools::NfntByteOrder::LittleEndian}) {
        for (int depth : {8, 16, 24, 32}) {
            SCOPED_TRACE(depth);
            auto font = fontOf(written(testFont(order)));
            OMMemCanvas canvas(16, 8, depth);
            canvas.clear(OMColor(0));
            canvas.setTextColor(OMColor(5));
            canvas.setFont(font.get());
            canvas.drawText(1, 4, "Aj?A");
            // Palette index 5 is (128, 0, 128) on the deeper canvases.
            const uint32_t ink = depth == 8 ? 5u : canvas.getPixels().pixelValue(0x80, 0, 0x80);
            Picture got = drawtest::picture(canvas.getPixels());
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 16; ++x) {
                    const uint32_t v = canvas.getPixels().pixel(x, y);
                    // A value that is neither background nor ink becomes '?', which does not occur
                    // in the expected picture, so a blended or wrong colour fails the comparison.
                    got[size_t(y)][size_t(x)] = v == 0 ? '.' : v == ink ? '5' : '?';
                }
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(OMNFNTFontTest, CanvasTextKeepsToTheClipAndTheCanvas)
{
    const omtest::AppScope app;
    auto font = fontOf(written(testFont()));
    OMMemCanvas canvas(16, 8, 8);
    canvas.clear(OMColor(0));
    canvas.setTextColor(OMColor(5));
    canvas.setFont(font.get());
    // The lower edge is exclusive: rows 1 and 2 remain, and the rest of the text is cut away.
    canvas.setClipRegion(OMRegion(OMRect(0, 1, 16, 3)));
    canvas.drawText(1, 4, "Aj?A");
    const Picture clipped = {
        "................", ".5.5.5...5.5.5..", ".555....5..555..", "................",
        "................", "................", "................", "................",
    };
    EXPECT_EQ(drawtest::picture(canvas.getPixels()), clipped);
    // Off the canvas and at the ends of the coordinate range: nothing.
    canvas.setClipRegion(OMRegion());
    canvas.clear(OMColor(0));
    // The text is 4 * 4 + 4 * 3 = 28 wide, so from x -40 it ends at -12, and from 20 it starts
    // right of the canvas. The values at the ends of the range make adding an advance or
    // subtracting the ascent overflow 32 bits unless the drawing code guards against it.
    for (auto [x, y] : {std::pair{-40, 4}, {20, 4}, {0, -10}, {INT32_MAX - 2, 4}, {INT32_MIN, 4}, {3, INT32_MIN},
                        {3, INT32_MAX}})
        canvas.drawText(x, y, "AAAAjjjj");
    EXPECT_EQ(drawtest::picture(canvas.getPixels()), Picture(8, std::string(16, '.')));
}

std::unique_ptr<OMTTFont> arial()
{
    return std::make_unique<OMTTFont>("Arial");
}

TEST(OMTTFontTest, ArialIsInstalledWithSize16)
{
    auto font = arial();
    EXPECT_STREQ(font->getFaceName(), "Arial");
    EXPECT_STREQ(font->className(), "OMTTFont");
    EXPECT_EQ(font->getSize(), 16);
    EXPECT_EQ(font->getStyle(), 0);
    EXPECT_TRUE(font->getInstalledPath().empty());
    ASSERT_NE(font->getHandle(), nullptr);
    // Ascent and descent split the full height of the host font, with no rest.
    EXPECT_EQ(font->getAscent() + font->getDescent(), font->getHandle()->metrics().height);
    EXPECT_GT(font->getAscent(), font->getDescent());
    EXPECT_GE(font->getLeading(), 0);

    EXPECT_TRUE(OMTTFont::isInstalled("Arial"));
    // Face names are compared with regard to case.
    EXPECT_FALSE(OMTTFont::isInstalled("arial"));
    EXPECT_FALSE(OMTTFont::isInstalled("No Such Face Anywhere"));
    EXPECT_FALSE(OMTTFont::isInstalled(nullptr));
}

TEST(OMTTFontTest, StyleAndSizeMakeTheFontAnew)
{
    auto font = arial();
    const int32_t regular = font->getTextWidth("Hello World");
    const int32_t ascent = font->getAscent();
    font->setStyle(OMFont::kBold | OMFont::kItalic);
    EXPECT_EQ(font->getStyle(), 3);
    EXPECT_EQ(font->getSize(), 16);
    // Bold italic text runs wider than regular text, which shows that the style reached the host
    // font. Size and ascent stay as they were.
    EXPECT_GT(font->getTextWidth("Hello World"), regular);
    EXPECT_EQ(font->getAscent(), ascent);
    font->setSize(32);
    EXPECT_EQ(font->getSize(), 32);
    EXPECT_EQ(font->getStyle(), 3);
    EXPECT_GT(font->getAscent(), ascent);
    // INT32_MIN has no positive counterpart in 32 bits, so negating or taking its absolute value
    // would overflow. After this size and 0 the font must still have usable metrics.
    font->setSize(INT32_MIN);
    font->setSize(0);
    EXPECT_GT(font->getAscent(), 0);
}

TEST(OMTTFontTest, AFaceThatIsNotInstalledKeepsNoName)
{
    OMTTFont font("No Such Face Anywhere");
    // The null name tells the caller that the face was not found. The font still measures text, so
    // it can be used without a check. A null face name behaves alike.
    EXPECT_EQ(font.getFaceName(), nullptr);
    EXPECT_GT(font.getTextWidth("abc"), 0);
    OMTTFont none(nullptr);
    EXPECT_EQ(none.getFaceName(), nullptr);
    EXPECT_GT(none.getAscent(), 0);
}

TEST(OMTTFontTest, BoundsUseTheBearingsOfTheEndCharacters)
{
    auto font = arial();
    EXPECT_EQ(font->getTextBounds(""), OMRect(0, -font->getAscent(), 0, font->getDescent()));
    EXPECT_EQ(font->getTextBounds(nullptr), OMRect(0, -font->getAscent(), 0, font->getDescent()));
    const host::Font& handle = *font->getHandle();
    for (const char* text : {"H", "Wolf", "j.", "Ag y"}) {
        const OMRect r = font->getTextBounds(text);
        const size_t n = std::strlen(text);
        EXPECT_EQ(r.left(), handle.charAbcWidths(uint8_t(text[0])).a) << text;
        // The right edge is the total advance less the space after the last character's ink. If
        // that value is negative, because the ink overhangs, the edge moves past the advance. For
        // a single "H" both ends come from the same character.
        EXPECT_EQ(r.right(), font->getTextWidth(text) - handle.charAbcWidths(uint8_t(text[n - 1])).c) << text;
        EXPECT_EQ(r.top(), -font->getAscent());
        EXPECT_EQ(r.bottom(), font->getDescent());
        EXPECT_LT(r.left(), r.right()) << text;
    }
}

TEST(OMTTFontTest, InstallsAFontFileUntilDeleted)
{
    restest::Folder folder;
    // copy_file throws if the source font is absent. The copy has a capitalised name with an
    // extension, while the font below asks for "qvface", so the lookup must ignore case and supply
    // the extension.
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                               folder.hostPath("QVFACE.ttf"));
    const std::string winFolder = folder.winFolder();
    std::string installed;
    {
        OMTTFont font("Liberation Sans", "qvface", winFolder.c_str(), nullptr);
        // Copied out of the inner scope, because the path is needed after the font is gone to
        // check that nothing is left to remove.
        installed = font.getInstalledPath();
        EXPECT_FALSE(installed.empty());
        EXPECT_STREQ(font.getFaceName(), "Liberation Sans");
        OMTTFont missing("Liberation Sans", "nosuchfile", winFolder.c_str(), nullptr);
        EXPECT_TRUE(missing.getInstalledPath().empty());
        // The face name depends on the face being available, not on the file: the name is kept
        // although no file was installed.
        EXPECT_STREQ(missing.getFaceName(), "Liberation Sans");
    }
    // The font's deletion took the file away again.
    EXPECT_FALSE(host::removeFontResource(installed));
}

TEST(OMSysFontTest, FixedFace)
{
    OMSysFont font;
    EXPECT_STREQ(font.getFaceName(), "System font");
    EXPECT_STREQ(font.className(), "OMSysFont");
    EXPECT_EQ(font.getSize(), 16);
    EXPECT_EQ(font.getStyle(), 0);
    EXPECT_EQ(font.getAscent(), 13);
    EXPECT_EQ(font.getDescent(), 3);
    EXPECT_EQ(font.getLeading(), 0);
    // As with the bitmap font, size and style are fixed, here at 13 + 3 = 16 pixels.
    font.setSize(30);
    font.setStyle(1);
    EXPECT_EQ(font.getSize(), 16);
    EXPECT_EQ(font.getStyle(), 0);
    const int32_t width = font.getTextWidth("Hi");
    EXPECT_GT(width, 0);
    EXPECT_EQ(font.getTextBounds("Hi"), OMRect(0, -13, width, 3));
}

TEST(OMFontTest, EmptyTextHasNoWidthInEveryKind)
{
    auto nfnt = fontOf(written(testFont()));
    OMSysFont system;
    OMTTFont trueType("Arial");
    // The three pointers have different types, so the list names the base type for them to convert
    // to.
    for (const OMFont* font : std::initializer_list<const OMFont*>{nfnt.get(), &system, &trueType}) {
        EXPECT_EQ(font->getTextWidth(""), 0) << font->className();
        EXPECT_EQ(font->getTextWidth(nullptr), 0) << font->className();
    }
}

TEST(OMFontTest, CanvasesWriteTrueTypeAndSystemTextFromTheBaseline)
{
    const omtest::AppScope app;
    OMTTFont trueType("Arial");
    OMSysFont system;
    // The null entry checks that a canvas without a font of its own still offers one through
    // getFont and draws with it.
    for (OMFont* font : std::initializer_list<OMFont*>{&trueType, &system, nullptr}) {
        OMMemCanvas canvas(80, 40, 8);
        canvas.clear(OMColor(0));
        canvas.setTextColor(OMColor(4));
        canvas.setFont(font);
        OMFont* used = canvas.getFont();
        ASSERT_NE(used, nullptr);
        canvas.drawText(3, 25, "HHH");
        std::set<uint32_t> values;
        // The start values lie outside the canvas, so if nothing is drawn the bottom stays -1 and
        // the test fails.
        int32_t top = INT32_MAX, bottom = -1, left = INT32_MAX;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                const uint32_t v = canvas.getPixels().pixel(x, y);
                values.insert(v);
                if (v) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                }
            }
        // Just background and ink may occur: text is drawn without smoothing on an 8-bit canvas,
        // where blended values would be unrelated palette entries.
        EXPECT_EQ(values, (std::set<uint32_t>{0, 4})) << used->className();
        // Capitals stand on the baseline, within the ascent.
        EXPECT_EQ(bottom, 24) << used->className();
        // With the baseline at 25, the system font's ascent of 13 allows ink from row 12 down.
        EXPECT_GE(top, 25 - used->getAscent()) << used->className();
        EXPECT_GE(left, 3) << used->className();
    }
}

} // namespace
