/*
 * Turns a dialog template, measured in dialog units, into a font and pixel rectangles.
 * dialogBaseUnits and createDialogFont start from the same face metrics for a point size, so
 * controls and text keep to one scale even when another face is drawn. layoutDialog uses the units
 * it is given to place the window on the desktop and the items inside the client area. Nothing
 * here creates a window or keeps state between calls.
 */
#include "host/ui/dialog_layout.h"

#include <algorithm>
#include <cstdlib>

#include "host/drawing/font.h"
#include "host/ui/dialog_metrics.h"
#include "host/ui/dialog_template.h"
#include "host/ui/window.h"

namespace host {

namespace {

constexpr uint32_t kAbsoluteAlign = 0x01;   // DS_ABSALIGN
constexpr uint32_t kCentre = 0x800;          // DS_CENTER
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Keeps [start, start + size) inside [low, high) where it can.
int32_t keepInside(int32_t start, int32_t size, int32_t low, int32_t high)
{
    // The low edge is applied last and wins when the size does not fit: in 0 to 800, size 200 at
    // 700 moves to 600, while size 900 ends at 0.
    if (start + size > high)
        start = high - size;
    return std::max(start, low);
}

// The average width of the 52 letters, rounded as the dialog manager
// rounds it.
int32_t averageLetterWidth(const Font& font)
{
    const int32_t extent = font.textExtent(kAlphabet, sizeof kAlphabet - 1);
    // extent / 26 is twice the average, and adding 1 before halving rounds it: 338 gives 13, then
    // 7.
    return (extent / 26 + 1) / 2;
}

} // namespace

// Computes a * b / c rounded to the nearest, halves away from zero: 8 * 96 / 72 is (768 + 36) /
// 72, so 11, and -8 gives -11. A zero divisor or a result beyond 32 bits gives -1, which looks the
// same as a true -1.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    // The product of two 32-bit numbers fits in 64 bits, so only the result needs a range check.
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::llabs(int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(int64_t(c));
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return int32_t(result);
}

DialogBaseUnits dialogBaseUnits(const DialogTemplate& t)
{
    const DialogFaceMetrics face = t.hasFont ? dialogFaceMetrics(t.pointSize) : kSystemFaceMetrics;
    return DialogBaseUnits{face.averageWidth, face.height};
}

RECT mapDialogUnits(const RECT& u, DialogBaseUnits base)
{
    return RECT{horizontalPixels(u.left, base), verticalPixels(u.top, base), horizontalPixels(u.right, base),
                verticalPixels(u.bottom, base)};
}

std::unique_ptr<Font> createDialogFont(const DialogTemplate& t)
{
    if (!t.hasFont)
        return pinFontMetrics(createSystemFont(), kSystemFaceMetrics);
    const DialogFaceMetrics pinned = dialogFaceMetrics(t.pointSize);
    LogFont logFont;
    // A negative height asks for the character height instead of the cell height; a point is 1/72
    // inch.
    logFont.height = -mulDiv(t.pointSize, kScreenDpi, 72);
    logFont.weight = t.weight;
    logFont.italic = t.italic;
    logFont.faceName = t.faceName;
    std::unique_ptr<Font> font = createFont(logFont);
    // A stand-in face wider than the table's is drawn a little smaller (down
    // to half its size), so that texts fit the controls the table lays out.
    const int32_t smallest = logFont.height / 2;
    // Heights are negative here, so adding 1 makes the font a pixel smaller: from -11 the loop
    // goes no further than -5.
    while (font && logFont.height < smallest && averageLetterWidth(*font) > pinned.averageWidth) {
        ++logFont.height;
        font = createFont(logFont);
    }
    if (!font)
        return pinFontMetrics(createSystemFont(), kSystemFaceMetrics);
    return pinFontMetrics(std::move(font), pinned);
}

DialogLayout layoutDialog(const DialogTemplate& t, DialogBaseUnits units, const POINT* ownerOrigin,
                          const RECT& desktop)
{
    DialogLayout layout;
    layout.units = units;
    // Negative template sizes become empty instead of turning the rectangle inside out.
    layout.client = RECT{0, 0, std::max(0, horizontalPixels(t.cx, units)), std::max(0, verticalPixels(t.cy, units))};
    const RECT outer = adjustWindowRect(layout.client, t.style);
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;

    int32_t left = 0;
    int32_t top = 0;
    // A centred dialog ignores both its template position and its owner.
    if (t.style & kCentre) {
        left = desktop.left + (desktop.right - desktop.left - width) / 2;
        top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    } else {
        POINT client{horizontalPixels(t.x, units), verticalPixels(t.y, units)};
        if (ownerOrigin && !(t.style & kAbsoluteAlign)) {
            client.x += ownerOrigin->x;
            client.y += ownerOrigin->y;
        }
        // The template places the client area. outer.left is how far the frame reaches beyond it,
        // so a client at 100 with outer.left -3 puts the window at 97.
        left = client.x + outer.left;
        top = client.y + outer.top;
    }
    left = keepInside(left, width, desktop.left, desktop.right);
    top = keepInside(top, height, desktop.top, desktop.bottom);
    layout.window = RECT{left, top, left + width, top + height};

    layout.items.reserve(t.items.size());
    for (const DialogItemTemplate& item : t.items) {
        const int32_t x = horizontalPixels(item.x, units);
        const int32_t y = verticalPixels(item.y, units);
        // One rectangle per template item in the same order, so an index fits both lists;
        // coordinates are relative to the client area.
        layout.items.push_back(RECT{x, y, x + std::max(0, horizontalPixels(item.cx, units)),
                                    y + std::max(0, verticalPixels(item.cy, units))});
    }
    return layout;
}

} // namespace host
