#pragma once
// QUIT: the quit overlay, which asks the child whether to stop playing. The
// dispatcher opens it through gHelpNewProc with gQuitFlag 1. No (Esc, the
// no keys, a click anywhere but on the yes button) closes it with gQuitFlag
// 0 and shows again what it covered; yes plays the goodbye sound and then
// ends the program (gQuitFlag -2, which the overlay's dispose turns into
// -1 after dropping the other overlay's and the screen's dispose functions;
// the launcher sets -1 at once and leaves the screen as it is).
//
// The preschool program's overlay: panel 22002, no 22001, yes 22000, the
// keys of TEXT 4012 (yes) and 4013 (no), the question in TEXT 4014 to 4017,
// sounds 21135 and 21006. The launcher's: buttons 22011 and 22010, keys
// y/Y and n/N, one fixed line, sounds 21024 and 21099.
void QuitProc();
