// Bitmap fonts of the older library: text compared pixel by pixel with the
// glyphs it was written from (baseline, kernMax, the stand-in for a missing
// character, the buffer's edges), centring, the five shared slots, fonts
// that cannot be loaded, and fonts whose header claims more than the glyph
// bitmap holds.
#include "shelltest.h"

#include "qmxfont.h"

#include "tools/lib/nfnt_writer.h"

#include <cstring>

using namespace shelltest;

namespace {

constexpr uint8_t kGround = 7;
constexpr int16_t kColour = 50;
constexpr uint8_t kInk = 201;

// ascent 4, descent 2, kernMax -1, lastChar 127: 'A', 'j', ' ' and the
// stand-in 126, in the older library's byte order and missing mark. In the
// bitmap: 'A' columns 0-2, 'j' 3-4, 126 5-6.
tools::NfntFont testFont()
{
    tools::NfntFont font;
    font.ascent = 4;
    font.descent = 2;
    font.kernMax = -1;
    font.byteOrder = tools::NfntByteOrder::LittleEndian;
    font.missingMark = tools::NfntMissingMark::OlderLibrary;
    font.glyphs['A'] = {{".#.", "#.#", "###", "#.#", "...", "..."}, 1, 4};
    font.glyphs['j'] = {{"..", ".#", "..", ".#", ".#", "#."}, 0, 3};
    font.glyphs[' '] = {{}, 0, 2};
    font.glyphs[126] = {{"#.", ".#", "#.", ".#", "..", ".."}, 1, 3};
    return font;
}

std::vector<uint8_t> written(const tools::NfntFont& font)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(font, out, error)) << error;
    return out;
}

// Where the writer put the tables of testFont().
size_t offsetWidthTable(const std::vector<uint8_t>& font)
{
    return 16 + 2 * size_t(qmxtest::get16(font, 16));
}

size_t locationTable(const std::vector<uint8_t>& font)
{
    return offsetWidthTable(font) - 2 * 130;
}

class FontTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        clearFonts();
        openScreen(Buffer::Dib);
        gColorTable[kColour] = kInk;
        ground();
    }

    void TearDown() override
    {
        clearFonts();
        ShellTest::TearDown();
    }

    static void clearFonts()
    {
        for (Font& font : gFontRec)
            font = Font{};
        gFontCount = 0;
    }

    // The whole buffer in the ground colour.
    static void ground()
    {
        const VSCREENROWS rows = LockVScreen();
        ASSERT_NE(rows.row0, nullptr);
        for (int y = 0; y < kScreenHeight; ++y)
            std::memset(rows.row(y), kGround, kScreenWidth);
        UnlockVScreen();
    }

    // The buffer's block: '#' for ink, '.' for ground, '?' for anything else.
    static std::vector<std::string> block(int x, int y, int width, int height)
    {
        std::vector<std::string> out;
        const VSCREENROWS rows = LockVScreen();
        for (int r = y; r < y + height; ++r) {
            std::string line;
            for (int c = x; c < x + width; ++c) {
                const uint8_t v = rows.row(r)[c];
                line += v == kInk ? '#' : v == kGround ? '.' : '?';
            }
            out.push_back(line);
        }
        UnlockVScreen();
        return out;
    }

    // Pixels of ink in the whole buffer.
    static int inkCount()
    {
        int n = 0;
        const VSCREENROWS rows = LockVScreen();
        for (int y = 0; y < kScreenHeight; ++y)
            n += int(std::count(rows.row(y), rows.row(y) + kScreenWidth, kInk));
        UnlockVScreen();
        return n;
    }

    // Fonts by number in the first data file.
    void openFonts(const std::vector<std::pair<int16_t, std::vector<uint8_t>>>& fonts)
    {
        std::vector<tools::ContainerResource> resources;
        for (const auto& [number, bytes] : fonts)
            resources.push_back({"NFNT", uint16_t(number), "", bytes});
        openData(resources);
    }
};

