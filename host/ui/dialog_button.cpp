// The "Button" class: push buttons, check boxes, radio buttons and group
// boxes.
#include "host/ui/dialog_paint.h"

#include <algorithm>

#include "host/system/input_state.h"
#include "host/ui/dialog.h"
#include "host/ui/window.h"

namespace host {

namespace {

// The two low bits of the state hold the mark: 0 none, 1 checked, 2 indeterminate.
constexpr uint32_t kCheckMask = 3;
constexpr int32_t kCheckBoxSize = 13;
constexpr int32_t kCheckBoxGap = 4;

uint32_t buttonType(HWND hwnd)
{
    // The type is a number in the low style bits, not a set of flags, so it is compared with ==
    // and never tested bit by bit.
    return getWindowStyle(hwnd) & BS_TYPEMASK;
}

bool isCheckType(uint32_t type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool isRadioType(uint32_t type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

uint32_t buttonState(HWND hwnd)
{
    // One word holds the mark, the pushed bit and the focus bit together; a change to one must
    // carry the others over.
    return uint32_t(getWindowWord(hwnd, kStateWord));
}

void setButtonState(HWND hwnd, uint32_t state)
{
    // An unchanged state causes no repaint, which matters while a held mouse moves and setPushed
    // runs for each move.
    if (buttonState(hwnd) == state)
        return;
    setWindowWord(hwnd, kStateWord, intptr_t(state));
    invalidateRect(hwnd, nullptr, false);
}

void setPushed(HWND hwnd, bool pushed)
{
    const uint32_t state = buttonState(hwnd);
    setButtonState(hwnd, pushed ? (state | BST_PUSHED) : (state & ~uint32_t(BST_PUSHED)));
}

// The automatic radio buttons of the same group as this one.
void uncheckGroupSiblings(HWND hwnd)
{
    HWND parent = getParent(hwnd);
    if (!parent)
        return;
    // Back to the group's first control, then forward to the next group.
    HWND first = hwnd;
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes back to A, then forward
    // over A, B and C and stops at D. Without any WS_GROUP before it the group starts at the first
    // sibling.
    while (!(getWindowStyle(first) & WS_GROUP)) {
        HWND previous = getPreviousWindow(first);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND w = first; w; w = getNextWindow(w)) {
        // The first control usually carries WS_GROUP itself and must not end the walk.
        if (w != first && (getWindowStyle(w) & WS_GROUP))
            break;
        // Only automatic radio buttons lose their mark; other controls in the group are passed
        // over.
        if (w != hwnd && getClassName(w) == kButtonClassName && buttonType(w) == BS_AUTORADIOBUTTON)
            setButtonState(w, buttonState(w) & ~kCheckMask);
    }
}

// A press that counts: automatic kinds change their mark first, then the
// parent hears of it.
void clickButton(HWND hwnd)
{
    const uint32_t type = buttonType(hwnd);
    const uint32_t state = buttonState(hwnd);
    // An automatic check box drops whatever mark it has, or gets one. The three-state kind steps
    // 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
    if (type == BS_AUTOCHECKBOX)
        setButtonState(hwnd, (state & ~kCheckMask) | ((state & kCheckMask) ? 0u : uint32_t(BST_CHECKED)));
    else if (type == BS_AUTO3STATE)
        setButtonState(hwnd, (state & ~kCheckMask) | (((state & kCheckMask) + 1) % 3));
    else if (type == BS_AUTORADIOBUTTON) {
        // Sets the mark rather than flipping it, so clicking a marked radio button leaves it
        // marked.
        setButtonState(hwnd, (state & ~kCheckMask) | BST_CHECKED);
        uncheckGroupSiblings(hwnd);
    }
    if (HWND parent = getParent(hwnd)) {
        const WPARAM command = WPARAM(uint16_t(getDlgCtrlID(hwnd))) | (WPARAM(BN_CLICKED) << 16);
        // Comes last, after the marks are settled, so the parent reads the new state. Its handler
        // may destroy the button, so nothing may use hwnd afterwards.
        sendMessage(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(hwnd));
    }
}

bool pointInside(HWND hwnd, LPARAM lParam)
{
    const RECT client = getClientRect(hwnd);
    const int32_t x = getXLParam(lParam);
    const int32_t y = getYLParam(lParam);
    // The right and bottom edges are outside. Under capture the pointer can be left of or above
    // the button, which gives negative coordinates.
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

void paintPushButton(HWND hwnd, Painting& p, uint32_t state)
{
    PixelBuffer& px = *p.pixels;
    int32_t l = 0, t = 0, r = p.client.right, b = p.client.bottom;
    const bool focused = (state & BST_FOCUS) != 0;
    const bool pushed = (state & BST_PUSHED) != 0;
    fillBox(px, l, t, r, b, kFaceColor);
    // The default button (and the focused one) wears a black frame.
    if (buttonType(hwnd) == BS_DEFPUSHBUTTON || focused) {
        frame(px, l, t, r, b, kDarkShadowColor);
        // The frame takes one pixel on each side, and everything drawn after it fits in the
        // smaller box.
        ++l, ++t, --r, --b;
    }
    if (pushed) {
        frame(px, l, t, r, b, kShadowColor);
    } else {
        // Light upper left and dark lower right edges make the button look raised; a pushed one
        // gets a flat frame instead.
        edges(px, l, t, r, b, kHighlightColor, kDarkShadowColor);
        edges(px, l + 1, t + 1, r - 1, b - 1, kFaceColor, kShadowColor);
    }
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), r - l, false, true);
    const int32_t height = int32_t(lines.size()) * lineHeight(*p.font);
    const int32_t shift = pushed ? 1 : 0;
    // Centres the lines vertically: a box 21 high with 13 of text leaves 4 above it. A pushed
    // button moves its text one pixel right and down.
    RECT box{l + shift, t + (b - t - height) / 2 + shift, r + shift, b + shift};
    drawLines(px, *p.font, lines, box, SS_CENTER, textColorOf(hwnd));
    if (focused)
        focusRect(px, l + 3, t + 3, r - 3, b - 3);
}

// The 13-pixel box of a check box or radio button, and the text beside it.
void paintCheckButton(HWND hwnd, Painting& p, uint32_t state)
{
    PixelBuffer& px = *p.pixels;
    const int32_t w = p.client.right;
    const int32_t h = p.client.bottom;
    fillBox(px, 0, 0, w, h, kFaceColor);
    // The box is centred on the control's height, so at height 17 it starts at 2.
    const int32_t top = (h - kCheckBoxSize) / 2;
    const int32_t l = 0, t = top, r = kCheckBoxSize, b = top + kCheckBoxSize;
    edges(px, l, t, r, b, kShadowColor, kHighlightColor);
    edges(px, l + 1, t + 1, r - 1, b - 1, kDarkShadowColor, kFaceColor);
    const bool pushed = (state & BST_PUSHED) != 0;
    // The inside turns grey while the button is held down.
    fillBox(px, l + 2, t + 2, r - 2, b - 2, pushed ? kFaceColor : kHighlightColor);
    const uint32_t check = state & kCheckMask;
    // Radio buttons share the square box and are told apart by a filled 5-pixel square, 13 less 4
    // on each side.
    if (check && isRadioType(buttonType(hwnd))) {
        fillBox(px, l + 4, t + 4, r - 4, b - 4, kTextColor);
    } else if (check) {
        // The check mark, seven rows of seven pixels.
        static constexpr const char* kMark[7] = {"......#", ".....##", "#...###", "##.###.",
                                                 "#####..", ".###...", "..#...."};
        const ColorRef ink = check == BST_INDETERMINATE ? kShadowColor : kTextColor;
        for (int32_t row = 0; row < 7; ++row) {
            for (int32_t col = 0; col < 7; ++col) {
                // Three pixels of margin on each side and seven of mark make up the 13 of the box.
                if (kMark[row][col] == '#')
                    fillBox(px, l + 3 + col, t + 3 + row, l + 4 + col, t + 4 + row, ink);
            }
        }
    }
    const int32_t textLeft = kCheckBoxSize + kCheckBoxGap;
    // The text starts at 17, box and gap together, and wraps in the width left over.
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), w - textLeft, true, true);
    const int32_t height = int32_t(lines.size()) * lineHeight(*p.font);
    const RECT box{textLeft, (h - height) / 2, w, h};
    drawLines(px, *p.font, lines, box, SS_LEFT, textColorOf(hwnd));
    if (state & BST_FOCUS) {
        const int32_t textWidth = widestLine(*p.font, lines);
        // The focus rectangle surrounds the text, not the box, and is clipped to the control.
        focusRect(px, textLeft - 1, std::max(0, box.top - 1), std::min(w, textLeft + textWidth + 1),
                  std::min(h, box.top + height + 1));
    }
}

// An etched frame with the text over its top edge.
void paintGroupBox(HWND hwnd, Painting& p)
{
    PixelBuffer& px = *p.pixels;
    const int32_t w = p.client.right;
    const int32_t h = p.client.bottom;
    fillBox(px, 0, 0, w, h, kFaceColor);
    // Half a line down, so that the frame's top edge runs through the middle of the caption.
    const int32_t top = lineHeight(*p.font) / 2;
    frame(px, 0, top, w - 1, h - 1, kShadowColor);
    edges(px, 1, top + 1, w, h, kHighlightColor, kHighlightColor);
    fillBox(px, 1, top + 1, w - 2, top + 2, kHighlightColor);
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), w - 16, false, true);
    // Without a caption the top edge stays unbroken.
    if (lines.empty() || lines.front().text.empty())
        return;
    const int32_t textWidth = p.font->textExtent(lines.front().text.data(), lines.front().text.size());
    // Clears a gap in the frame, two pixels wider than the text on each side: a caption 40 wide is
    // drawn from 8 to 48 in a gap from 6 to 50.
    fillBox(px, 6, 0, 10 + textWidth, lineHeight(*p.font), kFaceColor);
    drawTextLine(px, *p.font, 8, 0, lines.front(), textColorOf(hwnd));
}

} // namespace

