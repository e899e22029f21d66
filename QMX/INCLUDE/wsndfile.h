#pragma once
// WSNDFILE, WAVEUTIL: the two-channel mixer fed by polling: the pump, the
// mixer's start and end, and the effect channel's stop.
#include <cstdint>

void sndDoTimeSlice();
int16_t smQuerySoundHardware();
void smInit();
void smEnd();
// Stops the effect channel, which streams from the data files; the mixer
// stays up.
void smKillAllSounds();