TEST_F(FontTest, TextIsDrawnGlyphByGlyphOnTheBaseline)
{
    openFonts({{1014, written(testFont())}});
    const int16_t font = fntNew(1014);
    ASSERT_EQ(font, 0);
    EXPECT_EQ(fntGetAscent(font), 4);
    EXPECT_EQ(fntGetDescent(font), 2);
    // '?' is missing and 'È' lies past the tables: both are character 126.
    const struct {
        const char* text;
        int16_t width;
    } widths[] = {{"", 0}, {"A", 4}, {"Aj?", 10}, {"?", 3}, {"\xC8", 3}, {"  ", 4}};
    for (const auto& w : widths)
        EXPECT_EQ(fntStringLength(font, w.text), w.width) << w.text;

    // Baseline 5: bitmap row r lands on buffer row r. 'A' at 1 + 1 - 1,
    // 'j' at 5 + 0 - 1, the stand-in at 8 + 1 - 1.
    fntDrawString(font, "Aj?", 1, 5, kColour);
    const std::vector<std::string> expected = {
        "..#.....#...", ".#.#.#...#..", ".###....#...", ".#.#.#...#..", ".....#......", "....#.......",
    };
    EXPECT_EQ(block(0, 0, 12, 6), expected);
    EXPECT_EQ(inkCount(), 16);

    // One character, and the same text 100 rows and 300 columns on.
    ground();
    fntDrawChar(font, '\xC8', 8, 5, kColour);
    fntDrawString(font, "Aj\xC8", 301, 105, kColour);
    EXPECT_EQ(block(300, 100, 12, 6), expected);
    EXPECT_EQ(block(8, 0, 2, 4), (std::vector<std::string>{"#.", ".#", "#.", ".#"}));
    EXPECT_EQ(inkCount(), 16 + 4);
    fntDispose(font);
}

TEST_F(FontTest, TextStaysInsideTheBuffer)
{
    openFonts({{1014, written(testFont())}});
    const int16_t font = fntNew(1014);
    // Baseline 0 draws nothing, though the descent would reach row 0.
    fntDrawString(font, "AjA", 10, 0, kColour);
    fntDrawString(font, "AjA", 10, -3, kColour);
    EXPECT_EQ(inkCount(), 0);
    // Baseline 1: only the descent's rows land, on rows 0 and 1.
    fntDrawString(font, "j", 10, 1, kColour);
    EXPECT_EQ(block(9, 0, 2, 2), (std::vector<std::string>{".#", "#."}));
    EXPECT_EQ(inkCount(), 2);

    // At the right edge the text is cut at column 639 and never wraps
    // onto the next row.
    ground();
    fntDrawString(font, "AA", 635, 105, kColour);
    EXPECT_EQ(block(632, 100, 8, 4), (std::vector<std::string>{"....#...", "...#.#.#", "...###.#", "...#.#.#"}));
    EXPECT_EQ(block(0, 100, 4, 6), std::vector<std::string>(6, "...."));
    EXPECT_EQ(inkCount(), 7 + 4);
    // Left of column 0 likewise.
    ground();
    fntDrawString(font, "A", -2, 105, kColour);
    EXPECT_EQ(block(0, 100, 2, 4), (std::vector<std::string>{"..", "#.", "#.", "#."}));
    EXPECT_EQ(block(638, 99, 2, 6), std::vector<std::string>(6, ".."));

    // Near the bottom, rows up to 958 only: row 959 never takes ink.
    for (int16_t y = 955; y <= 966; ++y) {
        ground();
        fntDrawString(font, "Aj?", 100, y, kColour);
        EXPECT_EQ(block(100, 959, 12, 1)[0], std::string(12, '.')) << y;
    }
    ground();
    fntDrawString(font, "A", 100, 962, kColour);
    EXPECT_EQ(block(100, 957, 3, 2), (std::vector<std::string>{".#.", "#.#"}));
    EXPECT_EQ(inkCount(), 3);
    fntDispose(font);
}

