/*
 * Shows static text in a dialog, broken into lines that fit the width. setText does all the
 * wrapping and stores the result in lines_, and draw only paints those lines from the top down.
 * Bounds must therefore be set before the text, as the constructor does.
 */
#include <cstring>

#include "omcanvs.h"
#include "omcolor.h"
#include "omfont.h"
#include "omtdialogctl.h"
#include "omtworld.h"

OMTDialogText::OMTDialogText(const OMRect& rect, const char* text, OMFont* font, OMTrinketWorld* world)
    : OMTrinket(world, 2), font_(font)
{
    setBounds(rect);
    setText(text);
    setTouchy(0);
}

OMFont* OMTDialogText::font()
{
    if (font_)
        return font_;
    OMCanvas* canvas = getCanvas();
    return canvas ? canvas->getFont() : nullptr;
}

// Null leaves the present lines alone, while an empty string gives one empty line. Without a font
// every width counts as 0.
void OMTDialogText::setText(const char* text)
{
    if (!text)
        return;
    lines_.clear();
    const std::string t = OMTDialogUnquote(text);
    OMFont* f = font();
    const int32_t w = getBounds().width();
    auto width = [&](size_t from, size_t to) {
        return f ? f->getTextWidth(t.substr(from, to - from).c_str()) : 0;
    };
    size_t s = 0;
    size_t p = 0;
    // s is the start of the line and p the start of the word being tried. With room for five equal
    // characters, "ab cde fg" gives "ab", "cde" and "fg": each time the next word makes six, the
    // line is cut before the space at p - 1.
    for (;;) {
        const size_t q = t.find_first_of(" \r\n", p);
        if (q == std::string::npos)
            break;
        const int32_t lineWidth = width(s, q);
        if (lineWidth <= w && t[q] == ' ') {
            p = q + 1;
            continue;
        }
        if (lineWidth > w && p == s) {
            // The line's first word alone is too wide: break it where it
            // stops fitting; the character at the break is lost.
            size_t n = q - s;
            do {
                if (n > 0)
                    --n;
            } while (n > 0 && width(s, s + n) > w);
            lines_.push_back(t.substr(s, n));
            p = s + n + 1;
        } else if (lineWidth > w) {
            lines_.push_back(t.substr(s, p - 1 - s));
        } else {
            lines_.push_back(t.substr(s, q - s));
            p = q + 1;
        }
        s = p;
    }
    if (s < p && width(s, t.size()) > w) {
        lines_.push_back(t.substr(s, p - 1 - s));
        s = p;
    }
    std::string last = s < t.size() ? t.substr(s) : std::string();
    // A last word that is still too wide loses characters from its end instead of being carried to
    // another line.
    while (!last.empty() && f && f->getTextWidth(last.c_str()) > w)
        last.pop_back();
    lines_.push_back(last);
    erase();
}

void OMTDialogText::draw()
{
    OMCanvas* canvas = getCanvas();
    if (!canvas || lines_.empty())
        return;
    const OMColor textColor = canvas->getTextColor();
    OMFont* canvasFont = canvas->getFont();
    canvas->setTextColor(OMColor(0, 0, 0));
    if (font_)
        canvas->setFont(font_);
    OMFont* f = canvas->getFont();
    const OMRect& b = getBounds();
    int32_t y = b.top() + f->getAscent();
    const int32_t lineHeight = f->getAscent() + f->getDescent();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            y += lineHeight;
            // The test is on the baseline, and the first line skips it. With top 0, ascent 11,
            // descent 3 and bottom 40, baselines 11, 25 and 39 are drawn and 53 is not.
            if (y >= b.bottom())
                break;
        }
        if (!lines_[i].empty())
            canvas->drawText(b.left(), y, lines_[i].c_str());
    }
    canvas->setTextColor(textColor);
    canvas->setFont(canvasFont);
}
