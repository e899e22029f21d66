// The dialog manager: dialog windows from templates and their default
// processing.
#include "host/ui/dialog.h"

#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/ui/dialog_controls.h"
#include "host/ui/dialog_template.h"
#include "host/ui/dialog_window.h"
#include "host/ui/legacy_window.h"
#include "host/ui/window.h"

namespace host {

namespace {

// The window word that holds the DialogState pointer, and how many words the class reserves.
enum : int { kStateWord = 0, kDialogWords = 1 };

constexpr uint32_t kOrdinalTitleMark = 0xFF;

void fillFace(HWND hwnd)
{
    Surface* surface = windowSurface(hwnd);
    if (!surface || surface->pixels().isEmpty())
        return;
    fillRect(surface->pixels(), RegionRect{0, 0, surface->width(), surface->height()}, kFaceColor);
    surface->invalidateAll();
}

LRESULT dialogDefault(HWND hwnd, DialogState* state, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        fillFace(hwnd);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        beginPaint(hwnd, paint);
        if (paint.erase)
            fillFace(hwnd);
        endPaint(hwnd, paint);
        return 0;
    }
    // Closing counts as pressing Cancel: the dialog procedure decides what follows, and a disabled
    // Cancel button makes the close do nothing.
    case WM_CLOSE:
        sendDialogCommand(hwnd, IDCANCEL);
        return 0;
    case WM_ACTIVATE:
        if (!state)
            break;
        // Leaving the dialog remembers the control with the focus and coming back restores it. If
        // that control is gone the first tab stop gets the focus, and without one the dialog
        // window itself.
        if (loWord(wParam) == WA_INACTIVE) {
            HWND focus = getFocus();
            if (focus && focus != hwnd && isInsideDialog(hwnd, focus))
                state->focus = focus;
        } else {
            HWND focus = (state->focus && isWindow(state->focus)) ? state->focus : firstTabStop(*state);
            setFocus(focus ? focus : hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window does not keep the focus for itself while the remembered control can
        // take it.
        if (state && state->focus && canTakeFocus(state->focus))
            setFocus(state->focus);
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font.get()) : 0;
    case WM_NEXTDLGCTL: {
        // Long parameter set: the word is the control; else the word says
        // backward (nonzero) or forward from the focus.
        if (!state)
            return 0;
        // With the focus outside the dialog, the step starts from the remembered control.
        HWND from = getFocus() && isInsideDialog(hwnd, getFocus()) ? getFocus() : state->focus;
        HWND target = lParam ? reinterpret_cast<HWND>(wParam) : nextTabStop(*state, from, wParam != 0);
        if (target && target != hwnd && isInsideDialog(hwnd, target)) {
            // The choice is stored even while the dialog is not active; WM_ACTIVATE applies it
            // later. That is how a request made during WM_INITDIALOG takes effect.
            state->focus = target;
            if (getActiveWindow() == hwnd)
                setFocus(target);
        }
        return 0;
    }
    case DM_GETDEFID:
        if (!state)
            return 0;
        for (const auto& [control, id] : state->controls) {
            // The first default push button in template order answers; id 1 gives 0x534B0001.
            if (getClassName(control) == kButtonClassName &&
                (getWindowStyle(control) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return LRESULT(uint16_t(id)) | (LRESULT(DC_HASDEFID) << 16);
        }
        return 0;
    default:
        break;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

// Runs the caller's procedure first and the dialog manager's processing for what it leaves. It
// also ends the state's life at WM_DESTROY: a modeless dialog's state is deleted here, a modal
// one's is only detached from the window.
LRESULT dialogWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = dialogState(hwnd);
    // Recorded before the procedure runs, because the procedure may destroy the dialog and with it
    // the state.
    if (state && message == WM_COMMAND && hiWord(wParam) == BN_CLICKED)
        state->pressed.push_back(loWord(wParam));
    if (state && state->procedure) {
        const INT_PTR handled = state->procedure(hwnd, message, wParam, lParam);
        if (message == WM_DESTROY) {
            // The window keeps its state no longer; a modal dialog's caller
            // frees it after reading the result.
            if (DialogState* still = dialogState(hwnd)) {
                // Cleared before the delete, so dialogState answers null from here on.
                setWindowWord(hwnd, kStateWord, 0);
                if (!still->modal)
                    delete still;
            }
            return 0;
        }
        // The answer to WM_INITDIALOG goes back even when it is 0, since createDialogWindow reads
        // it to decide about the focus.
        if (handled || message == WM_INITDIALOG)
            return handled;
        // Read again because the procedure may have destroyed the window; the old pointer could
        // then be to freed memory.
        state = dialogState(hwnd);
    } else if (state && message == WM_DESTROY) {
        setWindowWord(hwnd, kStateWord, 0);
        if (!state->modal)
            delete state;
        return 0;
    }
    return dialogDefault(hwnd, state, message, wParam, lParam);
}

std::string classNameOf(const TemplateName& name)
{
    if (!name.ordinal)
        return name.text;
    switch (*name.ordinal) {
    case kButtonAtom: return kButtonClassName;
    case kStaticAtom: return kStaticClassName;
    case kEditAtom: return "Edit";
    case kListBoxAtom: return "ListBox";
    case kScrollBarAtom: return "ScrollBar";
    case kComboBoxAtom: return "ComboBox";
    // An ordinal with no known class becomes a name such as "#200"; if createWindow finds no such
    // class, the whole dialog is given up.
    default: return "#" + std::to_string(*name.ordinal);
    }
}

// An ordinal title (a picture's resource number) is the text 0xFF, low
// byte, high byte, as the system gives it to the control.
std::string titleOf(const TemplateName& name)
{
    if (!name.ordinal)
        return name.text;
    // Built from three separate characters, so a zero byte stays in the text: number 300 (0x012C)
    // gives FF 2C 01, number 5 gives FF 05 00.
    return std::string{char(kOrdinalTitleMark), char(*name.ordinal & 0xFF), char(*name.ordinal >> 8)};
}

} // namespace

bool isInsideDialog(HWND dialog, HWND w)
{
    // The walk starts at the window itself, so a dialog counts as inside itself; null is inside
    // nothing.
    for (HWND p = w; p; p = getParent(p)) {
        if (p == dialog)
            return true;
    }
    return false;
}

bool canTakeFocus(HWND w)
{
    // Only the control's own style bits count, not its parents'. Controls therefore qualify while
    // the dialog is still hidden, which createDialogWindow needs when it picks the first focus.
    return isWindow(w) && (getWindowStyle(w) & WS_VISIBLE) && !(getWindowStyle(w) & WS_DISABLED);
}

bool isDialogButton(HWND w, bool pushButton)
{
    if (getClassName(w) != kButtonClassName)
        return false;
    const uint32_t type = getWindowStyle(w) & BS_TYPEMASK;
    const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    // With pushButton false this asks for the buttons that carry a mark or another type, such as
    // check boxes; a group box is neither kind.
    return pushButton ? push : (!push && type != BS_GROUPBOX);
}

HWND firstTabStop(const DialogState& state)
{
    for (const auto& [control, id] : state.controls) {
        if (canTakeFocus(control) && (getWindowStyle(control) & WS_TABSTOP))
            return control;
    }
    return nullptr;
}

HWND nextTabStop(const DialogState& state, HWND from, bool backward)
{
    const auto& list = state.controls;
    const size_t n = list.size();
    if (n == 0)
        return nullptr;
    // Left at n when the starting window is not in the list, for instance when the focus is on the
    // dialog itself.
    size_t at = n;
    for (size_t i = 0; i < n; ++i) {
        if (list[i].first == from)
            at = i;
    }
    // With four controls and a start at index 1, forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1.
    // The start comes last, so a lone tab stop finds itself. Without a start, forward runs from
    // the first control and backward from the last.
    for (size_t step = 1; step <= n; ++step) {
        size_t i = 0;
        if (at == n)
            i = backward ? n - step : step - 1;
        else
            i = backward ? (at + n - step) % n : (at + step) % n;
        HWND w = list[i].first;
        if (canTakeFocus(w) && (getWindowStyle(w) & WS_TABSTOP))
            return w;
    }
    return nullptr;
}

void sendDialogCommand(HWND dialog, int id)
{
    // An id without a control is still sent, with a null control, so Cancel works in a dialog that
    // has no such button. A disabled control blocks the command.
    HWND control = getDlgItem(dialog, id);
    if (control && (getWindowStyle(control) & WS_DISABLED))
        return;
    const WPARAM command = WPARAM(uint16_t(id)) | (WPARAM(BN_CLICKED) << 16);
    sendMessage(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
}

DialogState* dialogState(HWND hwnd)
{
    // Still answers while the window is being destroyed.
    if (!hwnd || getClassName(hwnd) != kDialogClassName)
        return nullptr;
    return reinterpret_cast<DialogState*>(getWindowWord(hwnd, kStateWord));
}

void registerDialogClasses()
{
    if (!isClassRegistered(kDialogClassName)) {
        WindowClass dialog;
        dialog.name = kDialogClassName;
        dialog.procedure = &dialogWindowProc;
        dialog.extraWords = kDialogWords;
        registerClass(dialog);
    }
    registerDialogControlClasses();
}

// Builds the dialog hidden: state and font, layout, window, controls in template order, then
// WM_INITDIALOG. A modal dialog's state outlives its window and belongs to the caller, who still
// needs the result; a modeless one's goes with the window.
HWND createDialogWindow(const DialogTemplate& t, HWND owner, DLGPROC procedure, LPARAM param, bool modal)
{
    registerDialogClasses();
    auto state = std::make_unique<DialogState>();
    state->modal = modal;
    state->font = createDialogFont(t);
    if (!state->font)
        return nullptr;
    state->units = dialogBaseUnits(t);

    // A child style without an owner has no parent to sit in, so the dialog becomes a top-level
    // window.
    const bool child = (t.style & WS_CHILD) && owner;
    POINT origin{};
    if (owner)
        origin = clientToScreen(owner, POINT{0, 0});
    const DialogLayout layout = layoutDialog(t, state->units, owner ? &origin : nullptr, getDesktopRect());
    RECT place = layout.window;
    if (child) {
        // The layout is in screen coordinates, but a child is placed in its parent's client area.
        // With the owner's origin at x = 100, a dialog from 110 to 310 becomes 10 to 210.
        const POINT inOwner = screenToClient(owner, POINT{place.left, place.top});
        place = RECT{inOwner.x, inOwner.y, inOwner.x + place.right - place.left, inOwner.y + place.bottom - place.top};
    }
    // The visible style is held back so that the dialog does not appear before its controls exist
    // and the procedure has set them up.
    HWND dialog = createWindow(kDialogClassName, t.title, t.style & ~WS_VISIBLE, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, child ? owner : nullptr);
    if (!dialog)
        return nullptr;
    if (!child && owner)
        setWindowOwner(dialog, owner);
    // From here the window word, not the unique_ptr, keeps the state, so each early return has to
    // go through abandon.
    DialogState* kept = state.release();
    setWindowWord(dialog, kStateWord, reinterpret_cast<intptr_t>(kept));
    // A dialog that goes away while it is built: the window frees a
    // modeless dialog's state, a modal one's is freed here.
    const auto abandon = [&]() -> HWND {
        if (isWindow(dialog))
            destroyWindow(dialog);
        if (modal)
            delete kept;
        return nullptr;
    };
    // Set after the window exists, so the procedure does not see the messages of its creation.
    kept->procedure = procedure;
    const WPARAM font = reinterpret_cast<WPARAM>(kept->font.get());
    if (t.hasFont)
        sendMessage(dialog, WM_SETFONT, font, 0);

    // The messages sent in this loop can run code that destroys the dialog, so the window is
    // tested before each control.
    for (size_t i = 0; i < t.items.size() && isWindow(dialog); ++i) {
        const DialogItemTemplate& item = t.items[i];
        const RECT& r = layout.items[i];
        HWND control = createWindow(classNameOf(item.windowClass), titleOf(item.title), item.style | WS_CHILD, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top, dialog);
        if (!control)
            return abandon();
        // Template order is the order of the dialog's children, top first.
        setWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Extended templates have 32-bit ids. In the older form the 16-bit id is sign-extended, so
        // 0xFFFF is found as -1.
        const int id = t.extended ? int(item.id) : int(int16_t(item.id));
        kept->controls.emplace_back(control, id);
        // Each control is given the font even when the template names none; only the dialog's own
        // WM_SETFONT depends on that.
        sendMessage(control, WM_SETFONT, font, 0);
    }
    if (!isWindow(dialog))
        return abandon();
    HWND focus = firstTabStop(*kept);
    // Nonzero accepts the proposed control. Testing the control afterwards matters: if the
    // procedure destroyed the dialog, its controls went too, and a modeless dialog's state is
    // already freed.
    if (sendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && focus && isWindow(focus))
        kept->focus = focus;
    if (!isWindow(dialog))
        return abandon();
    // A focus the procedure chose through WM_NEXTDLGCTL is kept. This only remembers the control;
    // the keyboard focus moves there when the dialog is activated.
    if (!kept->focus)
        kept->focus = focus;
    // A modal dialog stays hidden here, whatever its style says, and is left for the caller to
    // show.
    if ((t.style & WS_VISIBLE) && !modal)
        showWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

HWND createDialogIndirectParam(const uint8_t* data, size_t size, HWND owner, DLGPROC procedure, LPARAM param)
{
    const std::optional<DialogTemplate> t = parseDialogTemplate(data, size);
    return t ? createDialogWindow(*t, owner, procedure, param, false) : nullptr;
}

bool endDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = dialogState(dialog);
    if (!state)
        return false;
    // Only marks the state: the window stays, so the procedure can run to its end. A later call
    // replaces the result.
    state->ended = true;
    state->result = result;
    return true;
}

HWND getDlgItem(HWND dialog, int id)
{
    const DialogState* state = dialogState(dialog);
    if (!state)
        return nullptr;
    for (const auto& [control, controlId] : state->controls) {
        // Controls already destroyed are still in the list and are passed over; among equal ids
        // the first in the template wins.
        if (controlId == id && isWindow(control))
            return control;
    }
    return nullptr;
}

int getDlgCtrlID(HWND control)
{
    // Looks only at the direct parent, so a window nested inside a control has no id here. A
    // control whose id is 0 cannot be told from a window that is not a control.
    const DialogState* state = dialogState(getParent(control));
    if (!state)
        return 0;
    for (const auto& [c, id] : state->controls) {
        if (c == control)
            return id;
    }
    return 0;
}

uint32_t isDlgButtonChecked(HWND dialog, int id)
{
    HWND control = getDlgItem(dialog, id);
    // A missing control reads as unchecked.
    return control ? uint32_t(sendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

bool checkDlgButton(HWND dialog, int id, uint32_t check)
{
    HWND control = getDlgItem(dialog, id);
    if (!control)
        return false;
    sendMessage(control, BM_SETCHECK, check, 0);
    return true;
}

RECT mapDialogRect(HWND dialog, const RECT& units)
{
    const DialogState* state = dialogState(dialog);
    // Without a dialog there is no font to measure by, and the rectangle comes back unchanged.
    return state ? mapDialogUnits(units, state->units) : units;
}

} // namespace host
