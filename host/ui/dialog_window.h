#pragma once
// Inside host/ui: the dialog window ("#32770") and what it keeps, shared by
// the dialog calls, the message box and the headless answers. Not for the
// programs.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/drawing/font.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_layout.h"

namespace host {

struct DialogTemplate;

struct DialogState {
    DLGPROC procedure = nullptr;
    std::unique_ptr<Font> font;
    DialogBaseUnits units;
    // The control ids, in template order.
    std::vector<std::pair<HWND, int>> controls;
    // The control to give the focus when the dialog becomes active.
    HWND focus = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    // The command ids the dialog received, for the event log.
    std::vector<int> pressed;
    // Event log: kind ("dialog", "message-box") and what names the dialog;
    // the headless answers' key ("4011", "box").
    std::string logKind;
    std::string logSubject;
    std::string answerKey;
};

// The state of a dialog window; null for any other window.
DialogState* dialogState(HWND hwnd);

// Registers the dialog class and the control classes when they are not.
void registerDialogClasses();

// Builds a dialog from a parsed template, hidden: the window, WM_SETFONT
// to the procedure (templates with a font), the controls in template
// order, WM_INITDIALOG. Shown at the end when the template's style has
// WS_VISIBLE. Null when a control's class is not registered or the window
// cannot be made.
HWND createDialogWindow(const DialogTemplate& t, HWND owner, DLGPROC procedure, LPARAM param, bool modal);

// Runs a modal dialog made by createDialogWindow to its end: shows it,
// disables the owner, takes input (or the headless answers), logs it,
// destroys it and gives the owner back its place. Returns the result.
INT_PTR runModalDialog(HWND dialog, HWND owner);

// Whether w is the dialog or one of its controls.
bool isInsideDialog(HWND dialog, HWND w);
// A control that can take the focus: shown (its dialog may still be
// hidden) and enabled.
bool canTakeFocus(HWND w);
// A "Button" control that is a push button (pushButton), or a check box or
// radio button (not pushButton).
bool isDialogButton(HWND w, bool pushButton);
// The first control that takes the focus with Tab, and the next (or
// previous) one after a control, round the end; null when there is none.
HWND firstTabStop(const DialogState& state);
HWND nextTabStop(const DialogState& state, HWND from, bool backward);
// The command a control's id sends the dialog (BN_CLICKED), unless that
// control is disabled.
void sendDialogCommand(HWND dialog, int id);

} // namespace host
