/*
 * Builds a bitmap font from a rendered face and from glyphs drawn as text. parseGlyphFile fills
 * the map that makeFont later takes as its extra glyphs. makeFont works in two passes: the first
 * renders the characters and widens the cell until each fits, the second pads the bitmaps to that
 * final cell. The missing-character box and then the extra glyphs go in last, each replacing what
 * its code held, before writeNfnt produces the bytes.
 */
#include "tools/lib/media_font.h"

#include "host/drawing/font_face.h"
#include "host/drawing/mono_face.h"
#include "tools/lib/media_words.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace tools {

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastChar = 255;
constexpr int kMissingBox = kLastChar - 1;

// The hollow box for missing characters: from the baseline up to the
// height of the capitals, half as wide.
NfntGlyph missingBox(int ascent, int capHeight)
{
    // At least 3 each way, so that the hollow box has an inside.
    const int h = std::max(3, std::min(ascent, capHeight));
    const int w = std::max(3, h / 2);
    NfntGlyph g;
    // Blank rows bring the box down to the baseline: with ascent 12 and capitals 9 high, 3 blank
    // rows precede a box 9 high and 4 wide, whose advance is 6.
    g.rows.assign(size_t(ascent - h), std::string(size_t(w), '.'));
    for (int r = 0; r < h; ++r) {
        std::string row(size_t(w), '.');
        row.front() = row.back() = '#';
        if (r == 0 || r == h - 1)
            row.assign(size_t(w), '#');
        g.rows.push_back(row);
    }
    g.offset = 1;
    g.advance = w + 2;
    return g;
}

} // namespace

bool parseGlyphFile(const std::string& text, std::map<int, NfntGlyph>& glyphs, std::string& error)
{
    std::istringstream in(text);
    // Points into the map at the glyph whose rows are being read. Adding entries to a std::map
    // does not move the others, so it stays valid; while null, a row is an error.
    NfntGlyph* current = nullptr;
    int line = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::string body = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
        const bool row = body.find_first_not_of("#.") == std::string::npos;
        // Rows may start with '#' too: a comment is a line of other text.
        if (!row && body[0] == '#')
            continue;
        // Matches the prefix only, so a misspelling such as "glyphs" also comes here and gets the
        // message about the code.
        if (body.rfind("glyph", 0) == 0) {
            std::istringstream words(body);
            std::string word;
            words >> word;
            std::string codeText;
            long code = 0;
            if (word != "glyph" || !(words >> codeText) || !parseBoundedInt(codeText, 0, 255, code)) {
                error = std::to_string(line) + ": glyph takes a code from 0 to 255";
                return false;
            }
            NfntGlyph g;
            g.offset = 0;
            for (std::string param; words >> param;) {
                const size_t eq = param.find('=');
                const std::string key = param.substr(0, eq);
                long v = 0;
                if (eq == std::string::npos || (key != "advance" && key != "offset") ||
                    !parseBoundedInt(param.substr(eq + 1), 0, 254, v)) {
                    error = std::to_string(line) + ": \"" + param + "\" is not advance=N or offset=N (0 to 254)";
                    return false;
                }
                (key == "advance" ? g.advance : g.offset) = int(v);
            }
            // A code given twice keeps only its last glyph, starting again without rows. Entries
            // the caller's map already had stay unless their code is given.
            current = &(glyphs[int(code)] = g);
            continue;
        }
        if (!row || !current) {
            error = std::to_string(line) + ": not a glyph line or a row of '#' and '.'";
            return false;
        }
        // The first row sets the width for the rest of the glyph.
        if (!current->rows.empty() && body.size() != current->rows.front().size()) {
            error = std::to_string(line) + ": a row of " + std::to_string(body.size()) +
                    " where the glyph's rows have " + std::to_string(current->rows.front().size());
            return false;
        }
        current->rows.push_back(body);
    }
    return true;
}

