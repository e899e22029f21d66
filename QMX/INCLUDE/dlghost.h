#pragma once
// The modal dialog box that the system dialogs are shown in: host/'s dialog
// boxes (host/ui/dialog.h). A DIALOG resource of the program, by number,
// becomes a real dialog window that runs the caller's procedure as the
// system's dialog box call does: WM_INITDIALOG once its controls exist,
// then a command message with the control's id for each button pressed
// (Escape is id 2), until the procedure ends the dialog; a check box click
// leaves it open. Headless runs answer it from the "dialog-answers" host
// setting.
#include "host/system/program.h"
#include "host/ui/message.h"

#include <cstdint>

// A dialog while it runs: its window.
typedef host::HWND HDLG;
typedef host::LRESULT (*DLGPROC)(HDLG dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);

constexpr uint32_t WM_INITDIALOG = 0x0110;
// What the dialog box call answers when the dialog could not be shown (the
// program has no such dialog, or its template is damaged).
constexpr host::LRESULT kDialogFailed = -1;

// Shows dialog number of the program, owned by owner; the result is what
// the procedure gave xEndDialog.
host::LRESULT xDialogBox(host::Instance* instance, int16_t number, host::HWND owner, DLGPROC procedure);
// The dialog's outer rectangle and the desktop's, in screen coordinates.
host::RECT xGetWindowRect(HDLG dialog);
host::RECT xGetDesktopRect();
// Moves the dialog's top left corner; its size and z-order stay.
void xMoveDialog(HDLG dialog, int32_t x, int32_t y);
// Ends the dialog with this result once the procedure returns.
void xEndDialog(HDLG dialog, host::LRESULT result);
