#pragma once
// The readable description of a DIALOG resource, from which the build
// writes the template (tools/qvdlg). One statement per line, in the words of
// the system's resource scripts; blank lines and lines starting with "#" are
// skipped; keywords ignore case; numbers are decimal or 0x hexadecimal and
// may be negative; styles are numbers or style names joined with "|".
//
//   DIALOG x, y, cx, cy          a plain template (DIALOGEX: an extended one)
//   STYLE styles                 default DS_MODALFRAME | WS_POPUP |
//                                WS_CAPTION | WS_SYSMENU
//   EXSTYLE styles
//   CAPTION "text"
//   FONT points, "face"          DIALOGEX: FONT points, "face", weight,
//                                italic, charset (the last three optional)
//   CLASS "name" | number        the dialog's window class
//   MENU "name" | number
// Controls, in order, with x, y, cx, cy in dialog units:
//   PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON,
//   AUTORADIOBUTTON, GROUPBOX, LTEXT, CTEXT, RTEXT:
//       "text", id, x, y, cx, cy [, styles [, exstyles]]
//   CONTROL "text" | number, id, class, styles, x, y, cx, cy [, exstyles]
//       class: BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX (the
//       predefined atoms), a number (an atom) or "name"
// Every control is a visible child; the named kinds add their own styles
// (a push button is a tab stop, a text starts a group, and so on), and the
// given styles are added to those. Texts are UTF-8 in double quotes, with
// "" or \" for a quote and \n, \r, \t, \\ escapes.
#include <string>
#include <string_view>

#include "tools/lib/dialog_template_writer.h"

namespace tools {

// False, with the line number and the reason in error, when the text is not
// a description of one dialog.
bool parseDialogDescription(std::string_view text, DialogResource& dialog, std::string& error);

} // namespace tools