bool makeFont(const std::string& facePath, int px, FontReader reader, const std::map<int, NfntGlyph>& extra,
              std::vector<uint8_t>& out, std::string& error)
{
    if (px < kMinFontPx || px > kMaxFontPx) {
        error = "px= takes " + std::to_string(kMinFontPx) + " to " + std::to_string(kMaxFontPx);
        return false;
    }
    std::unique_ptr<host::MonoFace> face = host::MonoFace::open(facePath, px, error);
    if (!face)
        return false;

    std::map<int, host::MonoGlyph> rendered;
    int ascent = face->ascent();
    int descent = face->descent();
    int kernMax = 0;
    for (int code = kFirstCode; code <= kLastChar; ++code) {
        const uint32_t unicode = host::unicodeOfAnsi(uint8_t(code));
        host::MonoGlyph g;
        // Skipped codes get no entry in the font. The box's code is left out here because its
        // glyph is made separately.
        if (code == kMissingBox || code == 127 || unicode == 0 || !face->glyph(unicode, g))
            continue;
        // The cell holds every glyph whole.
        if (g.rows > 0) {
            // g.top counts rows above the baseline, the remainder lies below: top 10 of 13 rows
            // needs a descent of 3. kernMax starts at 0 and only falls, to the leftmost overhang.
            ascent = std::max(ascent, g.top);
            descent = std::max(descent, g.rows - g.top);
            kernMax = std::min(kernMax, g.left);
        }
        rendered[code] = std::move(g);
    }
    host::MonoGlyph capital;
    face->glyph('H', capital);

    NfntFont font;
    font.firstChar = 0;
    font.lastChar = kLastChar;
    font.ascent = ascent;
    font.descent = descent;
    font.kernMax = kernMax;
    font.byteOrder = reader == FontReader::Older ? NfntByteOrder::LittleEndian : NfntByteOrder::BigEndian;
    font.missingMark = reader == FontReader::Older ? NfntMissingMark::OlderLibrary : NfntMissingMark::Engine;
    for (const auto& [code, g] : rendered) {
        NfntGlyph out;
        out.advance = std::min(g.advance, 254);
        // Offsets count from kernMax, which keeps them from going negative for glyphs with ink:
        // with kernMax -2, a left of -2 becomes 0 and a left of 1 becomes 3. The limit of 254
        // stays clear of 255, the older library's missing mark.
        out.offset = std::min(g.left - kernMax, 254);
        if (g.rows > 0) {
            // Rows run from the top of the cell, so a glyph with top 9 under ascent 12 gets 3
            // blank rows first. The count cannot be negative, because the first pass raised ascent
            // to the highest top; this is why the rows are built only now.
            out.rows.assign(size_t(ascent - g.top), std::string(size_t(g.width), '.'));
            for (int r = 0; r < g.rows; ++r) {
                std::string row(size_t(g.width), '.');
                for (int c = 0; c < g.width; ++c)
                    if (g.ink[size_t(r) * size_t(g.width) + size_t(c)])
                        row[size_t(c)] = '#';
                out.rows.push_back(row);
            }
        }
        font.glyphs[code] = std::move(out);
    }
    // When the face gives no rows for 'H', the box takes the full ascent.
    font.glyphs[kMissingBox] = missingBox(ascent, capital.rows > 0 ? capital.top : ascent);
    for (const auto& [code, g] : extra) {
        // Fewer rows than the cell are accepted; more would not fit the height fixed by the face's
        // own glyphs.
        if (int(g.rows.size()) > ascent + descent) {
            error = "glyph " + std::to_string(code) + " has " + std::to_string(g.rows.size()) +
                    " rows; the font's cell has " + std::to_string(ascent + descent);
            return false;
        }
        NfntGlyph copy = g;
        // The offset is added to kernMax by both readers.
        copy.offset = g.offset - kernMax;
        // A glyph file can set only 0 to 254, so a negative advance means none was given. It
        // becomes the row width plus one: 6 for rows of 5, and 1 for a glyph without rows.
        if (copy.advance < 0)
            copy.advance = (g.rows.empty() ? 0 : int(g.rows.front().size())) + 1;
        font.glyphs[code] = copy;
    }
    return writeNfnt(font, out, error);
}

} // namespace tools