TEST_F(FontTest, CentringTruncatesBothHalves)
{
    // A second font whose descent exceeds its ascent: (1 - 4) / 2 is -1.
    tools::NfntFont low = testFont();
    low.ascent = 1;
    low.descent = 4;
    for (auto& [code, glyph] : low.glyphs)
        glyph.rows.resize(std::min<size_t>(glyph.rows.size(), 5));
    openFonts({{1014, written(testFont())}, {1018, written(low)}});
    const int16_t font = fntNew(1014);
    const int16_t lowFont = fntNew(1018);
    ASSERT_EQ(lowFont, 1);
    const struct {
        int16_t font;
        const char* text;
        int16_t x, y;
        int16_t atX, atY;  // where fntDrawString puts the same picture
    } rows[] = {
        {font, "Aj?", 100, 50, 95, 51},      // width 10, (4 - 2) / 2 = 1
        {font, "A?", 100, 50, 97, 51},       // width 7: 3
        {lowFont, "Aj?", 100, 50, 95, 49},   // (1 - 4) / 2 = -1, not -2
        {lowFont, "j", 20, 30, 19, 29},
    };
    for (const auto& row : rows) {
        ground();
        fntDrawStringCentered(row.font, row.text, row.x, row.y, kColour);
        const std::vector<std::string> centred = block(0, 0, 200, 100);
        ground();
        fntDrawString(row.font, row.text, row.atX, row.atY, kColour);
        EXPECT_EQ(centred, block(0, 0, 200, 100)) << row.text;
        EXPECT_GT(inkCount(), 0) << row.text;
    }
    fntDispose(lowFont);
    fntDispose(font);
}

TEST_F(FontTest, FiveSlotsAreSharedByUseCount)
{
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> fonts;
    for (int16_t n = 1; n <= 6; ++n)
        fonts.push_back({n, written(testFont())});
    openFonts(fonts);
    const int16_t cached = gResourceCount;

    // The same number twice: one slot with two uses, one load.
    EXPECT_EQ(fntNew(1), 0);
    EXPECT_EQ(fntNew(1), 0);
    EXPECT_EQ(gFontRec[0].loadCount, 2);
    EXPECT_EQ(gFontCount, 1);
    EXPECT_EQ(gResourceCount, cached + 1);
    fntDispose(0);
    EXPECT_NE(gFontRec[0].fontPtr, nullptr);
    fntDispose(0);
    EXPECT_EQ(gFontRec[0].fontPtr, nullptr);
    EXPECT_EQ(gFontCount, 0);
    EXPECT_EQ(gResourceCount, cached);

    for (int16_t n = 1; n <= 5; ++n)
        EXPECT_EQ(fntNew(n), n - 1);
    EXPECT_EQ(gFontCount, 5);
    // A sixth: index 0, nothing loaded, one more use of slot 0.
    EXPECT_EQ(fntNew(6), 0);
    EXPECT_EQ(gFontRec[0].resID, 1);
    EXPECT_EQ(gFontRec[0].loadCount, 2);
    EXPECT_EQ(gResourceCount, cached + 5);
    // Its holder's dispose leaves slot 0's font in use.
    fntDispose(0);
    EXPECT_EQ(fntStringLength(0, "A"), 4);

    // A freed slot in the middle is taken again; the top one shrinks the count.
    fntDispose(2);
    EXPECT_EQ(gFontCount, 5);
    EXPECT_EQ(fntNew(6), 2);
    fntDispose(4);
    EXPECT_EQ(gFontCount, 4);
    fntDispose(3);
    EXPECT_EQ(gFontCount, 3);
    for (int16_t index : {2, 1, 0})
        fntDispose(index);
    EXPECT_EQ(gFontCount, 0);
    EXPECT_EQ(gResourceCount, cached);
}

