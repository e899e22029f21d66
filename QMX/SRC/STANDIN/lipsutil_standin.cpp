// Stand-in for the lip-sync buffer, the effects' stop and the sound switch.
#include "standin.h"

void SetupLIPS()
{
    standInCall("SetupLIPS");
}

void ClearLIPS()
{
    standInCall("ClearLIPS");
}

void SoundStop()
{
    standInCall("SoundStop");
}

void SoundToggle()
{
    standInCall("SoundToggle");
}
