// A stand-in until the launcher's player data is built: the list is never
// filled, and its release is recorded.
#include "players.h"

#include "qmxtrace.h"

void DisposeGame()
{
    QMXTrace("DisposeGame");
}
