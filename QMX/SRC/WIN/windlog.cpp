// WINDLOG: the system dialogs and their shared procedure.
#include "windlog.h"

#include "qmxhooks.h"
#include "wapplic.h"

int16_t* CheckBox;

namespace {

// Dialogs whose letter answers are 'c' and 'r'.
constexpr int16_t kLetterPairFirst = 3200;
constexpr int16_t kLetterPairLast = 3300;

// Centred on the desktop, never above or left of its corner.
void centreDialog(HDLG dialog)
{
    const host::RECT rect = xGetWindowRect(dialog);
    const host::RECT desktop = xGetDesktopRect();
    int32_t left = (desktop.left + desktop.right) / 2 - (rect.right - rect.left) / 2;
    int32_t top = (desktop.top + desktop.bottom) / 2 - (rect.bottom - rect.top) / 2;
    if (left <= 0)
        left = 0;
    if (top <= 0)
        top = 0;
    xMoveDialog(dialog, left, top);
}

} // namespace

host::LRESULT SystemDialogProc(HDLG dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        centreDialog(dialog);
        return 1;
    case host::WM_COMMAND:
        switch (int16_t(host::loWord(wParam))) {
        case kIdOk:
        case kIdAccept:
            xEndDialog(dialog, 1);
            return 1;
        case kIdCancel:
        case kIdDecline:
            xEndDialog(dialog, 0);
            return 1;
        case kIdCheckBox:
            // A dialog shown without a flag to keep has nothing to flip.
            if (CheckBox)
                *CheckBox ^= 1;
            return 1;
        }
        return 0;
    }
    return 0;
}

int16_t DoSystemDialog(int16_t number)
{
    return int16_t(xDialogBox(gInstance, number, gWnd, SystemDialogProc));
}

int16_t cYNDialog(int16_t number)
{
    const bool accepted = DoSystemDialog(number) == 1;
    if (!ShellBuild().letterAnswers)
        return accepted ? 1 : 2;
    const bool letterPair = number >= kLetterPairFirst && number <= kLetterPairLast;
    return int16_t(accepted ? (letterPair ? 'c' : 'y') : (letterPair ? 'r' : 'n'));
}

int16_t cContinueDialog(int16_t number)
{
    DoSystemDialog(number);
    return 0;
}

int16_t cStopAlert(int16_t number)
{
    return number;
}
