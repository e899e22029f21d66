// Stand-in for the loaded animations' pool.
#include "standin.h"

void InitAnim()
{
    standInCall("InitAnim");
}

void CloseAnim()
{
    standInCall("CloseAnim");
}