// A mouse press lasts as long as the button holds the capture, a Space press as long as kKeyWord
// is set. Both show through the pushed bit and end in clickButton, which BM_CLICK reaches
// directly.
LRESULT dialogButtonProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        Painting p;
        // endControlPaint is called only after a successful begin.
        if (!beginControlPaint(hwnd, p))
            return 0;
        const uint32_t type = buttonType(hwnd);
        if (type == BS_GROUPBOX)
            paintGroupBox(hwnd, p);
        else if (isCheckType(type) || isRadioType(type))
            paintCheckButton(hwnd, p, buttonState(hwnd));
        else
            paintPushButton(hwnd, p, buttonState(hwnd));
        endControlPaint(hwnd);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (buttonType(hwnd) == BS_GROUPBOX)
            return 0;
        // Taking the focus comes back here as WM_SETFOCUS and changes the state word; setPushed
        // reads the word afterwards, so both bits survive. A double click counts as a second
        // press.
        setFocus(hwnd);
        setCapture(hwnd);
        setPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging out of the button lifts it and dragging back pushes it again; moves without the
        // capture change nothing.
        if (getCapture() == hwnd)
            setPushed(hwnd, pointInside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (getCapture() == hwnd) {
            // A release outside cancels the press. The capture is given up before the click, so
            // that the parent's handler does not run with the mouse still tied to this button.
            const bool inside = pointInside(hwnd, lParam);
            releaseCapture();
            setPushed(hwnd, false);
            if (inside && isWindow(hwnd))
                clickButton(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture cancels a mouse press but leaves a Space press in progress alone.
        if (!getWindowWord(hwnd, kKeyWord))
            setPushed(hwnd, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE) && buttonType(hwnd) != BS_GROUPBOX && !(uint32_t(lParam) & KF_REPEAT)) {
            // Remembers that Space went down here; a key-up without it, as when the focus arrived
            // with the key held, does not click.
            setWindowWord(hwnd, kKeyWord, 1);
            setPushed(hwnd, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && getWindowWord(hwnd, kKeyWord)) {
            // Cleared before the click, since the parent's handler may destroy the button.
            setWindowWord(hwnd, kKeyWord, 0);
            setPushed(hwnd, false);
            clickButton(hwnd);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        setButtonState(hwnd, buttonState(hwnd) | BST_FOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the button abandons a Space press, so the later key-up finds no key word and
        // does not click.
        setWindowWord(hwnd, kKeyWord, 0);
        setButtonState(hwnd, buttonState(hwnd) & ~uint32_t(BST_FOCUS | BST_PUSHED));
        return 0;
    case BM_GETCHECK:
        return buttonState(hwnd) & kCheckMask;
    case BM_SETCHECK:
        // Sets this button's mark only: siblings keep theirs and the parent is not told.
        setButtonState(hwnd, (buttonState(hwnd) & ~kCheckMask) | (uint32_t(wParam) & kCheckMask));
        return 0;
    case BM_GETSTATE:
        return buttonState(hwnd);
    case BM_SETSTATE:
        setPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, which belong to the button class; window bits such as
        // WS_DISABLED and WS_GROUP stay.
        setWindowStyle(hwnd, (getWindowStyle(hwnd) & ~0xFFFFu) | (uint32_t(wParam) & 0xFFFF));
        if (lParam)
            invalidateRect(hwnd, nullptr, false);
        return 0;
    case BM_CLICK:
        if (buttonType(hwnd) != BS_GROUPBOX && !(getWindowStyle(hwnd) & WS_DISABLED))
            clickButton(hwnd);
        return 0;
    }
    return controlDefProc(hwnd, message, wParam, lParam);
}

} // namespace host
