/*
 * Turns the text form of a cursor into a description, and a description into the bytes of a CURSOR
 * resource. The parser checks words and characters line by line; the writer checks the shape as a
 * whole, since that is known only when all rows are there. A description made without the parser
 * must keep to the same characters.
 */
#include "tools/lib/cursor_writer.h"

#include "tools/lib/source_lines.h"
#include "tools/lib/text_numbers.h"

namespace tools {

namespace {

constexpr size_t kMaxSide = 64;

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

bool parseCursorDescription(std::string_view text, CursorDescription& cursor, int& errorLine, std::string& error)
{
    std::vector<SourceLine> lines;
    if (!readSourceLines(text, Comments::WholeLine, lines, errorLine, error))
        return false;
    // Drops the contents of an earlier parse; otherwise its rows would stay in front of the new
    // ones.
    cursor = CursorDescription{};
    for (const SourceLine& line : lines) {
        errorLine = line.number;
        const std::string& word = line.words[0];
        if (word == "hotspot" && line.words.size() == 3) {
            // The statement may come before the rows, so the range is that of the largest cursor,
            // not of this one.
            if (!parseDecimal(line.words[1], cursor.hotX) || !parseDecimal(line.words[2], cursor.hotY) ||
                cursor.hotX < 0 || cursor.hotY < 0 || cursor.hotX >= int(kMaxSide) || cursor.hotY >= int(kMaxSide)) {
                error = "hotspot needs two numbers from 0 to 63";
                return false;
            }
        } else if (word == "row" && line.words.size() == 2) {
            if (line.words[1].find_first_not_of(".#oi") != std::string::npos) {
                error = "a row holds only . # o i";
                return false;
            }
            cursor.rows.push_back(line.words[1]);
        } else {
            error = "expected hotspot X Y or row PIXELS";
            return false;
        }
    }
    errorLine = 0;
    return true;
}

bool writeCursor(const CursorDescription& cursor, std::vector<uint8_t>& out, std::string& error)
{
    // The first row sets the width for all; without rows the width is 0 and the test below refuses
    // the cursor.
    const size_t height = cursor.rows.size();
    const size_t width = height ? cursor.rows[0].size() : 0;
    if (height == 0 || height > kMaxSide || width == 0 || width > kMaxSide) {
        error = "a cursor has 1 to 64 rows of 1 to 64 pixels";
        return false;
    }
    for (const std::string& row : cursor.rows) {
        if (row.size() != width) {
            error = "every row must be as wide as the first";
            return false;
        }
    }
    out.clear();
    put16(out, uint32_t(cursor.hotX));
    put16(out, uint32_t(cursor.hotY));
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height * 2));
    put16(out, 1);
    put16(out, 1);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    put32(out, 0x000000);  // index 0 black
    put32(out, 0xFFFFFF);  // index 1 white
    // The colour bit and the AND bit of each pixel: clear keeps the screen,
    // inverting flips it.
    const size_t pitch = ((width + 31) / 32) * 4;
    for (bool mask : {false, true}) {
        // Counts down to row 0 because the bottom row is stored first; testing before the
        // decrement keeps the unsigned y from wrapping.
        for (size_t y = height; y-- > 0;) {
            // Rows are padded to whole 32-bit units: 32 pixels take 4 bytes, 33 take 8.
            std::vector<uint8_t> bits(pitch, 0);
            for (size_t x = 0; x < width; ++x) {
                const char c = cursor.rows[y][x];
                // As (colour, mask) the pairs are "#" 0,0; "o" 1,0; "." 0,1; "i" 1,1. The leftmost
                // pixel is the top bit, so pixel 10 sets 0x20 in byte 1.
                const bool set = mask ? (c == '.' || c == 'i') : (c == 'o' || c == 'i');
                if (set)
                    bits[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
            out.insert(out.end(), bits.begin(), bits.end());
        }
    }
    return true;
}

} // namespace tools
