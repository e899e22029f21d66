#pragma once
// QUIT: the quit overlay, which asks the child whether to stop playing. The
// dispatcher opens it through gHelpNewProc.
void QuitProc();
