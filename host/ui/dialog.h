#pragma once
// Dialog boxes as the system's dialog manager makes them: a DIALOG template
// becomes a real top-level window (class "#32770") with a child window per
// control, laid out in dialog units of the template's font
// (host/ui/dialog_layout.h), drawn into the windows' surfaces
// (host/ui/dialog_controls.h), so every display back-end shows them.
//
// The caller's dialog procedure runs as the system ran it: WM_SETFONT while
// the dialog is built (templates with a font), WM_INITDIALOG once the
// controls exist (answer nonzero to give the keyboard focus to the control
// in the word parameter; the procedure places the dialog itself), then
// WM_COMMAND with the raw control id in the low word and the notification
// (BN_CLICKED) in the high word for every button pressed. An automatic
// check box flips its mark and stays open; Escape is IDCANCEL (2) and Enter
// the default push button (IDOK without one); a letter, or Alt with it,
// presses the control whose text has that letter after "&"; Tab and
// Shift+Tab move the focus; Space presses the focused button. endDialog
// ends a modal dialog with its result. Procedures answer nonzero for what
// they handled; the rest gets the dialog manager's own processing.
//
// A modal dialog disables its owner until it ends (input to other windows
// of the program is dropped meanwhile) and runs its own message loop; a
// WM_QUIT ends it with result 0 and is posted again.
//
// Headless answers. Under the headless display back-end nobody can click:
// a modal dialog (and a message box, host/ui/dialog_message_box.h) is
// drawn, captured as "dialog-NUMBER" when capture-dir is set, runs its
// loop as in a window (the timeline's steps reach it, the program's passes
// and an end asked for run) for
//
//   dialog-wait      milliseconds of the clock from when it shows
//                    (default 0: none, not even a pass)
//
// and, still open then, is pressed (before any step due at that moment)
// by the host setting
//
//   dialog-answers   control ids to press, per dialog number, in order:
//                    "4011:1001,1002;3040:1601,1001;box:7". "box" stands
//                    for message boxes. Ids are taken one by one across
//                    the run; a dialog still open after its ids are used
//                    up, or one without an entry, is pressed with its exit
//                    or cancel button: the button whose label is Exit,
//                    Cancel, Abort, No, OK, Close or Quit (in that order of
//                    preference), else Escape (IDCANCEL). The default
//                    never answers Retry or Continue.
//
// A dialog still open after 100 presses is given up: it ends with -1.
//
// Every modal dialog and message box goes to the host event log when it
// ends, the ids pressed and the result:
//   dialog 4011 "Quillmoor" pressed 1001 1002 -> 1
//   message-box "Alert" "Unable to open dump file" pressed 1 -> 1
// and a dialog that cannot be shown as "dialog 4011 cannot be shown".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/system/program.h"
#include "host/ui/message.h"

namespace host {

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// The class of dialog windows.
inline constexpr const char* kDialogClassName = "#32770";
// Control classes, registered with the dialog manager.
inline constexpr const char* kButtonClassName = "Button";
inline constexpr const char* kStaticClassName = "Static";

enum : uint32_t {
    WM_SETFONT = 0x0030,     // word: the Font* (a host::Font), long: redraw
    WM_GETFONT = 0x0031,
    WM_INITDIALOG = 0x0110,  // word: the control to focus, long: the caller's value
    WM_NEXTDLGCTL = 0x0028,  // long set: word is the control to focus; else word nonzero: back
                             // to the previous tab stop, 0: on to the next (works in WM_INITDIALOG)
    DM_GETDEFID = WM_USER + 0,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_GETSTATE = 0x00F2,
    BM_SETSTATE = 0x00F3,
    BM_SETSTYLE = 0x00F4,
    BM_CLICK = 0x00F5,
};

// Dialog ids of the standard buttons (and message box results).
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDCLOSE = 8,
};

// DM_GETDEFID marks its answer with this in the high word.
inline constexpr uint32_t DC_HASDEFID = 0x534B;

// Dialog styles (the low bits of a dialog template's style).
enum : uint32_t {
    DS_ABSALIGN = 0x01,
    DS_SYSMODAL = 0x02,
    DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80,
    DS_SETFOREGROUND = 0x200,
    DS_CENTER = 0x800,
};

// Control styles.
enum : uint32_t {
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
};

// Button styles (the type in the low four bits) and states.
enum : uint32_t {
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_TYPEMASK = 0xF,
    BS_LEFTTEXT = 0x20,
};
enum : uint32_t {
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    BST_INDETERMINATE = 2,
    BST_PUSHED = 4,
    BST_FOCUS = 8,
};
// Notification in WM_COMMAND's high word.
inline constexpr uint32_t BN_CLICKED = 0;

// Static styles (the type in the low five bits).
enum : uint32_t {
    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_ICON = 0x3,
    SS_BLACKRECT = 0x4,
    SS_GRAYRECT = 0x5,
    SS_WHITERECT = 0x6,
    SS_BLACKFRAME = 0x7,
    SS_GRAYFRAME = 0x8,
    SS_WHITEFRAME = 0x9,
    SS_SIMPLE = 0xB,
    SS_LEFTNOWORDWRAP = 0xC,
    SS_BITMAP = 0xE,
    SS_TYPEMASK = 0x1F,
    SS_NOPREFIX = 0x80,
};

// A modal dialog of a DIALOG resource of the program (its resource
// container, host/system/program_resources.h): the procedure's result at
// endDialog, or -1 when the dialog cannot be shown (no such resource, a
// damaged template, a control class that is not registered).
INT_PTR dialogBoxParam(const Instance* instance, int32_t number, HWND owner, DLGPROC procedure, LPARAM param);
// The same from a template in memory; number names it in the event log
// and the headless answers (0: "template").
INT_PTR dialogBoxIndirectParam(const uint8_t* data, size_t size, HWND owner, DLGPROC procedure, LPARAM param,
                               int32_t number = 0);
// A modeless dialog, hidden unless the template's style has WS_VISIBLE;
// null when it cannot be made. destroyWindow ends it.
HWND createDialogIndirectParam(const uint8_t* data, size_t size, HWND owner, DLGPROC procedure, LPARAM param);

// Ends a modal dialog after the procedure returns; false for a window that
// is not a dialog.
bool endDialog(HWND dialog, INT_PTR result);

// Handles a message for a dialog's window or its controls the way the
// dialog manager does (keyboard navigation, then translation and dispatch);
// false when the message is not for that dialog.
bool isDialogMessage(HWND dialog, const MSG& msg);

// The control of a dialog with that id, or null.
HWND getDlgItem(HWND dialog, int id);
// A dialog control's id; 0 for a window that is not one.
int getDlgCtrlID(HWND control);
uint32_t isDlgButtonChecked(HWND dialog, int id);
bool checkDlgButton(HWND dialog, int id, uint32_t check);
// MapDialogRect: dialog units of the dialog's font to pixels.
RECT mapDialogRect(HWND dialog, const RECT& units);

// The bytes of DIALOG resource number in the program's resource container;
// nothing when it has none.
std::optional<std::vector<uint8_t>> loadDialogResource(const Instance* instance, int32_t number);

} // namespace host
