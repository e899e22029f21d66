/*
 * Lays a font out as header, strike, location table and offset/width table in one byte vector.
 * writeNfnt goes over the glyphs twice: the first pass validates them and finds the maximum widths
 * and the total width, the second draws them and fills in the missing marks. The strike can only
 * be sized between the two, once the total width is known. Output starts after the last check, so
 * a failed call leaves out empty.
 */
#include "tools/lib/nfnt_writer.h"

#include "tools/lib/byte_fields.h"

#include <algorithm>

namespace tools {

namespace {

constexpr size_t kHeaderSize = 26;

class WordWriter {
public:
    WordWriter(std::vector<uint8_t>& out, NfntByteOrder order) : out_(out), big_(order == NfntByteOrder::BigEndian) {}
    void put(int value)
    {
        // Negative values become two's complement: -3 is stored as FFFD.
        const uint16_t v = uint16_t(value);
        if (big_)
            appendBE16(out_, v);
        else
            appendLE16(out_, v);
    }

private:
    std::vector<uint8_t>& out_;
    bool big_;
};

bool fitsInt16(int v)
{
    return v >= -32768 && v <= 32767;
}

} // namespace

bool writeNfnt(const NfntFont& font, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    if (font.lastChar < font.firstChar || font.firstChar < 0 || font.lastChar > 32767) {
        error = "lastChar must not be below firstChar";
        return false;
    }
    if (font.ascent < 0 || font.descent < 0 || !fitsInt16(font.leading) || !fitsInt16(font.kernMax) ||
        font.ascent + font.descent > 32767) {
        error = "ascent, descent, leading or kernMax out of range";
        return false;
    }
    const int entries = font.lastChar - font.firstChar + 3;
    const int height = font.ascent + font.descent;
    // Offset byte first, then width byte. A real glyph with this same pair is refused below, since
    // a reader could not tell it from a missing one.
    const uint8_t missing[2] = {0xFF, uint8_t(font.missingMark == NfntMissingMark::Engine ? 0xFF : 0x00)};

    // Columns of each code's image in the strike.
    std::vector<int> locations(size_t(entries), 0);
    std::vector<uint8_t> offsetWidths(size_t(entries) * 2);
    int x = 0;
    int widMax = 0;
    int fRectWidth = 0;
    for (const auto& [code, glyph] : font.glyphs) {
        // The last entry is kept free, so that each glyph has a following location to end its
        // image. Codes 0 to 127 give 130 entries, and codes up to 128 pass.
        if (code < 0 || code + 1 >= entries) {
            error = "character " + std::to_string(code) + " lies outside the tables";
            return false;
        }
        if (int(glyph.rows.size()) > height) {
            error = "character " + std::to_string(code) + " has more rows than ascent + descent";
            return false;
        }
        const size_t width = glyph.rows.empty() ? 0 : glyph.rows.front().size();
        for (const std::string& row : glyph.rows) {
            if (row.size() != width) {
                error = "character " + std::to_string(code) + " has rows of unequal width";
                return false;
            }
        }
        // The default advance is resolved before the range check, so an image 255 wide without an
        // explicit advance is refused.
        const int advance = glyph.advance < 0 ? int(width) + 1 : glyph.advance;
        if (glyph.offset < 0 || glyph.offset > 255 || advance > 255 ||
            (glyph.offset == missing[0] && advance == missing[1])) {
            error = "character " + std::to_string(code) + " has an offset or advance out of range";
            return false;
        }
        widMax = std::max(widMax, advance);
        fRectWidth = std::max(fRectWidth, int(width));
        offsetWidths[size_t(code) * 2] = uint8_t(glyph.offset);
        offsetWidths[size_t(code) * 2 + 1] = uint8_t(advance);
        x += int(width);
    }
    if (x > 0xFFFF) {
        error = "the strike is wider than its 16-bit locations";
        return false;
    }
    // Rounds up to whole words: 17 columns take 2. A strike without any ink columns still gets one
    // word per row.
    const int rowWords = std::max(1, (x + 15) / 16);
    const size_t rowBytes = size_t(rowWords) * 2;
    // Zero-filled, so rows a glyph does not supply stay blank.
    std::vector<uint8_t> strike(rowBytes * size_t(height), 0);

    x = 0;
    for (int code = 0; code < entries; ++code) {
        // A missing code gets the current column too, without advancing it, so its image has zero
        // width and the locations never decrease.
        locations[size_t(code)] = x;
        const auto found = font.glyphs.find(code);
        if (found == font.glyphs.end()) {
            offsetWidths[size_t(code) * 2] = missing[0];
            offsetWidths[size_t(code) * 2 + 1] = missing[1];
            continue;
        }
        const NfntGlyph& glyph = found->second;
        for (size_t r = 0; r < glyph.rows.size(); ++r) {
            for (size_t c = 0; c < glyph.rows[r].size(); ++c) {
                if (glyph.rows[r][c] == '#') {
                    const size_t column = size_t(x) + c;
                    // The leftmost pixel is the top bit: column 10 sets 0x20 in byte 1 of the row.
                    strike[r * rowBytes + column / 8] |= uint8_t(0x80u >> (column % 8));
                }
            }
        }
        x += glyph.rows.empty() ? 0 : int(glyph.rows.front().size());
    }

    const size_t owTable = kHeaderSize + strike.size() + size_t(entries) * 2;
    // owTLoc counts 16-bit words from its own place in the header, byte 16. With 16 strike bytes
    // and 3 entries the table starts at byte 48, giving (48 - 16) / 2 = 16.
    const size_t owTLoc = (owTable - 16) / 2;
    if (owTLoc > 0xFFFF) {
        error = "the offset/width table lies too far for owTLoc";
        return false;
    }

    // The order of these 13 words is the header layout; they fill exactly kHeaderSize bytes, which
    // the owTLoc sum relies on.
    WordWriter words(out, font.byteOrder);
    words.put(font.fontType);
    words.put(font.firstChar);
    words.put(font.lastChar);
    words.put(widMax);
    words.put(font.kernMax);
    words.put(-font.descent);
    words.put(fRectWidth);
    words.put(height);
    words.put(int(owTLoc));
    words.put(font.ascent);
    words.put(font.descent);
    words.put(font.leading);
    words.put(rowWords);
    out.insert(out.end(), strike.begin(), strike.end());
    for (int location : locations)
        words.put(location);
    // These are byte pairs, not words, so they are copied unchanged in either byte order.
    out.insert(out.end(), offsetWidths.begin(), offsetWidths.end());
    return true;
}

} // namespace tools
