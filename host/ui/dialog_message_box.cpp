/*
 * Turns a text, a caption and MB_ flags into an in-memory dialog template, runs it modally and
 * returns the id of the button that ended it. The flags choose the button row, which is measured
 * with the wrapped text in the box's own font to size the template. One BoxSetup serves both the
 * template builder and, by address through WM_INITDIALOG, the dialog procedure. It lives on
 * messageBox's stack, which suffices because the modal run destroys the window before returning.
 */
#include "host/ui/dialog_message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/drawing/font.h"
#include "host/system/eventlog.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_controls.h"
#include "host/ui/dialog_layout.h"
#include "host/ui/dialog_template.h"
#include "host/ui/dialog_window.h"
#include "host/ui/legacy_window.h"
#include "host/ui/window.h"

namespace host {

namespace {

// The box's font and measures, in dialog units of that font.
constexpr int16_t kFontPoints = 8;
constexpr const char* kFontFace = "MS Sans Serif";
constexpr int32_t kMargin = 10;
constexpr int32_t kTextToButtons = 10;
constexpr int32_t kBottomMargin = 7;
constexpr int32_t kButtonWidth = 50;
constexpr int32_t kButtonHeight = 14;
constexpr int32_t kButtonGap = 6;
constexpr int32_t kButtonTextPadding = 4;

struct BoxButton {
    int id;
    const char* label;
};

// The order is both the left-to-right order on the box and the index that the MB_DEFBUTTON flags
// pick. The list is never empty, which the size() - 1 clamps below rely on; types 6 to 15 get a
// lone OK.
std::vector<BoxButton> buttonsOf(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// What the box's procedure needs, through WM_INITDIALOG's long parameter.
struct BoxSetup {
    uint32_t type = 0;
    std::vector<BoxButton> buttons;
};

bool hasButton(const BoxSetup& setup, int id)
{
    return std::any_of(setup.buttons.begin(), setup.buttons.end(), [id](const BoxButton& b) { return b.id == id; });
}

INT_PTR messageBoxProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* setup = reinterpret_cast<const BoxSetup*>(lParam);
        setWindowUserData(dialog, lParam);
        const RECT desktop = getDesktopRect();
        const RECT r = getWindowRect(dialog);
        const int32_t left = std::max(0, (desktop.right - desktop.left - (r.right - r.left)) / 2);
        const int32_t top = std::max(0, (desktop.bottom - desktop.top - (r.bottom - r.top)) / 2);
        setWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A zero-based index held to the last button: MB_YESNO with MB_DEFBUTTON3 gives min(2, 1)
        // = 1, the No button. boxTemplate does the same sum, so the focus lands on the button
        // styled as default.
        const size_t chosen = std::min<size_t>((setup->type & MB_DEFMASK) >> 8, setup->buttons.size() - 1);
        // The nonzero last argument marks the word parameter as a window handle, not a direction.
        // Returning 0 then keeps the dialog manager from placing the focus itself.
        sendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(getDlgItem(dialog, setup->buttons[chosen].id)), 1);
        return 0;
    }
    case WM_COMMAND: {
        const auto* setup = reinterpret_cast<const BoxSetup*>(getWindowUserData(dialog));
        if (!setup)
            return 0;
        const int id = int(int16_t(loWord(wParam)));
        // Without a Cancel button, IDCANCEL becomes IDOK where the lone button is OK. Yes/No and
        // Abort/Retry/Ignore boxes swallow it, so one of their own buttons has to be pressed.
        if (id == IDCANCEL && !hasButton(*setup, IDCANCEL)) {
            if ((setup->type & MB_TYPEMASK) == MB_OK || (setup->type & MB_TYPEMASK) > MB_RETRYCANCEL)
                endDialog(dialog, IDOK);
            return 1;
        }
        if (hasButton(*setup, id))
            endDialog(dialog, id);
        return 1;
    }
    default:
        return 0;
    }
}

// Rounds up so that the measured pixels still fit: with a base of 6, 100 pixels give (400 + 5) / 6
// = 67 units, which map back to 101 pixels. A base of 0 gives 0 instead of a division by zero.
int32_t unitsWide(int32_t pixels, DialogBaseUnits units)
{
    return units.x > 0 ? (pixels * 4 + units.x - 1) / units.x : 0;
}

int32_t unitsHigh(int32_t pixels, DialogBaseUnits units)
{
    return units.y > 0 ? (pixels * 8 + units.y - 1) / units.y : 0;
}

