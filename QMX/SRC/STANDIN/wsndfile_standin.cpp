// Stand-in for the sound pump and the mixer's start and end.
#include "standin.h"

void sndDoTimeSlice()
{
    standInCall("sndDoTimeSlice");
}

int16_t smQuerySoundHardware()
{
    standInCall("smQuerySoundHardware");
    return 1;
}

void smInit()
{
    standInCall("smInit");
}

void smEnd()
{
    standInCall("smEnd");
}
