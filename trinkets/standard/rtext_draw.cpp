// RText's drawing: the one-line placements, the wrapped lines and their
// breaking.
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omfont.h"
#include "rtext.h"

namespace {

// Draws the text in one of three ways: at its anchored place, as one line centred vertically in
// its box, or wrapped and centred both ways. For wrapping, the text is split at spaces into words,
// which are packed into lines held as start and length within the text. The font is measured for
// each decision, so drawing needs a font and a canvas.
struct Word {
    size_t start;
    size_t end;
};

// Words are the runs between spaces; no other character parts them.
std::vector<Word> wordsOf(const std::string& text)
{
    std::vector<Word> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i == text.size())
            break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        words.push_back({start, i});
    }
    return words;
}

} // namespace

// Packs greedily: each line takes words as long as the measured line stays within width.
std::vector<RTextLine> RText::breakLines(const std::string& text, const OMFont& font, int32_t width)
{
    const std::vector<Word> words = wordsOf(text);
    // Empty text or spaces alone still give one line, so the result is never empty.
    if (words.empty())
        return {{0, text.size()}};
    std::vector<RTextLine> lines;
    // The last word takes the rest of the text, trailing spaces included.
    auto endOf = [&](size_t word) { return word + 1 == words.size() ? text.size() : words[word].end; };
    // The first line starts at the text's start, leading spaces and all.
    size_t lineStart = 0;
    size_t word = 0;
    std::string candidate;
    while (word < words.size()) {
        // The first word is taken unmeasured, so a word wider than the box gets its own line and
        // the loop always advances.
        size_t lineEnd = endOf(word);
        ++word;
        while (word < words.size()) {
            const size_t end = endOf(word);
            // Measures the whole line from its start, inner spaces included.
            candidate.assign(text, lineStart, end - lineStart);
            if (font.getTextWidth(candidate.c_str()) > width)
                break;
            lineEnd = end;
            ++word;
        }
        lines.push_back({lineStart, lineEnd - lineStart});
        // Starting at the next word drops the spaces at the break.
        if (word < words.size())
            lineStart = words[word].start;
    }
    return lines;
}

void RText::draw()
{
    drawTo(getCanvas());
}

void RText::drawTo(OMCanvas* canvas)
{
    if (!canvas)
        return;
    if (!font_) {
        warnNoFont();
        return;
    }
    // The canvas's font is put back at the end; its text colour is not.
    OMFont* remembered = canvas->getFont();
    canvas->setFont(font_);
    canvas->setTextColor(color_);
    const OMRect& bounds = getBounds();
    const int32_t ascent = font_->getAscent();
    const int32_t descent = font_->getDescent();
    if (anchored_) {
        canvas->drawText(bounds.left() - leftOffset_, bounds.top() + ascent, text_.c_str());
    } else if (!wrap_) {
        // With height 40, ascent 12 and descent 4 the offset is 24, leaving 12 above and below the
        // text.
        canvas->drawText(bounds.left() - leftOffset_, bounds.top() + (bounds.height() + ascent - descent) / 2,
                         text_.c_str());
    } else {
        const std::vector<RTextLine> lines = breakLines(text_, *font_, bounds.width());
        const int32_t count = int32_t(lines.size());
        const int32_t h = ascent + descent + font_->getLeading();
        // Spreads the lines around the middle. With height 100 and h 20, three lines get offsets
        // 30, 50 and 70; four start half a line higher, at 20, 40, 60 and 80.
        int32_t y = bounds.top() + bounds.height() / 2 - ((count - 1) / 2) * h;
        if (count % 2 == 0)
            y -= h / 2;
        std::string line;
        for (const RTextLine& part : lines) {
            line.assign(text_, part.start, part.length);
            const int32_t x = bounds.left() + (bounds.width() - font_->getTextWidth(line.c_str())) / 2;
            canvas->drawText(x, y, line.c_str());
            y += h;
        }
    }
    canvas->setFont(remembered);
}