DialogItemTemplate item(uint16_t atom, uint32_t style, int id, const std::string& text, int32_t x, int32_t y,
                        int32_t cx, int32_t cy)
{
    DialogItemTemplate it;
    it.windowClass.present = true;
    it.windowClass.ordinal = atom;
    it.title.present = true;
    it.title.text = text;
    it.style = WS_CHILD | WS_VISIBLE | style;
    it.id = uint32_t(id);
    it.x = int16_t(x);
    it.y = int16_t(y);
    it.cx = int16_t(cx);
    it.cy = int16_t(cy);
    return it;
}

// The box as a template: the text above, the buttons centred below it.
DialogTemplate boxTemplate(const std::string& text, const std::string& caption, const BoxSetup& setup)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.title = caption;
    t.hasFont = true;
    t.pointSize = kFontPoints;
    t.faceName = kFontFace;
    // Both calls read the font fields of t, so those must be filled in first.
    const std::unique_ptr<Font> font = createDialogFont(t);
    const DialogBaseUnits units = dialogBaseUnits(t);

    const RECT desktop = getDesktopRect();
    const int32_t maxWidth = (desktop.right - desktop.left) * 3 / 4 - 2 * horizontalPixels(kMargin, units);
    // Wrapping on and prefixes off must match the SS_LEFT | SS_NOPREFIX control that paints the
    // text, or the measured lines would differ from the drawn ones.
    const std::vector<TextLine> lines = layoutText(*font, text, std::max(1, maxWidth), true, false);
    // The control wraps again at its own pixel width; the spare unit is slack against rounding
    // that would push a word onto an extra line.
    const int32_t textWide = unitsWide(widestLine(*font, lines), units) + 1;
    const int32_t textHigh = unitsHigh(int32_t(lines.size()) * font->metrics().height, units);

    int32_t buttonWide = kButtonWidth;
    for (const BoxButton& b : setup.buttons) {
        const std::string label = b.label;
        const int32_t labelPixels = font->textExtent(label.data(), label.size());
        buttonWide = std::max(buttonWide, unitsWide(labelPixels, units) + 2 * kButtonTextPadding);
    }
    const int32_t count = int32_t(setup.buttons.size());
    // Gaps lie only between buttons: two of 50 units take 2 * 50 + 6 = 106, so the box is at least
    // 126 wide.
    const int32_t rowWide = count * buttonWide + (count - 1) * kButtonGap;
    t.cx = int16_t(std::max(textWide, rowWide) + 2 * kMargin);
    t.cy = int16_t(kMargin + textHigh + kTextToButtons + kButtonHeight + kBottomMargin);

    t.items.push_back(item(kStaticAtom, SS_LEFT | SS_NOPREFIX, -1, text, kMargin, kMargin, textWide, textHigh));
    int32_t x = (t.cx - rowWide) / 2;
    const int32_t y = kMargin + textHigh + kTextToButtons;
    const size_t chosen = std::min<size_t>((setup.type & MB_DEFMASK) >> 8, setup.buttons.size() - 1);
    for (size_t i = 0; i < setup.buttons.size(); ++i) {
        uint32_t kind = i == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        kind |= WS_TABSTOP;
        if (i == 0)
            kind |= WS_GROUP;
        t.items.push_back(item(kButtonAtom, kind, setup.buttons[i].id, setup.buttons[i].label, x, y, buttonWide,
                               kButtonHeight));
        x += buttonWide + kButtonGap;
    }
    return t;
}

} // namespace

int messageBox(HWND owner, const char* text, const char* caption, uint32_t type)
{
    BoxSetup setup;
    setup.type = type;
    setup.buttons = buttonsOf(type);
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    const DialogTemplate t = boxTemplate(body, title, setup);
    HWND dialog = createDialogWindow(t, owner, &messageBoxProc, reinterpret_cast<LPARAM>(&setup), true);
    DialogState* state = dialogState(dialog);
    if (!state) {
        logEvent("message-box", quotedForLog(title) + " cannot be shown");
        return 0;
    }
    // Set before the run, which uses the key for the headless capture, logs the kind and subject,
    // and then frees the state.
    state->logKind = "message-box";
    state->logSubject = quotedForLog(title) + " " + quotedForLog(body);
    state->answerKey = "box";
    return int(runModalDialog(dialog, owner));
}

} // namespace host
