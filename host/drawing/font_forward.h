#pragma once
// A font that hands every question to another it shares: the font cache's
// handles, and wrappers that change one answer (they override it).
#include <memory>

#include "host/drawing/font.h"

namespace host {

class ForwardingFont : public Font {
public:
    explicit ForwardingFont(std::shared_ptr<const Font> font) : font_(std::move(font)) {}

    const std::string& faceName() const override { return font_->faceName(); }
    const TextMetrics& metrics() const override { return font_->metrics(); }
    int32_t textExtent(const char* text, size_t length) const override { return font_->textExtent(text, length); }
    AbcWidths charAbcWidths(uint8_t character) const override { return font_->charAbcWidths(character); }
    void drawText(PixelBuffer& dst, int32_t x, int32_t y, const char* text, size_t length, ColorRef color,
                  const Region* clip) const override
    {
        font_->drawText(dst, x, y, text, length, color, clip);
    }

private:
    std::shared_ptr<const Font> font_;
};

} // namespace host
