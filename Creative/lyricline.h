#pragma once
// LyricLine: one line of a TEXT resource drawn word by word on the stage,
// left-aligned in a box, with one word (the one being sung) in red. Moving
// the highlight redraws only the two words it touches.
#include <cstdint>
#include <string>

#include "omcolor.h"
#include "omrect.h"
#include "omtrinket.h"

class OMFont;

class LyricLine : public OMTrinket {
public:
    // Reads TEXT resource textId whole and shows its line lineNumber (from
    // 0) in the box, on the stage: visible, at z 0, not draggable.
    LyricLine(int16_t textId, const OMRect& box, int32_t lineNumber);
    ~LyricLine() override;

    // A lyric line is never cloned.
    OMScriptableObject* clone() override { return nullptr; }
    void draw() override;

    // The word (from 0) drawn in red; -1 for none.
    void setHighlight(int32_t wordIndex);
    int32_t getHighlight() const { return highlight_; }
    // Null: the font of the stage's canvas.
    void setFont(OMFont* font);
    // Shows line n: n times past a line's characters and the line breaks
    // after them.
    void selectLine(int32_t n);

private:
    // The font the words are measured and drawn in.
    OMFont* drawingFont();
    // The word's rectangle in the box, empty when the line has no such word.
    OMRect wordRect(int32_t wordIndex);

    std::string text_;
    size_t line_ = 0;
    bool hasLine_ = false;
    OMColor color_;
    OMFont* font_ = nullptr;
    OMRect box_;
    int32_t highlight_ = -1;
};
