// The sound base: its links, and the static controls of the shared output,
// which the mixer carries out.
#include "omsound.h"

#include "omsndout.h"

OMSound::~OMSound()
{
    for (OMLink** link : {&startedLink_, &stoppedLink_, &pausedLink_, &resumedLink_}) {
        delete *link;
        *link = nullptr;
    }
}

int32_t OMSound::openDevice(int32_t keepOpen) { return OMWaveMixer::openDevice(keepOpen); }
void OMSound::closeDevice() { OMWaveMixer::closeDevice(); }
void OMSound::pauseDevice() { OMWaveMixer::pauseDevice(); }
void OMSound::resumeDevice() { OMWaveMixer::resumeDevice(); }
void OMSound::pauseAll() { OMWaveMixer::pauseAll(); }
void OMSound::resumeAll() { OMWaveMixer::resumeAll(); }
void OMSound::stopAll() { OMWaveMixer::stopAll(); }
