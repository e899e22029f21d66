// Stand-in for the sound pump and the mixer's start and end: no sound, one
// device.
#include "qmxtrace.h"
#include "wsndfile.h"

void sndDoTimeSlice()
{
    QMXTrace("sndDoTimeSlice");
}

int16_t smQuerySoundHardware()
{
    QMXTrace("smQuerySoundHardware");
    return 1;
}

void smInit()
{
    QMXTrace("smInit");
}

void smEnd()
{
    QMXTrace("smEnd");
}

void smKillAllSounds()
{
    QMXTrace("smKillAllSounds");
}
