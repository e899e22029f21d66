#pragma once
// QVSOUND: the launcher's sound player, one sound at a time on the wave
// output. A sound streams from the open resource files through two
// buffers of 40960 bytes that are read and queued in turn as the library's
// sound pump runs; sound 23010 is read whole and queued as one buffer. A
// buffer not done 20 seconds after it was queued ends the sound. The
// library's SoundStart, SoundStop and SoundTest go to it
// (SHELLBUILD::soundPlayer).
#include "qmxhooks.h"

#include <cstdint>

constexpr int32_t kPlayBufferSize = 40960;
constexpr uint32_t kPlayDeadlineMs = 20000;
// The sound read whole into one buffer.
constexpr int16_t kWholeSound = 23010;

// Set-up: no device open, nothing playing; the sound switch (gSoundFlag)
// on when the system has a wave output device, else off.
void qvSndInit();
// Stops the sound; at the end of the program.
void qvSndTerm();
// Stops the sound that plays, then starts sound number: nothing when the
// switch is off, there is no device, no open file holds the sound, its
// header cannot be read or the device cannot play its rate. A sound that
// starts is logged ("sound <number>"). It plays the size its header gives,
// cut to what the resource holds.
void qvSndPlay(int16_t number);
void qvSndStop();
// 1 from the start until the sound is over.
int16_t qvSndIsPlaying();
// The pump: the buffer played is given back, the free one refilled, and a
// sound that has played out or passed its deadline stopped.
void qvSndPump();

extern const SOUNDPLAYER kLauncherSoundPlayer;
