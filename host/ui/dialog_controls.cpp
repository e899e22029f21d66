#include "host/ui/dialog_controls.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/drawing/font.h"
#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/system/input_state.h"
#include "host/ui/dialog.h"
#include "host/ui/window.h"

namespace host {

namespace {

// Window words of both classes.
enum : int {
    kStateWord = 0,   // buttons: BST_ check state | BST_PUSHED | BST_FOCUS
    kFontWord = 1,    // the Font* of WM_SETFONT
    kKeyWord = 2,     // buttons: Space is held
    kControlWords = 3,
};

constexpr uint32_t kCheckMask = 3;
constexpr int32_t kCheckBoxSize = 13;
constexpr int32_t kCheckBoxGap = 4;

// --- Drawing primitives on a control's pixels.

void fill(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c)
{
    if (r > l && b > t)
        fillRect(p, RegionRect{l, t, r, b}, c);
}

// A one-pixel outline of (l, t, r, b), right and bottom exclusive, with
// its top and left edges in one colour and its bottom and right in another.
void edges(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef topLeft, ColorRef bottomRight)
{
    if (r - l < 1 || b - t < 1)
        return;
    fill(p, l, t, r - 1, t + 1, topLeft);
    fill(p, l, t, l + 1, b - 1, topLeft);
    fill(p, l, b - 1, r, b, bottomRight);
    fill(p, r - 1, t, r, b, bottomRight);
}

void frame(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b, ColorRef c)
{
    edges(p, l, t, r, b, c, c);
}

// The dotted focus outline.
void focusRect(PixelBuffer& p, int32_t l, int32_t t, int32_t r, int32_t b)
{
    const std::optional<uint32_t> v = p.pixelValue(kTextColor);
    if (!v || r - l < 2 || b - t < 2)
        return;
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

// --- Shared control state.

struct Painting {
    PixelBuffer* pixels = nullptr;
    std::unique_ptr<Font> ownFont;
    const Font* font = nullptr;
    RECT client;
};

// Starts a WM_PAINT: validates the window and picks the font.
bool beginControlPaint(HWND hwnd, Painting& p)
{
    PAINTSTRUCT paint;
    beginPaint(hwnd, paint);
    Surface* surface = windowSurface(hwnd);
    if (!surface || surface->pixels().isEmpty())
        return false;
    p.pixels = &surface->pixels();
    p.client = getClientRect(hwnd);
    p.font = reinterpret_cast<const Font*>(getWindowWord(hwnd, kFontWord));
    if (!p.font) {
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

int32_t lineHeight(const Font& font)
{
    return font.metrics().height;
}

ColorRef textColorOf(HWND hwnd)
{
    return (getWindowStyle(hwnd) & WS_DISABLED) ? kShadowColor : kTextColor;
}

// Lines drawn in a box: left, centred or right, from its top.
void drawLines(PixelBuffer& p, const Font& font, const std::vector<TextLine>& lines, const RECT& box,
               uint32_t align, ColorRef color)
{
    int32_t y = box.top;
    for (const TextLine& line : lines) {
        if (y >= box.bottom)
            break;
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

// --- Buttons.

uint32_t buttonType(HWND hwnd)
{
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
    return uint32_t(getWindowWord(hwnd, kStateWord));
}

void setButtonState(HWND hwnd, uint32_t state)
{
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
    while (!(getWindowStyle(first) & WS_GROUP)) {
        HWND previous = getPreviousWindow(first);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND w = first; w; w = getNextWindow(w)) {
        if (w != first && (getWindowStyle(w) & WS_GROUP))
            break;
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
    if (type == BS_AUTOCHECKBOX)
        setButtonState(hwnd, (state & ~kCheckMask) | ((state & kCheckMask) ? 0u : uint32_t(BST_CHECKED)));
    else if (type == BS_AUTO3STATE)
        setButtonState(hwnd, (state & ~kCheckMask) | (((state & kCheckMask) + 1) % 3));
    else if (type == BS_AUTORADIOBUTTON) {
        setButtonState(hwnd, (state & ~kCheckMask) | BST_CHECKED);
        uncheckGroupSiblings(hwnd);
    }
    if (HWND parent = getParent(hwnd)) {
        const WPARAM command = WPARAM(uint16_t(getDlgCtrlID(hwnd))) | (WPARAM(BN_CLICKED) << 16);
        sendMessage(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(hwnd));
    }
}

bool pointInside(HWND hwnd, LPARAM lParam)
{
    const RECT client = getClientRect(hwnd);
    const int32_t x = getXLParam(lParam);
    const int32_t y = getYLParam(lParam);
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

void paintPushButton(HWND hwnd, Painting& p, uint32_t state)
{
    PixelBuffer& px = *p.pixels;
    int32_t l = 0, t = 0, r = p.client.right, b = p.client.bottom;
    const bool focused = (state & BST_FOCUS) != 0;
    const bool pushed = (state & BST_PUSHED) != 0;
    fill(px, l, t, r, b, kFaceColor);
    // The default button (and the focused one) wears a black frame.
    if (buttonType(hwnd) == BS_DEFPUSHBUTTON || focused) {
        frame(px, l, t, r, b, kDarkShadowColor);
        ++l, ++t, --r, --b;
    }
    if (pushed) {
        frame(px, l, t, r, b, kShadowColor);
    } else {
        edges(px, l, t, r, b, kHighlightColor, kDarkShadowColor);
        edges(px, l + 1, t + 1, r - 1, b - 1, kFaceColor, kShadowColor);
    }
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), r - l, false, true);
    const int32_t height = int32_t(lines.size()) * lineHeight(*p.font);
    const int32_t shift = pushed ? 1 : 0;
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
    fill(px, 0, 0, w, h, kFaceColor);
    const int32_t top = (h - kCheckBoxSize) / 2;
    const int32_t l = 0, t = top, r = kCheckBoxSize, b = top + kCheckBoxSize;
    edges(px, l, t, r, b, kShadowColor, kHighlightColor);
    edges(px, l + 1, t + 1, r - 1, b - 1, kDarkShadowColor, kFaceColor);
    const bool pushed = (state & BST_PUSHED) != 0;
    fill(px, l + 2, t + 2, r - 2, b - 2, pushed ? kFaceColor : kHighlightColor);
    const uint32_t check = state & kCheckMask;
    if (check && isRadioType(buttonType(hwnd))) {
        fill(px, l + 4, t + 4, r - 4, b - 4, kTextColor);
    } else if (check) {
        // The check mark, seven rows of seven pixels.
        static constexpr const char* kMark[7] = {"......#", ".....##", "#...###", "##.###.",
                                                 "#####..", ".###...", "..#...."};
        const ColorRef ink = check == BST_INDETERMINATE ? kShadowColor : kTextColor;
        for (int32_t row = 0; row < 7; ++row) {
            for (int32_t col = 0; col < 7; ++col) {
                if (kMark[row][col] == '#')
                    fill(px, l + 3 + col, t + 3 + row, l + 4 + col, t + 4 + row, ink);
            }
        }
    }
    const int32_t textLeft = kCheckBoxSize + kCheckBoxGap;
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), w - textLeft, true, true);
    const int32_t height = int32_t(lines.size()) * lineHeight(*p.font);
    const RECT box{textLeft, (h - height) / 2, w, h};
    drawLines(px, *p.font, lines, box, SS_LEFT, textColorOf(hwnd));
    if (state & BST_FOCUS) {
        const int32_t textWidth = widestLine(*p.font, lines);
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
    fill(px, 0, 0, w, h, kFaceColor);
    const int32_t top = lineHeight(*p.font) / 2;
    frame(px, 0, top, w - 1, h - 1, kShadowColor);
    edges(px, 1, top + 1, w, h, kHighlightColor, kHighlightColor);
    fill(px, 1, top + 1, w - 2, top + 2, kHighlightColor);
    const std::vector<TextLine> lines = layoutText(*p.font, getWindowText(hwnd), w - 16, false, true);
    if (lines.empty() || lines.front().text.empty())
        return;
    const int32_t textWidth = p.font->textExtent(lines.front().text.data(), lines.front().text.size());
    fill(px, 6, 0, 10 + textWidth, lineHeight(*p.font), kFaceColor);
    drawTextLine(px, *p.font, 8, 0, lines.front(), textColorOf(hwnd));
}

LRESULT buttonProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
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
        return 1;
    case WM_PAINT: {
        Painting p;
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
        setFocus(hwnd);
        setCapture(hwnd);
        setPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (getCapture() == hwnd)
            setPushed(hwnd, pointInside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (getCapture() == hwnd) {
            const bool inside = pointInside(hwnd, lParam);
            releaseCapture();
            setPushed(hwnd, false);
            if (inside && isWindow(hwnd))
                clickButton(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (!getWindowWord(hwnd, kKeyWord))
            setPushed(hwnd, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE) && buttonType(hwnd) != BS_GROUPBOX && !(uint32_t(lParam) & KF_REPEAT)) {
            setWindowWord(hwnd, kKeyWord, 1);
            setPushed(hwnd, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && getWindowWord(hwnd, kKeyWord)) {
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
        setWindowWord(hwnd, kKeyWord, 0);
        setButtonState(hwnd, buttonState(hwnd) & ~uint32_t(BST_FOCUS | BST_PUSHED));
        return 0;
    case BM_GETCHECK:
        return buttonState(hwnd) & kCheckMask;
    case BM_SETCHECK:
        setButtonState(hwnd, (buttonState(hwnd) & ~kCheckMask) | (uint32_t(wParam) & kCheckMask));
        return 0;
    case BM_GETSTATE:
        return buttonState(hwnd);
    case BM_SETSTATE:
        setPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        setWindowStyle(hwnd, (getWindowStyle(hwnd) & ~0xFFFFu) | (uint32_t(wParam) & 0xFFFF));
        if (lParam)
            invalidateRect(hwnd, nullptr, false);
        return 0;
    case BM_CLICK:
        if (buttonType(hwnd) != BS_GROUPBOX && !(getWindowStyle(hwnd) & WS_DISABLED))
            clickButton(hwnd);
        return 0;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

// --- Statics.

void paintStatic(HWND hwnd, Painting& p)
{
    PixelBuffer& px = *p.pixels;
    const int32_t w = p.client.right;
    const int32_t h = p.client.bottom;
    const uint32_t style = getWindowStyle(hwnd);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
        fill(px, 0, 0, w, h, kDarkShadowColor);
        return;
    case SS_GRAYRECT:
        fill(px, 0, 0, w, h, kShadowColor);
        return;
    case SS_WHITERECT:
        fill(px, 0, 0, w, h, kHighlightColor);
        return;
    case SS_BLACKFRAME:
        fill(px, 0, 0, w, h, kFaceColor);
        frame(px, 0, 0, w, h, kDarkShadowColor);
        return;
    case SS_GRAYFRAME:
        fill(px, 0, 0, w, h, kFaceColor);
        frame(px, 0, 0, w, h, kShadowColor);
        return;
    case SS_WHITEFRAME:
        fill(px, 0, 0, w, h, kFaceColor);
        frame(px, 0, 0, w, h, kHighlightColor);
        return;
    case SS_ICON:
    case SS_BITMAP:
        // Pictures are not drawn; the face shows.
        fill(px, 0, 0, w, h, kFaceColor);
        return;
    default:
        break;
    }
    fill(px, 0, 0, w, h, kFaceColor);
    const uint32_t type = style & SS_TYPEMASK;
    const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    const std::vector<TextLine> lines =
        layoutText(*p.font, getWindowText(hwnd), w, wrap, (style & SS_NOPREFIX) == 0);
    const uint32_t align = (type == SS_CENTER || type == SS_RIGHT) ? type : SS_LEFT;
    drawLines(px, *p.font, lines, RECT{0, 0, w, h}, align, textColorOf(hwnd));
}

LRESULT staticProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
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
        return 1;
    case WM_PAINT: {
        Painting p;
        if (beginControlPaint(hwnd, p)) {
            paintStatic(hwnd, p);
            endControlPaint(hwnd);
        }
        return 0;
    }
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

// Takes the "&" prefixes out of a text: "&&" is "&", "&x" is x marked.
std::string withoutPrefixes(std::string_view text, int& marked)
{
    std::string out;
    marked = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && marked < 0)
                marked = int(out.size());
        } else if (text[i] == '&') {
            continue;
        }
        out += text[i];
    }
    return out;
}

int32_t extentOf(const Font& font, std::string_view s)
{
    return s.empty() ? 0 : font.textExtent(s.data(), s.size());
}

} // namespace

void registerDialogControlClasses()
{
    if (!isClassRegistered(kButtonClassName)) {
        WindowClass button;
        button.name = kButtonClassName;
        button.procedure = &buttonProc;
        button.extraWords = kControlWords;
        registerClass(button);
    }
    if (!isClassRegistered(kStaticClassName)) {
        WindowClass label;
        label.name = kStaticClassName;
        label.procedure = &staticProc;
        label.extraWords = kControlWords;
        registerClass(label);
    }
}

char mnemonicOf(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

std::vector<TextLine> layoutText(const Font& font, std::string_view text, int32_t width, bool wrap, bool prefix)
{
    int marked = -1;
    const std::string plain = prefix ? withoutPrefixes(text, marked) : std::string(text);
    std::vector<TextLine> lines;
    // Each line keeps the offset of its first character in plain.
    const auto emit = [&](size_t start, size_t end) {
        TextLine line;
        line.text = plain.substr(start, end - start);
        if (marked >= int(start) && marked < int(end))
            line.underline = marked - int(start);
        lines.push_back(std::move(line));
    };
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find_first_of("\r\n", start);
        const bool last = end == std::string::npos;
        if (last)
            end = plain.size();
        // Wraps [start, end).
        size_t s = start;
        while (wrap && s < end && extentOf(font, std::string_view(plain).substr(s, end - s)) > width) {
            size_t cut = s;
            size_t space = std::string::npos;
            for (size_t i = s; i < end; ++i) {
                if (plain[i] == ' ' && extentOf(font, std::string_view(plain).substr(s, i - s)) <= width)
                    space = i;
                if (plain[i] != ' ' && extentOf(font, std::string_view(plain).substr(s, i + 1 - s)) > width)
                    break;
            }
            if (space != std::string::npos && space > s) {
                emit(s, space);
                s = space + 1;
                continue;
            }
            // One word alone is too wide: cut it at the first character
            // that does not fit (at least one character per line).
            cut = s + 1;
            while (cut < end && extentOf(font, std::string_view(plain).substr(s, cut + 1 - s)) <= width)
                ++cut;
            emit(s, cut);
            s = cut;
            while (s < end && plain[s] == ' ')
                ++s;
        }
        if (s < end || s == start)
            emit(s, end);
        if (last)
            break;
        start = end + ((plain[end] == '\r' && end + 1 < plain.size() && plain[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

int32_t widestLine(const Font& font, const std::vector<TextLine>& lines)
{
    int32_t widest = 0;
    for (const TextLine& line : lines)
        widest = std::max(widest, extentOf(font, line.text));
    return widest;
}

void drawTextLine(PixelBuffer& dst, const Font& font, int32_t x, int32_t y, const TextLine& line, ColorRef color)
{
    if (!line.text.empty())
        font.drawText(dst, x, y, line.text.data(), line.text.size(), color);
    if (line.underline < 0 || size_t(line.underline) >= line.text.size())
        return;
    const int32_t from = x + extentOf(font, std::string_view(line.text).substr(0, size_t(line.underline)));
    const int32_t width = extentOf(font, std::string_view(line.text).substr(size_t(line.underline), 1));
    const int32_t underlineY = y + font.metrics().ascent + 1;
    fill(dst, from, underlineY, from + width, underlineY + 1, color);
}

} // namespace host
