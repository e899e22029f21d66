// POPUP: a stand-in until the progress overlay is built: the redraw is
// recorded.
#include "popup.h"

#include "dispatch.h"

#include "qmxtrace.h"

void RestorePop()
{
    QMXTrace("RestorePop");
}

// Until the overlay is built it closes at once.
void PopDriver()
{
    QMXTrace("PopDriver");
    gPopNewProc = nullptr;
}
