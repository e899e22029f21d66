#pragma once
// Message boxes: a text, a caption and a row of standard buttons, made and
// run as a modal dialog by the dialog manager (host/ui/dialog.h), so they
// look, take input, answer headless runs ("box" in dialog-answers) and go
// to the host event log as dialogs do. The text wraps at three quarters of
// the screen's width and keeps its "&" characters; icons are not drawn.
// Escape answers IDCANCEL when the box has a Cancel button, IDOK in an
// MB_OK box, and nothing otherwise.
#include <cstdint>

#include "host/ui/message.h"

namespace host {

enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};

// The id of the button pressed (IDOK ... IDNO of host/ui/dialog.h); 0 when
// the box cannot be shown. A null caption is "Error", a null text empty; a
// type past MB_RETRYCANCEL has an OK button.
int messageBox(HWND owner, const char* text, const char* caption, uint32_t type);

} // namespace host
