/*
 * Shared drawing and message handling for the dialog control classes. A control's WM_PAINT calls
 * beginControlPaint, draws straight into the surface pixels it hands back, and calls
 * endControlPaint so that the change is noticed. The font set by WM_SETFONT stays in a window word
 * between messages, while a Painting lasts for a single paint.
 */
#include "host/ui/dialog_paint.h"

#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/ui/dialog.h"
#include "host/ui/window.h"

namespace host {

void fillBox(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c)
{
    if (r > l && b > t)
        fillRect(p, RegionRect{l, t, r, b}, c);
}

// The top and left edges stop one pixel short, so the top right and bottom left corners belong to
// bottomRight. A box one pixel wide or high ends up wholly in that colour.
void edges(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef topLeft, ColorRef bottomRight)
{
    if (r - l < 1 || b - t < 1)
        return;
    fillBox(p, l, t, r - 1, t + 1, topLeft);
    fillBox(p, l, t, l + 1, b - 1, topLeft);
    fillBox(p, l, b - 1, r, b, bottomRight);
    fillBox(p, r - 1, t, r, b, bottomRight);
}

void frame(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c)
{
    edges(p, l, t, r, b, c, c);
}

void focusRect(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b)
{
    const std::optional<uint32_t> v = p.pixelValue(kTextColor);
    if (!v || r - l < 2 || b - t < 2)
        return;
    // Dots sit where x + y is even, so the pattern runs on around the corners: from (3, 3) the
    // next one to the right is (5, 3). Points off the surface are skipped before setPixel.
    const auto dot = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < p.width() && y < p.height() && ((x + y) & 1) == 0)
            p.setPixel(x, y, *v);
    };
    for (int32_t x = l; x < r; ++x) {
        dot(x, t);
        dot(x, b - 1);
    }
    for (int32_t y = t; y < b; ++y) {
        dot(l, y);
        dot(r - 1, y);
    }
}

bool beginControlPaint(HWND hwnd, Painting& p)
{
    PAINTSTRUCT paint;
    // Comes before the surface check so that a control with nothing to paint on is validated too,
    // and not asked to paint again and again.
    beginPaint(hwnd, paint);
    Surface* surface = windowSurface(hwnd);
    if (!surface || surface->pixels().isEmpty())
        return false;
    p.pixels = &surface->pixels();
    p.client = getClientRect(hwnd);
    p.font = reinterpret_cast<const Font*>(getWindowWord(hwnd, kFontWord));
    if (!p.font) {
        // ownFont keeps the fallback alive as long as the Painting; a font from WM_SETFONT is only
        // borrowed.
        p.ownFont = createSystemFont();
        p.font = p.ownFont.get();
    }
    return p.font != nullptr;
}

void endControlPaint(HWND hwnd)
{
    if (Surface* surface = windowSurface(hwnd))
        surface->invalidateAll();
}

ColorRef textColorOf(HWND hwnd)
{
    return (getWindowStyle(hwnd) & WS_DISABLED) ? kShadowColor : kTextColor;
}

void drawLines(PixelBuffer& p, const Font& font, const std::vector<TextLine>& lines, const RECT& box,
               uint32_t align, ColorRef color)
{
    int32_t y = box.top;
    for (const TextLine& line : lines) {
        if (y >= box.bottom)
            break;
        // A line wider than the box gets a negative offset: 70 pixels centred in 50 start 10
        // pixels left of it.
        const int32_t w = font.textExtent(line.text.data(), line.text.size());
        int32_t x = box.left;
        if (align == SS_CENTER)
            x = box.left + (box.right - box.left - w) / 2;
        else if (align == SS_RIGHT)
            x = box.right - w;
        drawTextLine(p, font, x, y, line, color);
        y += lineHeight(font);
    }
}

LRESULT controlDefProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        setWindowWord(hwnd, kFontWord, intptr_t(wParam));
        if (lParam)
            invalidateRect(hwnd, nullptr, false);
        return 0;
    case WM_GETFONT:
        return getWindowWord(hwnd, kFontWord);
    case WM_ERASEBKGND:
        // Claims the background as erased, so each control's paint has to cover its whole client
        // area.
        return 1;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

} // namespace host
