#pragma once
// The modal dialog box that the system dialogs are shown in: a dialog
// resource of the program, by number, running the caller's procedure as the
// system's dialog box call does. The procedure gets the init message, then
// a command message with the control's id for each button pressed (Escape
// is id 2), until it ends the dialog; a check box click leaves it open.
#include "host/system/program.h"
#include "host/ui/message.h"

#include <cstdint>

struct DLGWINDOW;   // a dialog while it runs
typedef DLGWINDOW* HDLG;
typedef host::LRESULT (*DLGPROC)(HDLG dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);

constexpr uint32_t WM_INITDIALOG = 0x0110;
// What the dialog box call answers when the dialog could not be shown.
constexpr host::LRESULT kDialogFailed = -1;

// Shows dialog number of the program, owned by owner; the result is what
// the procedure gave xEndDialog.
host::LRESULT xDialogBox(host::Instance* instance, int16_t number, host::HWND owner, DLGPROC procedure);
// The dialog's outer rectangle and the desktop's, in screen coordinates.
host::RECT xGetWindowRect(HDLG dialog);
host::RECT xGetDesktopRect();
// Moves the dialog's top left corner; its size and z-order stay.
void xMoveDialog(HDLG dialog, int32_t x, int32_t y);
void xEndDialog(HDLG dialog, host::LRESULT result);
