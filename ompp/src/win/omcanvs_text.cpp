// The canvas's text: its default font and drawText. The default font is the
// system font; bitmap-font text is drawn glyph by glyph from the font's
// strike (through drawGlyphBits), every other font writes through its
// system font object.
#include <climits>
#include <cstring>

#include "omcanvs.h"
#include "omfont.h"
#include "omnfnt.h"

namespace {

// Glyphs whose block would not fit the coordinate range are not drawn.
bool fitsCoordinates(int64_t x, int64_t y, int64_t width, int64_t height)
{
    return x >= INT32_MIN && y >= INT32_MIN && x + width <= INT32_MAX && y + height <= INT32_MAX;
}

} // namespace

OMFont* OMCanvas::createDefaultFont()
{
    return new OMSysFont();
}

void OMCanvas::deleteDefaultFont(OMFont* font)
{
    delete font;
}

void OMCanvas::drawText(int32_t x, int32_t y, const char* text)
{
    if (!text || !font_ || !beginDraw())
        return;
    if (std::strcmp(font_->className(), "OMNFNTFont") == 0) {
        // Each glyph's block starts at the pen plus kernMax and the glyph's
        // offset, ascent above the baseline; the pen moves by its advance.
        const auto* font = static_cast<const OMNFNTFont*>(font_);
        const int64_t height = int64_t(font->getAscent()) + font->getDescent();
        const int64_t top = int64_t(y) - font->getAscent();
        int64_t pen = x;
        for (const char* p = text; *p && pen <= INT32_MAX; ++p) {
            OMNFNTGlyph glyph;
            if (!font->getGlyph(uint8_t(*p), glyph))
                continue;
            const int64_t left = pen + glyph.offset;
            if (fitsCoordinates(left, top, glyph.width, height))
                drawGlyphBits(font->getStrike(), glyph.strikeX, 0, glyph.width, int32_t(height), int32_t(left),
                              int32_t(top));
            pen += glyph.advance;
        }
    } else if (const host::Font* handle = font_->getHandle()) {
        // The text's cells hang from its top, ascent above the baseline.
        const int64_t top = int64_t(y) - font_->getAscent();
        if (top >= INT32_MIN)
            handle->drawText(*getDevice(), x, int32_t(top), text, std::strlen(text), getDeviceColor(textColor_),
                             getDeviceClip());
    }
    endDraw();
}
