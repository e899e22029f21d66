// Stand-in for the release of the loaded animations.
#include "standin.h"

void CloseAnim()
{
    standInCall("CloseAnim");
}
