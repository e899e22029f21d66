/*
 * Shows one line of a text as separately measured words, so that one word can change colour alone.
 * selectLine finds where the line begins, and walkWords then splits it and adds up the widths from
 * the box's left edge. Both wordRect and draw use that walk with the same font, which keeps the
 * area marked for redrawing in step with the words drawn there.
 */
#include "Creative/lyricline.h"

#include <vector>

#include "Creative/resourcebytes.h"
#include "omcanvs.h"
#include "omfont.h"
#include "omtworld.h"

namespace {

constexpr int32_t kBaselineAboveBottom = 3;
const OMColor kHighlightColor(65535, 0, 0);

// One word of the line: the spaces before it, then its characters.
struct Word {
    std::string spaces;
    std::string text;
};

// Walks the words from `at` while the characters are printable (above 31),
// handing each to f with its left edge; stops early when f returns false.
template <class F>
void walkWords(const std::string& text, size_t at, const OMFont* font, int32_t left, F f)
{
    int32_t x = left;
    Word word;
    // The cast keeps characters above 127 printable where char is signed. Each pass takes at least
    // one character, so the walk ends; trailing spaces make a last word with empty text and width
    // 0.
    for (int32_t index = 0; at < text.size() && uint8_t(text[at]) > 31; ++index) {
        word.spaces.clear();
        word.text.clear();
        while (at < text.size() && text[at] == ' ')
            word.spaces += text[at++];
        if (font && !word.spaces.empty())
            x += font->getTextWidth(word.spaces.c_str());
        while (at < text.size() && uint8_t(text[at]) > 32)
            word.text += text[at++];
        const int32_t width = font && !word.text.empty() ? font->getTextWidth(word.text.c_str()) : 0;
        if (!f(index, x, width, word.text))
            return;
        x += width;
    }
}

} // namespace

LyricLine::LyricLine(int16_t textId, const OMRect& box, int32_t lineNumber)
    : OMTrinket(nullptr, 2), color_(0, 0, 65535), box_(box)
{
    const std::vector<uint8_t> text = readResourceBytes(textId, "TEXT");
    text_.assign(text.begin(), text.end());
    selectLine(lineNumber);
    setBounds(box);
    setZ(0);
    setVisible(1);
    setMovable(0);
    markDirty();
}

LyricLine::~LyricLine() = default;

OMFont* LyricLine::drawingFont()
{
    return font_ ? font_ : getCanvas()->getFont();
}

void LyricLine::selectLine(int32_t n)
{
    size_t at = 0;
    // A run of line breaks counts as one step, so blank lines have no number of their own. An n
    // past the last line stops at the end of the text, where walkWords finds no words.
    for (int32_t i = 0; i < n; ++i) {
        while (at < text_.size() && uint8_t(text_[at]) > 31)
            ++at;
        while (at < text_.size() && uint8_t(text_[at]) < 32)
            ++at;
    }
    line_ = at;
    hasLine_ = true;
    erase();
}

void LyricLine::setFont(OMFont* font)
{
    font_ = font;
    erase();
}

OMRect LyricLine::wordRect(int32_t wordIndex)
{
    OMRect rect;
    if (!hasLine_ || wordIndex < 0)
        return rect;
    walkWords(text_, line_, drawingFont(), box_.left(), [&](int32_t index, int32_t x, int32_t width, const std::string&) {
        if (index != wordIndex)
            return true;
        rect = OMRect(x, box_.top(), x + width, box_.bottom());
        return false;
    });
    return rect;
}

void LyricLine::setHighlight(int32_t wordIndex)
{
    if (wordIndex == highlight_)
        return;
    // The old word has to lose its red and the new one gain it. Index -1 gives an empty rectangle,
    // so switching the highlight on from none damages one word.
    const OMRect before = wordRect(highlight_);
    const OMRect after = wordRect(wordIndex);
    highlight_ = wordIndex;
    OMRegion damage;
    for (const OMRect& rect : {before, after})
        if (rect.width() > 0 && rect.height() > 0)
            damage |= OMRegion(rect);
    if (!damage.isSet() || !isVisible())
        return;
    // Only the two words are redrawn, over their background.
    if (drawState() != kDirty)
        addInvalidRegion(damage);
    getWorld()->addRestoreRegion(damage);
}

void LyricLine::draw()
{
    if (!hasLine_)
        return;
    OMCanvas* canvas = getCanvas();
    OMFont* remembered = canvas->getFont();
    OMFont* font = drawingFont();
    canvas->setFont(font);
    canvas->setTextColor(color_);
    const bool whole = drawState() == kDirty;
    const OMRegion& damaged = redrawRegion();
    const int32_t baseline = box_.bottom() - kBaselineAboveBottom;
    walkWords(text_, line_, font, box_.left(), [&](int32_t index, int32_t x, int32_t width, const std::string& word) {
        const OMRect rect(x, box_.top(), x + width, box_.bottom());
        // In a partial redraw, words outside the damaged region are skipped, since their pixels
        // still stand.
        if (!word.empty() && (whole || damaged.intersects(rect))) {
            canvas->setTextColor(index == highlight_ ? kHighlightColor : color_);
            canvas->drawText(x, baseline, word.c_str());
        }
        return true;
    });
    // The canvas gets its earlier font back, but its text colour is left black whatever it was
    // before.
    canvas->setTextColor(OMColor(0, 0, 0));
    canvas->setFont(remembered);
}