TEST_F(FontTest, AFontThatCannotBeLoadedHoldsNoSlot)
{
    std::vector<uint8_t> damaged = written(testFont());
    qmxtest::put16(damaged, 16, 0xFFFF);  // the offset/width table far past the end
    openFonts({{1014, written(testFont())}, {1020, damaged}});
    const int16_t cached = gResourceCount;
    ASSERT_EQ(fntNew(1014), 0);
    for (int16_t number : {int16_t(1020), int16_t(1999)}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(fntNew(number), kNoFont);
        EXPECT_EQ(gFontCount, 1);
        EXPECT_EQ(gFontRec[1].fontPtr, nullptr);
        EXPECT_EQ(gResourceCount, cached + 1);
    }
    // No dialog: the font is simply not there.
    EXPECT_TRUE(dialogsLogged().empty());

    // An index that names no loaded font draws nothing and measures 0.
    for (int16_t index : {kNoFont, int16_t(1), int16_t(5), int16_t(-32768)}) {
        fntDrawString(index, "AAA", 10, 10, kColour);
        fntDrawChar(index, 'A', 10, 10, kColour);
        fntDrawStringCentered(index, "AAA", 100, 100, kColour);
        EXPECT_EQ(fntStringLength(index, "AAA"), 0);
        EXPECT_EQ(fntGetAscent(index), 0);
        EXPECT_EQ(fntGetDescent(index), 0);
        fntDispose(index);
    }
    EXPECT_EQ(inkCount(), 0);
    EXPECT_EQ(gFontRec[0].loadCount, 1);
    fntDispose(0);
}

TEST_F(FontTest, GlyphsKeepToTheBitmapTheFontHolds)
{
    const std::vector<uint8_t> good = written(testFont());
    // ascent + descent is 6, the bitmap 3 rows: rows 3 to 5 are not drawn.
    std::vector<uint8_t> short3 = good;
    qmxtest::put16(short3, 14, 3);
    // 'A' reaches past the 16 bits of a row: it is cut to the row, which
    // holds 'j' and 126 too.
    std::vector<uint8_t> wide = good;
    qmxtest::put16(wide, locationTable(wide) + 2 * ('A' + 1), 40000);
    // 'A' starts past the row: no columns, and its width still counts.
    std::vector<uint8_t> outside = good;
    qmxtest::put16(outside, locationTable(outside) + 2 * 'A', 40000);
    qmxtest::put16(outside, locationTable(outside) + 2 * ('A' + 1), 40001);
    // The engine's mark FF FF is no missing mark here: '?' has offset and
    // width 255 and no columns.
    std::vector<uint8_t> engineMark = good;
    engineMark[offsetWidthTable(engineMark) + 2 * '?' + 1] = 0xFF;

    openFonts({{1, short3}, {2, wide}, {3, outside}, {4, engineMark}});
    const struct {
        int16_t number;
        std::vector<std::string> picture;  // "A" at 1 on baseline 5
        int16_t widthOfAQ;                  // of "A?"
    } rows[] = {
        {1, {"..#.............", ".#.#............", ".###............", "................"}, 7},
        {2, {"..#...#.........", ".#.#.#.#........", ".###..#.........", ".#.#.#.#........"}, 7},
        {3, {"................", "................", "................", "................"}, 7},
        {4, {"..#.............", ".#.#............", ".###............", ".#.#............"}, 4 + 255},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        const int16_t font = fntNew(row.number);
        ASSERT_NE(font, kNoFont);
        ground();
        fntDrawString(font, "A", 1, 5, kColour);
        fntDrawString(font, "?", 200, 5, kColour);
        EXPECT_EQ(block(0, 0, 16, 4), row.picture);
        EXPECT_EQ(fntStringLength(font, "A?"), row.widthOfAQ);
        fntDispose(font);
    }
    // Rows 4 and 5 of the wide 'A' are 'j' and 126's lower rows.
    const int16_t font = fntNew(2);
    ground();
    fntDrawString(font, "A", 1, 5, kColour);
    EXPECT_EQ(block(0, 4, 16, 2), (std::vector<std::string>{".....#..........", "....#..........."}));
    fntDispose(font);
}

} // namespace
