// The sound base: its links. The static controls of the shared output are
// the mixer's (omsndout.cpp).
#include "omsound.h"

#include <initializer_list>

OMSound::~OMSound()
{
    for (OMLink** link : {&startedLink_, &stoppedLink_, &pausedLink_, &resumedLink_}) {
        delete *link;
        *link = nullptr;
    }
}

