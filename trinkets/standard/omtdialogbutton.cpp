/*
 * Draws and runs a dialog push button, with helpers for shared colours, pen state and unquoting
 * captions. setText splits a caption into plain text and the index of its accelerator letter,
 * which getAccelerator and draw both read. The mouse handlers change only the look, through
 * setLook, which marks the button dirty so that draw shows it raised or pressed. A release that
 * passes the hit test fires the installed link or, without one, the "hit" event.
 */
#include "omtdialogctl.h"

#include "omcanvs.h"
#include "omcolor.h"
#include "omfont.h"
#include "omtworld.h"

namespace {

constexpr int32_t kUnderline = 4;

} // namespace

const OMTDialogColors& OMTDialogColors::get()
{
    static const OMTDialogColors colors;
    return colors;
}

// The canvas is read right here, so it must not be null, and it must outlive the saver. Text
// colour and font are not kept; draw restores those itself.
OMTDialogPenSaver::OMTDialogPenSaver(OMCanvas* canvas)
    : canvas_(canvas), framed_(canvas->getFramed()), filled_(canvas->getFilled()),
      frameWidth_(canvas->getFrameWidth()), fill_(canvas->getFillColor()), frame_(canvas->getFrameColor())
{
}

OMTDialogPenSaver::~OMTDialogPenSaver()
{
    canvas_->setFramed(framed_);
    canvas_->setFilled(filled_);
    canvas_->setFrameWidth(frameWidth_);
    canvas_->setFillColor(fill_);
    canvas_->setFrameColor(frame_);
}

// Strips one pair of quotes, and only when both ends have one, so a lone quote character stays as
// it is. Null gives an empty string.
std::string OMTDialogUnquote(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

OMTDialogButton::OMTDialogButton(const OMRect& rect, const char* text, int32_t id, OMFont* font, OMTrinketWorld* world)
    : OMTrinket(world, 2), font_(font)
{
    setKind(id);
    setBounds(rect);
    setText(text);
}

OMTDialogButton::~OMTDialogButton()
{
    OMInstallLink(hitLink_, nullptr);
}

void OMTDialogButton::setText(const char* text)
{
    text_ = OMTDialogUnquote(text);
    accelerator_ = -1;
    // Only the first & is taken out, and the letter after it moves to that same index: "E&xit"
    // becomes "Exit" with accelerator 1. A trailing & leaves the index equal to the length, which
    // getAccelerator answers with 0.
    const size_t amp = text_.find('&');
    if (amp != std::string::npos) {
        text_.erase(amp, 1);
        accelerator_ = int32_t(amp);
    }
    erase();
}

void OMTDialogButton::declareInterface()
{
    OMTrinket::declareInterface();
    declareEvent("hit");
}

int32_t OMTDialogButton::getAccelerator()
{
    if (accelerator_ < 0 || size_t(accelerator_) >= text_.size())
        return 0;
    // The cast keeps characters above 127 positive where char is signed.
    return uint8_t(text_[size_t(accelerator_)]);
}

void OMTDialogButton::setLook(int32_t look)
{
    // onDrag calls this again and again with the same look; stopping here saves a repaint each
    // time.
    if (look == look_)
        return;
    look_ = look;
    markDirty();
}

void OMTDialogButton::onMouseDown()
{
    setLook(kPressed);
}

void OMTDialogButton::onDrag()
{
    const bool inside = hitTest(OMTrinketWorld::getInputRecord().point);
    if (inside)
        showDragCursor();
    else
        showDefaultCursor();
    setLook(inside ? kPressed : kRaised);
}

void OMTDialogButton::onMouseUp()
{
    // The button is raised before the hit test, so a release outside restores the look too. Firing
    // comes last, and no member is used after it.
    setLook(kRaised);
    if (!hitTest(OMTrinketWorld::getInputRecord().point))
        return;
    if (hitLink_)
        hitLink_->fire();
    else
        fireEvent("hit");
}

void OMTDialogButton::draw()
{
    OMCanvas* canvas = getCanvas();
    if (!canvas)
        return;
    const OMTDialogColors& c = OMTDialogColors::get();
    const OMTDialogPenSaver pen(canvas);
    const OMRect& b = getBounds();
    const int32_t l = b.left(), t = b.top(), r = b.right(), bt = b.bottom();

    canvas->setFrameWidth(1);
    canvas->setFilled(true);
    canvas->setFramed(false);
    canvas->setFillColor(c.lightGrey);
    if (look_ == kRaised) {
        canvas->drawRect(OMRect(l + 1, t + 1, r - 2, bt - 2));
        canvas->setFramed(true);
        canvas->setFrameColor(c.white);
        canvas->drawLine(l, t, r - 2, t);
        canvas->drawLine(l, t + 1, l, bt - 2);
        canvas->setFrameColor(c.darkGrey);
        canvas->drawLine(l + 1, bt - 2, r - 2, bt - 2);
        canvas->drawLine(r - 2, t + 1, r - 2, bt - 2);
        canvas->setFrameColor(c.black);
        canvas->drawLine(l, bt - 1, r - 1, bt - 1);
        canvas->drawLine(r - 1, t, r - 1, bt - 1);
    } else {
        canvas->drawRect(OMRect(l + 2, t + 2, r - 2, bt - 2));
        canvas->setFilled(false);
        canvas->setFramed(true);
        canvas->setFrameColor(c.darkGrey);
        canvas->drawRect(OMRect(l + 1, t + 1, r - 1, bt - 1));
        canvas->setFrameColor(c.black);
        canvas->drawRect(b);
    }

    if (!text_.empty()) {
        OMFont* canvasFont = canvas->getFont();
        int32_t savedStyle = 0;
        if (font_) {
            savedStyle = font_->getStyle();
            canvas->setFont(font_);
        }
        OMFont* f = canvas->getFont();
        const OMColor textColor = canvas->getTextColor();
        canvas->setTextColor(c.black);
        const int32_t o = look_ == kPressed ? 1 : 0;
        f->setStyle(accelerator_ >= 0 ? kUnderline : 0);
        const OMRect tb = f->getTextBounds(text_.c_str());
        // Centres the caption, one pixel further right and down when pressed. A raised button 80
        // wide with text 30 wide starts at l + 24, a pressed one at l + 25.
        int32_t x = l + o + (b.width() - tb.width()) / 2 - 1;
        const int32_t y = t + o + (b.height() - tb.height()) / 2 - 1 + f->getAscent();
        if (accelerator_ < 0) {
            canvas->drawText(x, y, text_.c_str());
        } else {
            // Drawn whole however long the caption is.
            const size_t i = size_t(accelerator_);
            // The caption is drawn in up to three pieces, because the underline style applies to a
            // whole drawText call. x moves on by the width of each piece, measured in the style it
            // was drawn in, except that the letter is measured plain.
            if (i > 0) {
                const std::string before = text_.substr(0, i);
                f->setStyle(0);
                canvas->drawText(x, y, before.c_str());
                x += f->getTextWidth(before.c_str());
            }
            const std::string letter = text_.substr(i, 1);
            f->setStyle(kUnderline);
            canvas->drawText(x, y, letter.c_str());
            f->setStyle(0);
            if (i + 1 < text_.size()) {
                x += f->getTextWidth(letter.c_str());
                canvas->drawText(x, y, text_.c_str() + i + 1);
            }
        }
        canvas->setTextColor(textColor);
        if (font_) {
            font_->setStyle(savedStyle);
            canvas->setFont(canvasFont);
        }
    }
}
