// QUIT: a stand-in until the overlay itself is built: it records itself
// and ends the program, as a child answering yes would.
#include "quit.h"

#include "qmxtrace.h"
#include "wapplic.h"

void QuitProc()
{
    QMXTrace("QuitProc");
    gQuitFlag = -1;
}
