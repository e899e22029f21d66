// POPUP: a stand-in until the progress overlay is built: the redraw is
// recorded.
#include "popup.h"

#include "qmxtrace.h"

void RestorePop()
{
    QMXTrace("RestorePop");
}
