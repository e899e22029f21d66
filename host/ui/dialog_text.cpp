// Control texts: mnemonics, line breaking and drawing.
#include "host/ui/dialog_controls.h"

#include <algorithm>
#include <cctype>

#include "host/drawing/font.h"
#include "host/drawing/shapes.h"

namespace host {

namespace {

// Takes the "&" prefixes out of a text: "&&" is "&", "&x" is x marked.
std::string withoutPrefixes(std::string_view text, int& marked)
{
    std::string out;
    // -1 stands for no mark. The offset counts characters of out, not of text, since the prefixes
    // are gone there: "E&xit && go&" gives "Exit & go" with marked 1, and the lone "&" at the end
    // is dropped.
    marked = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && marked < 0)
                marked = int(out.size());
        } else if (text[i] == '&') {
            continue;
        }
        out += text[i];
    }
    return out;
}

int32_t extentOf(const Font& font, std::string_view s)
{
    return s.empty() ? 0 : font.textExtent(s.data(), s.size());
}

} // namespace

// Finds the character after the first single "&", in lower case, or 0 when there is none. A "&&"
// is skipped as a pair, so "A&&&B" gives 'b'.
char mnemonicOf(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Splits at CR, LF or CR LF first, then wraps each piece at spaces when asked. An empty text gives
// one empty line.
std::vector<TextLine> layoutText(const Font& font, std::string_view text, int32_t width, bool wrap, bool prefix)
{
    int marked = -1;
    const std::string plain = prefix ? withoutPrefixes(text, marked) : std::string(text);
    std::vector<TextLine> lines;
    // Each line keeps the offset of its first character in plain.
    const auto emit = [&](size_t start, size_t end) {
        TextLine line;
        line.text = plain.substr(start, end - start);
        // The mark is an offset in plain and becomes one within its line; the other lines keep
        // their default.
        if (marked >= int(start) && marked < int(end))
            line.underline = marked - int(start);
        lines.push_back(std::move(line));
    };
    size_t start = 0;
    // With <= a text that ends in a line break gets an empty last line.
    while (start <= plain.size()) {
        size_t end = plain.find_first_of("\r\n", start);
        const bool last = end == std::string::npos;
        if (last)
            end = plain.size();
        // Wraps [start, end).
        size_t s = start;
        while (wrap && s < end && extentOf(font, std::string_view(plain).substr(s, end - s)) > width) {
            size_t cut = s;
            size_t space = std::string::npos;
            for (size_t i = s; i < end; ++i) {
                // The space itself is not measured, so a line may end exactly at width. The last
                // space that fits wins.
                if (plain[i] == ' ' && extentOf(font, std::string_view(plain).substr(s, i - s)) <= width)
                    space = i;
                if (plain[i] != ' ' && extentOf(font, std::string_view(plain).substr(s, i + 1 - s)) > width)
                    break;
            }
            // A space at s itself would give an empty line, so it does not count as a place to
            // break.
            if (space != std::string::npos && space > s) {
                emit(s, space);
                s = space + 1;
                continue;
            }
            // One word alone is too wide: cut it at the first character
            // that does not fit (at least one character per line).
            cut = s + 1;
            while (cut < end && extentOf(font, std::string_view(plain).substr(s, cut + 1 - s)) <= width)
                ++cut;
            emit(s, cut);
            s = cut;
            while (s < end && plain[s] == ' ')
                ++s;
        }
        // An empty piece (s == start) still gives its line, but a piece the wrapping has used up
        // gives no extra one.
        if (s < end || s == start)
            emit(s, end);
        if (last)
            break;
        // CR LF is one break: in "a\r\nb" the next line starts at 3, not 2.
        start = end + ((plain[end] == '\r' && end + 1 < plain.size() && plain[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

int32_t widestLine(const Font& font, const std::vector<TextLine>& lines)
{
    int32_t widest = 0;
    for (const TextLine& line : lines)
        widest = std::max(widest, extentOf(font, line.text));
    return widest;
}

void drawTextLine(PixelBuffer& dst, const Font& font, int32_t x, int32_t y, const TextLine& line, ColorRef color)
{
    if (!line.text.empty())
        font.drawText(dst, x, y, line.text.data(), line.text.size(), color);
    if (line.underline < 0 || size_t(line.underline) >= line.text.size())
        return;
    // Measuring the text before the marked character gives the underline's left end.
    const int32_t from = x + extentOf(font, std::string_view(line.text).substr(0, size_t(line.underline)));
    const int32_t width = extentOf(font, std::string_view(line.text).substr(size_t(line.underline), 1));
    const int32_t underlineY = y + font.metrics().ascent + 1;
    fillRect(dst, RegionRect{from, underlineY, from + width, underlineY + 1}, color);
}

} // namespace host
