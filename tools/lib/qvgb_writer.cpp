/*
 * Converts a 256-colour palette to its binary form and reads one from text, checking each line and
 * the number of colours.
 */
#include "tools/lib/qvgb_writer.h"

#include "tools/lib/byte_fields.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/text_numbers.h"

namespace tools {

std::vector<uint8_t> writeQvgb(const Palette& palette)
{
    std::vector<uint8_t> out;
    out.reserve(kQvgbSize);
    // Each 8-bit value is widened to two bytes, low byte first: 255 is written FF 00.
    for (const PaletteColor& c : palette)
        for (uint8_t v : {c.red, c.green, c.blue})
            appendLE16(out, v);
    return out;
}

bool parsePaletteText(std::string_view text, Palette& palette, int& errorLine, std::string& error)
{
    // The caller's palette is cleared at once and filled line by line, so after a failure it holds
    // the colours read so far.
    palette = Palette();
    std::vector<SourceLine> lines;
    if (!readSourceLines(text, Comments::FromHash, lines, errorLine, error))
        return false;
    size_t index = 0;
    for (const SourceLine& line : lines) {
        errorLine = line.number;
        // Tested before the line is parsed, so the 257th colour is reported at its own line.
        if (index == palette.size()) {
            error = "more than 256 colours";
            return false;
        }
        uint8_t v[3];
        if (line.words.size() != 3 || !parseDecimal(line.words[0], v[0]) || !parseDecimal(line.words[1], v[1]) ||
            !parseDecimal(line.words[2], v[2])) {
            error = "expected 'R G B', each 0 to 255";
            return false;
        }
        palette[index++] = PaletteColor{v[0], v[1], v[2]};
    }
    // Too few colours is a fault of the whole text, not of its last line.
    errorLine = 0;
    if (index != palette.size()) {
        error = "256 colours expected, " + std::to_string(index) + " given";
        return false;
    }
    return true;
}

} // namespace tools
