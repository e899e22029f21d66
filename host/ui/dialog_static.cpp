// The "Static" class: texts, rectangles and frames.
#include "host/ui/dialog_paint.h"

#include "host/ui/dialog.h"
#include "host/ui/window.h"

namespace host {

namespace {

// Each branch fills the whole client area first, since controlDefProc erases nothing. The client
// rectangle starts at (0, 0), so its right and bottom serve as width and height.
void paintStatic(HWND hwnd, Painting& p)
{
    PixelBuffer& px = *p.pixels;
    const int32_t w = p.client.right;
    const int32_t h = p.client.bottom;
    const uint32_t style = getWindowStyle(hwnd);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
        fillBox(px, 0, 0, w, h, kDarkShadowColor);
        return;
    case SS_GRAYRECT:
        fillBox(px, 0, 0, w, h, kShadowColor);
        return;
    case SS_WHITERECT:
        fillBox(px, 0, 0, w, h, kHighlightColor);
        return;
    case SS_BLACKFRAME:
        fillBox(px, 0, 0, w, h, kFaceColor);
        // The frame goes on after the face, which would otherwise cover it.
        frame(px, 0, 0, w, h, kDarkShadowColor);
        return;
    case SS_GRAYFRAME:
        fillBox(px, 0, 0, w, h, kFaceColor);
        frame(px, 0, 0, w, h, kShadowColor);
        return;
    case SS_WHITEFRAME:
        fillBox(px, 0, 0, w, h, kFaceColor);
        frame(px, 0, 0, w, h, kHighlightColor);
        return;
    case SS_ICON:
    case SS_BITMAP:
        // Pictures are not drawn; the face shows.
        fillBox(px, 0, 0, w, h, kFaceColor);
        return;
    default:
        break;
    }
    fillBox(px, 0, 0, w, h, kFaceColor);
    const uint32_t type = style & SS_TYPEMASK;
    // Just these three types break lines at the control's width; the remaining text types are laid
    // out unwrapped and drawn from the left.
    const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    const std::vector<TextLine> lines =
        layoutText(*p.font, getWindowText(hwnd), w, wrap, (style & SS_NOPREFIX) == 0);
    const uint32_t align = (type == SS_CENTER || type == SS_RIGHT) ? type : SS_LEFT;
    drawLines(px, *p.font, lines, RECT{0, 0, w, h}, align, textColorOf(hwnd));
}

} // namespace

LRESULT dialogStaticProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        Painting p;
        // endControlPaint runs only after a successful start. The message counts as handled either
        // way, so it does not go on to controlDefProc.
        if (beginControlPaint(hwnd, p)) {
            paintStatic(hwnd, p);
            endControlPaint(hwnd);
        }
        return 0;
    }
    return controlDefProc(hwnd, message, wParam, lParam);
}

} // namespace host
