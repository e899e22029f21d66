// RText's construction, its setters, its layout, its fonts and cursor, and
// its destruction.
#include "rtext.h"

#include <cstring>

#include "omcanvs.h"
#include "omcursor.h"
#include "omfont.h"
#include "omprofile.h"
#include "omtworld.h"

// Sets up a piece of text with its font, colour and cursor, and keeps its bounds in step as they
// change. The placed constructors build on the plain one, choose anchored or boxed mode and finish
// with layout(), which erases, measures and, for anchored text, derives the bounds from point_.
// Setters that can move or resize the text go through layout(); colour and wrap changes only
// erase. Fonts and cursors come from a hook or are created here, and ownsFont_ and ownsCursor_
// record which ones must be deleted here.
RText::RText(const char* text, OMFont* font, const OMColor& color, OMTrinketWorld* world)
    : OMTrinket(world, 2), color_(color)
{
    font_ = font ? font : getCanvas()->getFont();
    storeText(text);
}

RText::RText(const char* text, const OMRect& bounds, OMFont* font, int16_t colorIndex, int32_t wrap,
             OMTrinketWorld* world)
    : RText(text, bounds, font, OMColor(int32_t(colorIndex)), wrap, world)
{
}

RText::RText(const char* text, const OMRect& bounds, OMFont* font, const OMColor& color, int32_t wrap,
             OMTrinketWorld* world)
    : RText(text, font, color, world)
{
    center_ = 1;
    anchored_ = 0;
    wrap_ = wrap;
    // The bounds must be set here, since layout() leaves those of boxed text alone.
    setBounds(bounds);
    layout();
}

RText::RText(const char* text, const OMPoint& point, OMFont* font, int16_t colorIndex, int32_t center,
             OMTrinketWorld* world)
    : RText(text, point, font, OMColor(int32_t(colorIndex)), center, world)
{
}

RText::RText(const char* text, const OMPoint& point, OMFont* font, const OMColor& color, int32_t center,
             OMTrinketWorld* world)
    : RText(text, font, color, world)
{
    center_ = center;
    anchored_ = 1;
    wrap_ = 0;
    point_ = point;
    layout();
}

RText::~RText()
{
    // Fires first, while the object is still whole. The cast through OMScriptableObject* fixes
    // which base address the receiver gets as its untyped argument.
    OMFireLink(destroyLink_, reinterpret_cast<OMLinkArgument>(static_cast<OMScriptableObject*>(this)));
    delete destroyLink_;
    destroyLink_ = nullptr;
    OMCanvas* canvas = getCanvas();
    // The canvas may still have this font selected; it is cleared before releaseFont() can delete
    // the font.
    if (canvas && font_ && canvas->getFont() == font_)
        canvas->setFont(nullptr);
    releaseFont();
    font_ = nullptr;
    if (ownsCursor_) {
        setDragCursor(nullptr);
        delete cursor_;
    }
    cursor_ = nullptr;
}

void RText::storeText(const char* text)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    // Strips one enclosing pair of quotes: a quoted Hi of length 4 keeps 2 characters. The length
    // test keeps a lone quote from counting as both ends.
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"')
        text_.assign(text + 1, length - 2);
    else
        text_.assign(text, length);
}

void RText::setText(const char* text)
{
    if (!text)
        return;
    storeText(text);
    layout();
}

void RText::setColorIndex(int16_t index)
{
    color_ = OMColor(int32_t(index));
    erase();
}

void RText::setColor(const OMColor& color)
{
    color_ = color;
    erase();
}

void RText::setCenter(int32_t center)
{
    center_ = center;
    layout();
}

void RText::setWrap(int32_t wrap)
{
    wrap_ = wrap;
    erase();
}

void RText::setPoint(const OMPoint& point)
{
    point_ = point;
    layout();
}

void RText::layout()
{
    erase();
    OMRect extent(0, 0, 0, 0);
    if (font_)
        extent = font_->getTextBounds(text_.c_str());
    else
        warnNoFont();
    // Stored before the early return because drawing unwrapped boxed text needs it too.
    leftOffset_ = extent.left();
    if (!anchored_)
        return;
    const int32_t width = extent.width();
    const int32_t height = extent.height();
    int32_t left = point_.x();
    int32_t top = point_.y();
    // Halves round down: a width of 101 centred on x 200 spans 150 to 251.
    if (center_) {
        left -= width / 2;
        top -= height / 2;
    }
    setBounds(left, top, left + width, top + height);
}

void RText::releaseFont()
{
    // An owned font is deleted, a borrowed one only reported to the hook. font_ keeps its old
    // value, so the caller must replace it before any further use.
    if (ownsFont_) {
        delete font_;
        ownsFont_ = 0;
    } else if (font_ && sFontReleaseHook_) {
        sFontReleaseHook_(font_);
    }
}

void RText::setFont(OMFont* font)
{
    // Setting the current font again must stop here, or releaseFont() could delete the very font
    // about to be kept.
    if (!font || font == font_)
        return;
    releaseFont();
    font_ = font;
    layout();
}

void RText::setFont(int16_t number)
{
    // Tested before the release, so without the hook the present font stays in place.
    if (!sNFNTURL_)
        return;
    releaseFont();
    font_ = sNFNTURL_(number);
    layout();
}

void RText::setFont(const char* name, int32_t style, int32_t size)
{
    releaseFont();
    if (sFontHook_) {
        font_ = sFontHook_(name, style, size);
    } else {
        auto* font = new OMTTFont(name);
        font->setStyle(style);
        font->setSize(size);
        font_ = font;
        // Only a font created here is marked as owned; for one from the hook the flag stays 0, as
        // releaseFont() left it.
        ownsFont_ = 1;
    }
    layout();
}

void RText::setCursorNumber(int16_t number)
{
    if (number == 0)
        return;
    if (ownsCursor_) {
        delete cursor_;
        ownsCursor_ = 0;
    }
    cursor_ = nullptr;
    if (sCursorHook_) {
        cursor_ = sCursorHook_(number);
    } else {
        cursor_ = new OMCursor(number, nullptr);
        // A cursor from the hook is not marked, so it is never deleted here.
        ownsCursor_ = 1;
    }
    setCursor(cursor_);
    setDragCursor(cursor_);
}

void RText::stateString(OMScriptResult& out)
{
    const OMRect& bounds = getBounds();
    // The values follow the order in which makeRText reads its arguments; the boxed form's sixth
    // value is what selects that form there.
    if (anchored_)
        out.format("\"%s\" %d %d %d %d", text_.c_str(), int32_t(getColorIndex()), bounds.left(), bounds.top(),
                   center_);
    else
        out.format("\"%s\" %d %d %d %d %d %d", text_.c_str(), int32_t(getColorIndex()), bounds.left(),
                   bounds.top(), bounds.width(), bounds.height(), wrap_);
}

void RText::warnNoFont() const
{
    OMReporterWarning("No font installed");
}
