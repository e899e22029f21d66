// The dialog manager's keyboard: Escape, Enter, Tab and the mnemonics.
#include "host/ui/dialog.h"

#include <cctype>

#include "host/system/input_state.h"
#include "host/ui/dialog_controls.h"
#include "host/ui/dialog_window.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"

namespace host {

namespace {

int defaultButtonId(HWND dialog)
{
    const LRESULT answer = sendMessage(dialog, DM_GETDEFID, 0, 0);
    // The high word tells whether the low word is an id at all; a dialog that answers 0 gets IDOK.
    // The int16_t cast restores negative ids, 0xFFFF becoming -1.
    return hiWord(uintptr_t(answer)) == DC_HASDEFID ? int(int16_t(loWord(uintptr_t(answer)))) : IDOK;
}

// A letter typed in a dialog: the control that has it as its mnemonic.
bool pressMnemonic(HWND dialog, const DialogState& state, char typed)
{
    const char wanted = char(std::tolower(static_cast<unsigned char>(typed)));
    // mnemonicOf gives 0 for a text without a mnemonic, so a typed 0 would match such controls.
    // Space and control characters are refused too.
    if (wanted == ' ' || static_cast<unsigned char>(wanted) < 0x21)
        return false;
    // When two controls share a letter, the first in the dialog's order takes it.
    for (size_t i = 0; i < state.controls.size(); ++i) {
        HWND control = state.controls[i].first;
        if (!canTakeFocus(control) || mnemonicOf(getWindowText(control)) != wanted)
            continue;
        if (getClassName(control) == kStaticClassName) {
            // A text's letter moves the focus to the control after it.
            if ((getWindowStyle(control) & SS_NOPREFIX) != 0)
                continue;
            if (HWND next = nextTabStop(state, control, false))
                setFocus(next);
            return true;
        }
        // The focus moves before the click, because the click runs the parent's handler, which may
        // move it again or end the dialog.
        if (isDialogButton(control, false))
            setFocus(control);
        sendMessage(control, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

bool handleDialogKey(HWND dialog, DialogState& state, const MSG& msg)
{
    switch (msg.wParam) {
    case VK_ESCAPE:
        sendDialogCommand(dialog, IDCANCEL);
        return true;
    case VK_RETURN: {
        HWND focus = getFocus();
        // A focused push button takes Enter for itself; from elsewhere Enter goes to the default
        // button.
        const int id = (focus && isInsideDialog(dialog, focus) && isDialogButton(focus, true)) ? getDlgCtrlID(focus)
                                                                                          : defaultButtonId(dialog);
        sendDialogCommand(dialog, id);
        return true;
    }
    case VK_TAB: {
        // A negative key state means that the key is held down.
        const bool backward = getKeyState(VK_SHIFT) < 0;
        if (HWND next = nextTabStop(state, getFocus(), backward))
            setFocus(next);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// True means that the message has been dealt with, dispatched if need be, and the caller must not
// dispatch it again. False leaves it to the caller.
bool isDialogMessage(HWND dialog, const MSG& msg)
{
    DialogState* state = dialogState(dialog);
    if (!state || !msg.hwnd || !isInsideDialog(dialog, msg.hwnd))
        return false;
    switch (msg.message) {
    case WM_KEYDOWN:
        if (handleDialogKey(dialog, *state, msg))
            return true;
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (pressMnemonic(dialog, *state, char(msg.wParam)))
            return true;
        break;
    default:
        break;
    }
    // Keys not taken above still go to their control; translating a letter's key-down is what
    // produces the WM_CHAR that reaches pressMnemonic later.
    translateMessage(msg);
    dispatchMessage(msg);
    return true;
}

} // namespace host
