#pragma once
// Dialog layout as the system's dialog manager does it. Dialog units come
// from the template's font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its cell height,
// both from the pinned table of host/ui/dialog_metrics.h. A template
// without a font uses the system font's. The template's
// size is the client area's; its position is the client area's too,
// relative to the owner's client area (to the screen with DS_ABSALIGN or
// without an owner), centred on the desktop with DS_CENTER, and moved back
// onto the desktop when it would leave it. Control rectangles are in the
// dialog's client coordinates.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/ui/message.h"

namespace host {

class Font;
struct DialogTemplate;

inline constexpr int32_t kScreenDpi = 96;

struct DialogBaseUnits {
    int32_t x = 0;
    int32_t y = 0;
};

// a * b / c rounded to the nearest integer, halves away from zero; -1 when
// c is 0 (MulDiv).
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

DialogBaseUnits dialogBaseUnits(const DialogTemplate& t);

inline int32_t horizontalPixels(int32_t units, DialogBaseUnits base) { return mulDiv(units, base.x, 4); }
inline int32_t verticalPixels(int32_t units, DialogBaseUnits base) { return mulDiv(units, base.y, 8); }
// MapDialogRect: each edge from dialog units to pixels.
RECT mapDialogUnits(const RECT& units, DialogBaseUnits base);

// The template's font (its face, weight and italic at the pixel height of
// its point size on a 96-dpi screen), or the system font, reporting the
// pinned cell height and average width as its metrics.
std::unique_ptr<Font> createDialogFont(const DialogTemplate& t);

struct DialogLayout {
    DialogBaseUnits units;
    // The outer rectangle, screen coordinates.
    RECT window;
    // (0, 0, client width, client height).
    RECT client;
    // One per control, in the dialog's client coordinates.
    std::vector<RECT> items;
};

// ownerOrigin: the screen position of the owner's client area (null owner:
// nothing); desktop: the screen's rectangle.
DialogLayout layoutDialog(const DialogTemplate& t, DialogBaseUnits units, const POINT* ownerOrigin,
                          const RECT& desktop);

} // namespace host
