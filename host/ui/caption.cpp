#include "host/ui/caption.h"

#include <memory>

#include "host/drawing/font.h"
#include "host/drawing/shapes.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

constexpr ColorRef kActiveCaption = RGB(0, 0, 128);
constexpr ColorRef kInactiveCaption = RGB(128, 128, 128);
constexpr ColorRef kCaptionText = RGB(255, 255, 255);
constexpr int32_t kTextIndent = 3;

// The system's caption font, made at the first caption drawn. Kept to the
// end on purpose: the screen is still composed at exit.
const Font* captionFont()
{
    static const Font* font = [] {
        LogFont logFont;
        logFont.height = -11;
        logFont.weight = FW_BOLD;
        logFont.faceName = "MS Sans Serif";
        std::unique_ptr<Font> made = createFont(logFont);
        return (made ? std::move(made) : createSystemFont()).release();
    }();
    return font;
}

} // namespace

void drawCaption(PixelBuffer& screen, const Window* w, const Region& clip)
{
    const RECT outer = screenRect(w);
    const Insets in = nonClientInsets(w->style);
    // The bar over the caption's height less the line between it and the
    // client area.
    const int32_t left = outer.left + in.left;
    const int32_t top = outer.top + in.left;
    const int32_t right = outer.right - in.right;
    const int32_t bottom = outer.top + in.top - 1;
    if (right <= left || bottom <= top)
        return;
    Region bar(left, top, right, bottom);
    if (!bar.combine(bar, &clip, CombineMode::And))
        return;
    fillRegion(screen, bar, windowState().active == w ? kActiveCaption : kInactiveCaption);
    if (w->title.empty())
        return;
    const Font* font = captionFont();
    if (!font)
        return;
    const int32_t y = top + (bottom - top - font->metrics().height) / 2;
    font->drawText(screen, left + kTextIndent, y, w->title.data(), w->title.size(), kCaptionText, &bar);
}

} // namespace host
