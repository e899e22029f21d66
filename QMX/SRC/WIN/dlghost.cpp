// The system dialogs' dialog box over host/'s dialogs.
#include "dlghost.h"

#include "host/ui/dialog.h"
#include "host/ui/legacy_window.h"
#include "host/ui/window.h"

#include <type_traits>

// Forwards the library's dialog calls to host's dialogs; the assertions hold both sides to one
// procedure type and one WM_INITDIALOG value, so xDialogBox passes a DLGPROC on without a cast.
static_assert(std::is_same_v<DLGPROC, host::DLGPROC>, "the library's procedures run as host dialog procedures");
static_assert(WM_INITDIALOG == host::WM_INITDIALOG);

host::LRESULT xDialogBox(host::Instance* instance, int16_t number, host::HWND owner, DLGPROC procedure)
{
    return host::dialogBoxParam(instance, number, owner, procedure, 0);
}

host::RECT xGetWindowRect(HDLG dialog)
{
    return host::getWindowRect(dialog);
}

host::RECT xGetDesktopRect()
{
    return host::getDesktopRect();
}

void xMoveDialog(HDLG dialog, int32_t x, int32_t y)
{
    // The zero width and height are ignored because of SWP_NOSIZE.
    host::setWindowPos(dialog, nullptr, x, y, 0, 0, host::SWP_NOSIZE | host::SWP_NOZORDER);
}

void xEndDialog(HDLG dialog, host::LRESULT result)
{
    host::endDialog(dialog, result);
}
