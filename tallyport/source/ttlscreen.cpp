// The reporter's screen.
#include "ttlscreen.h"

void buildReporterScreen()
{
    // The product buttons and the player list come with the plug-ins.
}
