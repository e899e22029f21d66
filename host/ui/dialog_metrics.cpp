#include "host/ui/dialog_metrics.h"

#include "host/drawing/font_forward.h"
#include "host/ui/dialog_layout.h"

namespace host {

namespace {

// The face and its drawing are the font's; the pinned metrics are this
// handle's own.
class PinnedFont : public ForwardingFont {
public:
    PinnedFont(std::unique_ptr<Font> font, DialogFaceMetrics pinned)
        : ForwardingFont(std::shared_ptr<const Font>(std::move(font)))
    {
        metrics_ = ForwardingFont::metrics();
        metrics_.internalLeading += pinned.height - metrics_.height;
        metrics_.descent += pinned.height - metrics_.height;
        metrics_.height = pinned.height;
        metrics_.aveCharWidth = pinned.averageWidth;
    }

    const TextMetrics& metrics() const override { return metrics_; }

private:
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
