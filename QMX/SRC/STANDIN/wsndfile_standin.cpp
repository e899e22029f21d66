// Stand-in for the sound pump and the sound's end.
#include "standin.h"

void sndDoTimeSlice()
{
    standInCall("sndDoTimeSlice");
}

void smEnd()
{
    standInCall("smEnd");
}
