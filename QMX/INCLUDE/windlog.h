#pragma once
// WINDLOG: the system dialogs (CD missing, memory, sound card, display,
// version), dialog resources of the program shown modally by number with
// one shared procedure. Results follow the button ids, not their labels:
// callers read each dialog's answer accordingly.
#include "dlghost.h"

#include <cstdint>

// Buttons: 1 and 1001 end a dialog with 1, 2 and 1002 with 0; the check box
// 1601 flips bit 0 of *CheckBox and leaves the dialog open.
enum : int16_t {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAccept = 1001,
    kIdDecline = 1002,
    kIdCheckBox = 1601,
};

// Dialogs the library shows itself.
enum : int16_t {
    kDlgCDNotFound = 3099,    // 2 Retry, 1 Exit
    kDlgNoMemory = 4010,      // 1 Exit
    kDlgCDUnreadable = 4011,  // 1 Retry, 2 Exit
};

// The flag the check box of the next dialog flips; set by the program.
extern int16_t* CheckBox;

host::LRESULT SystemDialogProc(HDLG dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam);
int16_t DoSystemDialog(int16_t number);
// 1 when the dialog ended with 1 (buttons 1, 1001), else 2; in a build
// with letter answers 'y' or 'n', and 'c' or 'r' for dialogs 3200 to 3300.
int16_t cYNDialog(int16_t number);
// Shows the dialog and ignores its answer; 0.
int16_t cContinueDialog(int16_t number);
// Shows nothing; the number.
int16_t cStopAlert(int16_t number);
