// The NFNT writer: header fields in both byte orders, the tables indexed by
// character code, the strike's bits, both missing marks, and the fonts it
// refuses.
#include "tools/lib/nfnt_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a written font back the plain way: words in the given order, tables
// by character code.
class NfntView {
public:
    NfntView(const Bytes& b, bool bigEndian) : b_(b), big_(bigEndian) {}

    // The value is sign-extended, so fields such as -1 read naturally, while 0x9000 comes out
    // negative and needs a cast back to uint16_t. at() throws on a bad offset instead of reading
    // past the end.
    int word(size_t at) const
    {
        const uint16_t v = big_ ? uint16_t(b_.at(at) << 8 | b_.at(at + 1)) : uint16_t(b_.at(at) | b_.at(at + 1) << 8);
        return int16_t(v);
    }
    int field(int index) const { return word(size_t(index) * 2); }
    // Field 8 counts words from its own place at byte 16 to the offset and width table. For the
    // sample font that is 79 words: 16 + 2 * 79 = 174.
    size_t owTable() const { return 16 + 2 * size_t(uint16_t(field(8))); }
    // Two entries more than the codes from firstChar to lastChar; the sample has 67 - 0 + 3 = 70.
    int entries() const { return field(2) - field(1) + 3; }
    // The location table ends where the offset and width table begins, at 174 - 140 = 34 in the
    // sample.
    size_t locTable() const { return owTable() - size_t(entries()) * 2; }
    // A pixel column in the strike, read unsigned. The code itself is the index, with nothing
    // subtracted for firstChar.
    int location(int code) const { return uint16_t(word(locTable() + size_t(code) * 2)); }
    // Offset and width are single bytes, so they are read the same way in both byte orders.
    uint8_t offset(int code) const { return b_.at(owTable() + size_t(code) * 2); }
    uint8_t width(int code) const { return b_.at(owTable() + size_t(code) * 2 + 1); }
    // The glyph's image rows from the strike.
    std::vector<std::string> rows(int code) const
    {
        // The strike follows the 26-byte header. A glyph spans the columns from its own location
        // up to the next code's, and the leftmost pixel of a byte is its highest bit.
        const int rowBytes = field(12) * 2;
        std::vector<std::string> out;
        for (int r = 0; r < field(7); ++r) {
            std::string row;
            for (int x = location(code); x < location(code + 1); ++x)
                row += (b_.at(26 + size_t(r * rowBytes) + size_t(x / 8)) & (0x80 >> (x % 8))) ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }

private:
    // A reference, so the bytes must outlive the view.
    const Bytes& b_;
    bool big_;
};

// The images are 3, 2, 2 and 1 columns wide, 8 in all, so a strike row fits one 16-bit word.
// Ascent and descent give 4 rows.
tools::NfntFont sampleFont()
{
    tools::NfntFont font;
    font.firstChar = 0;
    font.lastChar = 67;
    font.ascent = 3;
    font.descent = 1;
    font.leading = 2;
    font.kernMax = -1;
    font.glyphs['A'] = {{".#.", "#.#", "###", "..."}, 1, 4};
    // An advance of -1 leaves the width to the writer, which gives this two-column glyph 3.
    font.glyphs['B'] = {{"##", "##", "##", ".#"}, 0, -1};
    // Fewer rows than the font's height are allowed; the writer adds blank rows below.
    font.glyphs['C'] = {{"#.", "#."}, 2, 3};
    font.glyphs['D'] = {{"#"}, 0, 2};  // 68 = lastChar + 1: the last code with both table entries
    return font;
}

TEST(NfntWriter, HeaderTablesAndStrikeInBothByteOrders)
{
    for (tools::NfntByteOrder order : {tools::NfntByteOrder::BigEndian, tools::NfntByteOrder::LittleEndian}) {
        const bool big = order == tools::NfntByteOrder::BigEndian;
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        tools::NfntFont font = sampleFont();
        font.byteOrder = order;
        Bytes bytes;
        std::string error;
        ASSERT_TRUE(tools::writeNfnt(font, bytes, error)) << error;
        const NfntView v(bytes, big);
        EXPECT_EQ(uint16_t(v.field(0)), 0x9000);
        // The first byte of 0x9000 shows which order was really written.
        EXPECT_EQ(bytes[0], big ? 0x90 : 0x00);
        // Field 8 is compared with itself here, as its value is checked through owTable() below.
        // Fields 3 and 6 are the largest advance, 4, and the widest image, 3, both from 'A'.
        const int expected[13] = {int16_t(0x9000), 0, 67, 4, -1, -1, 3, 4, v.field(8), 3, 1, 2, 1};
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(v.field(i), expected[i]) << "field " << i;
        // Header, one-word rows of the strike, 70 locations, 70 byte pairs.
        EXPECT_EQ(bytes.size(), 26u + 4 * 2 + 70 * 2 + 70 * 2);
        EXPECT_EQ(v.owTable(), bytes.size() - 140);

        EXPECT_EQ(v.rows('A'), (std::vector<std::string>{".#.", "#.#", "###", "..."}));
        EXPECT_EQ(v.rows('B'), (std::vector<std::string>{"##", "##", "##", ".#"}));
        EXPECT_EQ(v.rows('C'), (std::vector<std::string>{"#.", "#.", "..", ".."}));
        EXPECT_EQ(v.rows('D'), (std::vector<std::string>{"#", ".", ".", "."}));
        // The closing entry marks the end of 'D', the last glyph, at the full 8 columns.
        EXPECT_EQ(v.location(69), 8);
        EXPECT_EQ(std::make_pair(v.offset('A'), v.width('A')), std::make_pair(uint8_t(1), uint8_t(4)));
        EXPECT_EQ(std::make_pair(v.offset('B'), v.width('B')), std::make_pair(uint8_t(0), uint8_t(3)));
        EXPECT_EQ(std::make_pair(v.offset('C'), v.width('C')), std::make_pair(uint8_t(2), uint8_t(3)));
        // Codes without a glyph, and the closing entry, are missing.
        for (int code : {0, 32, 64, 69})
            EXPECT_EQ(std::make_pair(v.offset(code), v.width(code)), std::make_pair(uint8_t(0xFF), uint8_t(0xFF)));
        // A code without a glyph takes no columns, so its location equals the next one.
        EXPECT_EQ(v.location(0), v.location(1));
    }
}

TEST(NfntWriter, OlderLibraryMarksMissingCharactersAs255)
{
    tools::NfntFont font = sampleFont();
    font.byteOrder = tools::NfntByteOrder::LittleEndian;
    font.missingMark = tools::NfntMissingMark::OlderLibrary;
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(tools::writeNfnt(font, bytes, error)) << error;
    const NfntView v(bytes, false);
    // The 16-bit value 255, little-endian.
    EXPECT_EQ(v.word(v.owTable() + 2 * 60), 255);
    // As separate bytes, the mark reads as offset 255 with width 0, unlike the default mark, where
    // both are 255.
    EXPECT_EQ(std::make_pair(v.offset(60), v.width(60)), std::make_pair(uint8_t(0xFF), uint8_t(0)));
    EXPECT_EQ(v.width('A'), 4);
}

TEST(NfntWriter, RefusesWhatTheTablesCannotHold)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each one breaks a
    // single rule of the sample font: code 69 has just the closing entry, and offset and advance
    // must each fit a byte. An offset and advance both of 255 would read as a missing character.
    struct Case {
        const char* what;
        void (*change)(tools::NfntFont&);
    } cases[] = {
        {"code past the tables", [](tools::NfntFont& f) { f.glyphs[69] = {{"#"}, 0, 1}; }},
        {"negative code", [](tools::NfntFont& f) { f.glyphs[-1] = {{"#"}, 0, 1}; }},
        {"too many rows", [](tools::NfntFont& f) { f.glyphs['A'].rows.push_back("..."); }},
        {"unequal rows", [](tools::NfntFont& f) { f.glyphs['A'].rows[1] = "#"; }},
        {"offset too large", [](tools::NfntFont& f) { f.glyphs['A'].offset = 256; }},
        {"advance too large", [](tools::NfntFont& f) { f.glyphs['A'].advance = 300; }},
        {"glyph equal to the mark", [](tools::NfntFont& f) { f.glyphs['A'] = {{"#"}, 255, 255}; }},
        {"lastChar below firstChar", [](tools::NfntFont& f) { f.firstChar = 70; }},
        {"strike too wide", [](tools::NfntFont& f) {
             // Codes 0 to 65 at 1000 columns make 66000, more than the 65535 a 16-bit location can
             // hold.
             for (int c = 0; c < 66; ++c)
                 f.glyphs[c] = {{std::string(1000, '#')}, 0, 1};
         }},
    };
    for (const Case& c : cases) {
        tools::NfntFont font = sampleFont();
        c.change(font);
        // Starts out filled, so the check below proves that a refused font clears the output.
        Bytes bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(tools::writeNfnt(font, bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

} // namespace
