// Stand-in for the release of the lip-sync buffer.
#include "standin.h"

void ClearLIPS()
{
    standInCall("ClearLIPS");
}
