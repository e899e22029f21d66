// Stand-in for the new-player birthday screen until it is built: it goes
// straight to the launch decision for a new player.
#include "newuser.h"

#include "qvcheck.h"

#include "qmxtrace.h"

void newUserDriver()
{
    QMXTrace("newUserDriver");
    launchAfterSignin(1);
}
