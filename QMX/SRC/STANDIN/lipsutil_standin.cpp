// Stand-in for the lip-sync buffer, the effects' stop and the sound switch.
#include "lipsutil.h"
#include "qmxtrace.h"

void SetupLIPS()
{
    QMXTrace("SetupLIPS");
}

void ClearLIPS()
{
    QMXTrace("ClearLIPS");
}

void SoundStop()
{
    QMXTrace("SoundStop");
}

void SoundToggle()
{
    QMXTrace("SoundToggle");
}
