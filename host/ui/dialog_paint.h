#pragma once
// Inside host/ui: what the dialog controls' painting shares: the window
// words of the control classes, one-pixel edges and frames, the focus
// outline, the start and end of a WM_PAINT, lines of text in a box and the
// messages both classes answer alike.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/drawing/color.h"
#include "host/drawing/font.h"
#include "host/drawing/pixels.h"
#include "host/ui/dialog_controls.h"
#include "host/ui/message.h"

namespace host {

// Window words of both classes.
enum : int {
    kStateWord = 0,   // buttons: BST_ check state | BST_PUSHED | BST_FOCUS
    kFontWord = 1,    // the Font* of WM_SETFONT
    kKeyWord = 2,     // buttons: Space is held
    kControlWords = 3,
};

// Filled rectangle (l, t, r, b), right and bottom exclusive.
void fillBox(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c);
// A one-pixel outline with its top and left edges in one colour and its
// bottom and right edges in another.
void edges(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef topLeft, ColorRef bottomRight);
void frame(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c);
// The dotted focus outline.
void focusRect(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b);

// A control's WM_PAINT: its pixels, its font (the system font without one)
// and its client rectangle.
struct Painting {
    PixelBuffer* pixels = nullptr;
    std::unique_ptr<Font> ownFont;
    const Font* font = nullptr;
    RECT client;
};
// Validates the window and fills in the painting; false when there is
// nothing to paint on.
bool beginControlPaint(HWND hwnd, Painting& p);
// Marks the control's surface changed for the display.
void endControlPaint(HWND hwnd);

inline int32_t lineHeight(const Font& font) { return font.metrics().height; }
// Black, grey for a disabled control.
ColorRef textColorOf(HWND hwnd);
// Lines from the box's top, left (SS_LEFT), centred (SS_CENTER) or right
// (SS_RIGHT).
void drawLines(PixelBuffer& p, const Font& font, const std::vector<TextLine>& lines, const RECT& box, uint32_t align,
               ColorRef color);

// What both control classes do alike: keep the font of WM_SETFONT (and
// repaint when asked), give it back on WM_GETFONT, and leave the erasing to
// WM_PAINT; the rest goes to defWindowProc.
LRESULT controlDefProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);

// The control classes' procedures.
LRESULT dialogButtonProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT dialogStaticProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);

} // namespace host
