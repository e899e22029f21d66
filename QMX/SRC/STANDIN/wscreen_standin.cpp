// Stand-in for the screen buffer's release.
#include "standin.h"

void TermVScreen()
{
    standInCall("TermVScreen");
}
