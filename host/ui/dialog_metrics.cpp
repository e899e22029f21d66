#include "host/ui/dialog_metrics.h"

#include "host/drawing/font.h"
#include "host/ui/dialog_layout.h"

namespace host {

namespace {

class PinnedFont : public Font {
public:
    PinnedFont(std::unique_ptr<Font> font, DialogFaceMetrics pinned) : font_(std::move(font)), metrics_(font_->metrics())
    {
        metrics_.internalLeading += pinned.height - metrics_.height;
        metrics_.descent += pinned.height - metrics_.height;
        metrics_.height = pinned.height;
        metrics_.aveCharWidth = pinned.averageWidth;
    }

    const std::string& faceName() const override { return font_->faceName(); }
    const TextMetrics& metrics() const override { return metrics_; }
    int32_t textExtent(const char* text, size_t length) const override { return font_->textExtent(text, length); }
    AbcWidths charAbcWidths(uint8_t character) const override { return font_->charAbcWidths(character); }
    void drawText(PixelBuffer& dst, int32_t x, int32_t y, const char* text, size_t length, ColorRef color,
                  const Region* clip) const override
    {
        font_->drawText(dst, x, y, text, length, color, clip);
    }

private:
    std::unique_ptr<Font> font_;
    TextMetrics metrics_;
};

} // namespace

DialogFaceMetrics dialogFaceMetrics(int32_t pointSize)
{
    // A cell of 6/5 of the em and letters of 11/20 of it on average: 6 x 13
    // for the 8-point face most templates name, as that face measures.
    const int32_t em = mulDiv(pointSize, kScreenDpi, 72);
    if (em <= 0)
        return kSystemFaceMetrics;
    return DialogFaceMetrics{mulDiv(em, 11, 20), mulDiv(em, 6, 5)};
}

std::unique_ptr<Font> pinFontMetrics(std::unique_ptr<Font> font, DialogFaceMetrics pinned)
{
    if (!font)
        return font;
    return std::make_unique<PinnedFont>(std::move(font), pinned);
}

} // namespace host
