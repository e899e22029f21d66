// The stock system font: a fixed bitmap face of this host's own drawing for
// the printable ASCII characters; every other byte draws a small box.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/drawing/font.h"
#include "host/drawing/font_face.h"

namespace host {

namespace {

// Ascent and descent must add up to the height (13 + 3 = 16): cell rows 0 to 12 lie above the
// baseline and rows 13 to 15 below it.
constexpr int32_t kHeight = 16;
constexpr int32_t kAscent = 13;
constexpr int32_t kDescent = 3;

// A glyph: the cell row of its first image row, then its image rows
// separated by blanks ('#' ink). Its width is the first row's; the advance
// is one more.
struct GlyphSource {
    char character;
    // Together with the number of image rows this should stay within the cell: 'g' starts on row 7
    // and has 9 rows, so it ends on row 15, the last one.
    int firstRow;
    // The first image row fixes the width for all: a longer row after it is cut, a shorter one is
    // filled up with blanks.
    const char* rows;
};

// Capitals and digits stand on rows 4 to 12 (the baseline is under row 12),
// small letters on rows 7 to 12, descenders reach row 15.
constexpr GlyphSource kGlyphs[] = {
    {' ', 4, "..."},
    {'!', 4, "# # # # # # # . #"},
    {'"', 4, "#.# #.# #.#"},
    {'#', 4, ".#..#. .#..#. ###### .#..#. .#..#. ###### .#..#. .#..#."},
    {'$', 4, "..#.. .#### #.#.. #.#.. .###. ..#.# ..#.# ####. ..#.."},
    {'%', 4, "##... ##..# ...#. ...#. ..#.. .#... .#... #..## ...##"},
    {'&', 4, ".##... #..#.. #..#.. .##... .#.... #.#..# #..##. #..#.. .##.##"},
    {'\'', 4, "# # #"},
    {'(', 4, "..# .#. .#. #.. #.. #.. .#. .#. ..#"},
    {')', 4, "#.. .#. .#. ..# ..# ..# .#. .#. #.."},
    {'*', 5, "..#.. #.#.# .###. #.#.# ..#.."},
    {'+', 6, "..#.. ..#.. ##### ..#.. ..#.."},
    {',', 12, ".# #."},
    {'-', 8, "####"},
    {'.', 12, "#"},
    {'/', 4, "....# ....# ...#. ...#. ..#.. .#... .#... #.... #...."},
    {'0', 4, ".###. #...# #...# #..## #.#.# ##..# #...# #...# .###."},
    {'1', 4, ".#. ##. .#. .#. .#. .#. .#. .#. ###"},
    {'2', 4, ".###. #...# ....# ....# ...#. ..#.. .#... #.... #####"},
    {'3', 4, ".###. #...# ....# ....# ..##. ....# ....# #...# .###."},
    {'4', 4, "...#. ..##. .#.#. #..#. #..#. ##### ...#. ...#. ...#."},
    {'5', 4, "##### #.... #.... ####. ....# ....# ....# #...# .###."},
    {'6', 4, "..##. .#... #.... #.... ####. #...# #...# #...# .###."},
    {'7', 4, "##### ....# ...#. ...#. ..#.. ..#.. .#... .#... .#..."},
    {'8', 4, ".###. #...# #...# #...# .###. #...# #...# #...# .###."},
    {'9', 4, ".###. #...# #...# #...# .#### ....# ....# ...#. .##.."},
    {':', 8, "# . . . #"},
    {';', 8, ".# .. .. .. .# #."},
    {'<', 5, "...# ..#. .#.. #... .#.. ..#. ...#"},
    {'=', 7, "##### ..... ..... #####"},
    {'>', 5, "#... .#.. ..#. ...# ..#. .#.. #..."},
    {'?', 4, ".###. #...# ....# ....# ...#. ..#.. ..#.. ..... ..#.."},
    {'@', 4, ".#####. #.....# #..##.# #.#.#.# #.#.#.# #..###. #...... #.....# .#####."},
    {'A', 4, "..#.. .#.#. #...# #...# #...# ##### #...# #...# #...#"},
    {'B', 4, "####. #...# #...# #...# ####. #...# #...# #...# ####."},
    {'C', 4, ".###. #...# #.... #.... #.... #.... #.... #...# .###."},
    {'D', 4, "####. #...# #...# #...# #...# #...# #...# #...# ####."},
    {'E', 4, "##### #.... #.... #.... ####. #.... #.... #.... #####"},
    {'F', 4, "##### #.... #.... #.... ####. #.... #.... #.... #...."},
    {'G', 4, ".###. #...# #.... #.... #.### #...# #...# #...# .###."},
    {'H', 4, "#...# #...# #...# #...# ##### #...# #...# #...# #...#"},
    {'I', 4, "### .#. .#. .#. .#. .#. .#. .#. ###"},
    {'J', 4, "..### ...#. ...#. ...#. ...#. ...#. #..#. #..#. .##.."},
    {'K', 4, "#...# #...# #..#. #.#.. ##... #.#.. #..#. #...# #...#"},
    {'L', 4, "#.... #.... #.... #.... #.... #.... #.... #.... #####"},
    {'M', 4, "#.....# ##...## #.#.#.# #..#..# #.....# #.....# #.....# #.....# #.....#"},
    {'N', 4, "#...# #...# ##..# #.#.# #.#.# #..## #...# #...# #...#"},
    {'O', 4, ".###. #...# #...# #...# #...# #...# #...# #...# .###."},
    {'P', 4, "####. #...# #...# #...# ####. #.... #.... #.... #...."},
    {'Q', 4, ".###. #...# #...# #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', 4, "####. #...# #...# #...# ####. #.#.. #..#. #...# #...#"},
    {'S', 4, ".###. #...# #.... #.... .###. ....# ....# #...# .###."},
    {'T', 4, "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', 4, "#...# #...# #...# #...# #...# #...# #...# #...# .###."},
    {'V', 4, "#...# #...# #...# #...# #...# .#.#. .#.#. .#.#. ..#.."},
    {'W', 4, "#.....# #.....# #.....# #.....# #..#..# #..#..# #.#.#.# ##...## #.....#"},
    {'X', 4, "#...# #...# .#.#. .#.#. ..#.. .#.#. .#.#. #...# #...#"},
    {'Y', 4, "#...# #...# .#.#. .#.#. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'Z', 4, "##### ....# ...#. ...#. ..#.. .#... .#... #.... #####"},
    {'[', 4, "### #.. #.. #.. #.. #.. #.. #.. ###"},
    {'\\', 4, "#.... #.... .#... .#... ..#.. ...#. ...#. ....# ....#"},
    {']', 4, "### ..# ..# ..# ..# ..# ..# ..# ###"},
    {'^', 4, "..#.. .#.#. #...#"},
    {'_', 14, "######"},
    {'`', 4, "#. .#"},
    {'a', 7, ".###. ....# .#### #...# #...# .####"},
    {'b', 4, "#.... #.... #.... ####. #...# #...# #...# #...# ####."},
    {'c', 7, ".### #... #... #... #... .###"},
    {'d', 4, "....# ....# ....# .#### #...# #...# #...# #...# .####"},
    {'e', 7, ".###. #...# ##### #.... #...# .###."},
    {'f', 4, "..## .#.. .#.. #### .#.. .#.. .#.. .#.. .#.."},
    {'g', 7, ".#### #...# #...# #...# #...# .#### ....# #...# .###."},
    {'h', 4, "#.... #.... #.... ####. #...# #...# #...# #...# #...#"},
    {'i', 5, "# . # # # # # #"},
    {'j', 5, "..# ... ..# ..# ..# ..# ..# ..# ..# #.# .#."},
    {'k', 4, "#... #... #... #..# #.#. ##.. #.#. #..# #..#"},
    {'l', 4, "# # # # # # # # #"},
    {'m', 7, "###.##. #..#..# #..#..# #..#..# #..#..# #..#..#"},
    {'n', 7, "####. #...# #...# #...# #...# #...#"},
    {'o', 7, ".###. #...# #...# #...# #...# .###."},
    {'p', 7, "####. #...# #...# #...# #...# ####. #.... #.... #...."},
    {'q', 7, ".#### #...# #...# #...# #...# .#### ....# ....# ....#"},
    {'r', 7, "#.## ##.. #... #... #... #..."},
    {'s', 7, ".### #... .##. ...# ...# ###."},
    {'t', 5, ".#.. .#.. #### .#.. .#.. .#.. .#.. ..##"},
    {'u', 7, "#...# #...# #...# #...# #...# .####"},
    {'v', 7, "#...# #...# #...# .#.#. .#.#. ..#.."},
    {'w', 7, "#.....# #.....# #..#..# #..#..# #.#.#.# .#...#."},
    {'x', 7, "#...# .#.#. ..#.. ..#.. .#.#. #...#"},
    {'y', 7, "#...# #...# #...# #...# #...# .#### ....# #...# .###."},
    {'z', 7, "##### ...#. ..#.. .#... #.... #####"},
    {'{', 4, "..## .#.. .#.. .#.. #... .#.. .#.. .#.. ..##"},
    {'|', 4, "# # # # # # # # # # #"},
    {'}', 4, "##.. ..#. ..#. ..#. ...# ..#. ..#. ..#. ##.."},
    {'~', 7, ".##..# #..##."},
};

// What a byte without a glyph draws.
constexpr GlyphSource kBox = {'\0', 4, "##### #...# #...# #...# #...# #...# #...# #...# #####"};

// A glyph ready to draw. Every glyph has the full cell height, so images of different shapes can
// be placed from the same top edge.
struct Glyph {
    int32_t width = 0;
    int32_t advance = 0;
    int32_t pitch = 0;
    // kHeight rows of pitch bytes: the whole cell.
    std::vector<uint8_t> bits;
};

// Splits the source into its image rows, then sets one bit for each '#'. 'A' has five columns, so
// it gets width 5, advance 6, pitch 1 and 16 bytes of bits.
Glyph makeGlyph(const GlyphSource& source)
{
    std::vector<std::string_view> rows;
    std::string_view text(source.rows);
    // The last row has no blank after it: find() then gives npos, which min() turns into the
    // text's length, and start moves past the end. "# # #" is 5 long and yields rows at 0, 2 and 4
    // before start becomes 6. An empty text still yields one empty row, so rows.front() below
    // exists.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(' ', start), text.size());
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    Glyph glyph;
    glyph.width = int32_t(rows.front().size());
    glyph.advance = glyph.width + 1;
    // Rounds up to whole bytes: 7 or 8 columns take 1 byte, 9 would take 2.
    glyph.pitch = (glyph.width + 7) / 8;
    // Zeroed for the whole cell, so the rows above and below the image stay blank without further
    // work.
    glyph.bits.assign(size_t(glyph.pitch) * kHeight, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int32_t cellRow = source.firstRow + int32_t(r);
        // Rows that would fall under the cell are dropped, which keeps the index below inside
        // bits.
        if (cellRow >= kHeight)
            break;
        // The width limit matters for a row longer than the first: its extra columns could
        // otherwise run into the next row's bytes.
        for (size_t c = 0; c < rows[r].size() && int32_t(c) < glyph.width; ++c) {
            // Column 0 is the top bit. The row "#...#" sets 0x80 for column 0 and 0x08 for column
            // 4, giving the byte 0x88.
            if (rows[r][c] == '#')
                glyph.bits[size_t(cellRow) * size_t(glyph.pitch) + c / 8] |= uint8_t(0x80u >> (c % 8));
        }
    }
    return glyph;
}

// The face's glyphs by byte, made once (constant data).
const std::array<Glyph, 256>& glyphs()
{
    // Built by the first call and only read afterwards; the language makes other threads wait
    // while a static is being initialised.
    static const std::array<Glyph, 256> table = [] {
        std::array<Glyph, 256> all;
        const Glyph box = makeGlyph(kBox);
        // The box goes in everywhere first and the real glyphs then replace it, so no entry is
        // left empty; in the other order the boxes would wipe the glyphs out.
        all.fill(box);
        // The index goes through uint8_t so that it cannot be negative where char is signed.
        for (const GlyphSource& source : kGlyphs)
            all[uint8_t(source.character)] = makeGlyph(source);
        return all;
    }();
    return table;
}

// Nothing changes after construction: the instances share one glyph table, and each holds only its
// name and metrics.
class SystemFont : public Font {
public:
    SystemFont()
    {
        metrics_.height = kHeight;
        metrics_.ascent = kAscent;
        metrics_.descent = kDescent;
        metrics_.internalLeading = 3;
        metrics_.externalLeading = 0;
        // The advance of a five-column glyph, the commonest width among the letters.
        metrics_.aveCharWidth = 6;
        // Measured from the table, so a wider glyph added there is taken into account;
        // seven-column glyphs such as 'M' bring an advance of 8.
        for (const Glyph& glyph : glyphs())
            metrics_.maxCharWidth = std::max(metrics_.maxCharWidth, glyph.advance);
    }

    const std::string& faceName() const override { return name_; }
    const TextMetrics& metrics() const override { return metrics_; }

    // Adds up the same advances that drawText() moves the pen by, so the two agree. The blank
    // column after the last character is included: "Hi" gives 6 + 2 = 8. Exactly length bytes are
    // read, and a zero byte counts as a box instead of ending the text.
    int32_t textExtent(const char* text, size_t length) const override
    {
        int32_t width = 0;
        for (size_t i = 0; i < length; ++i)
            width += glyphs()[uint8_t(text[i])].advance;
        return width;
    }

    AbcWidths charAbcWidths(uint8_t character) const override
    {
        // The image starts at the pen, so the first width is 0 and the last is the one blank
        // column; the three add up to the advance.
        const Glyph& glyph = glyphs()[character];
        return AbcWidths{0, glyph.width, glyph.advance - glyph.width};
    }

    void drawText(PixelBuffer& dst, int32_t x, int32_t y, const char* text, size_t length, ColorRef color,
                  const Region* clip) const override
    {
        // Colour and clipping are worked out once for the whole text, and nothing is drawn when
        // they leave no ink.
        const std::optional<TextInk> ink = textInk(dst, color, clip);
        if (!ink)
            return;
        // Held in 64 bits so that adding advances near the right limit cannot overflow.
        int64_t pen = x;
        for (size_t i = 0; i < length; ++i) {
            const Glyph& glyph = glyphs()[uint8_t(text[i])];
            // The pen only moves right, so once it no longer fits the 32-bit coordinate no later
            // glyph can fit either.
            if (pen > INT32_MAX)
                break;
            // y is the top of the cell and the image covers the whole cell, so no baseline has to
            // be worked out here.
            drawMonoImage(dst, int32_t(pen), y, glyph.bits.data(), glyph.pitch, glyph.width, kHeight, ink->value,
                          ink->area);
            pen += glyph.advance;
        }
    }

private:
    std::string name_ = "System";
    TextMetrics metrics_;
};

} // namespace

// Each call gives the caller an object of its own; the glyph table is made with the first and used
// again by the rest.
std::unique_ptr<Font> createSystemFont()
{
    return std::make_unique<SystemFont>();
}

} // namespace host
