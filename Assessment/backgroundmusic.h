#pragma once
// The background music: one WAVE resource looping for ever, from the
// animation class's sound loader (the program's WAVE finder), with timed
// volume fades. A fade is an idle task that sets the music's volume on each
// pass from the 1/60-second tick clock, in integer arithmetic, until it
// reaches its end volume; at most one runs.
#include <cstdint>

#include "omlink.h"

class OMWaveSound;

inline constexpr int32_t kInitialDefaultVolume = 50;

// The volume music starts at when its own volume is below 1.
void setDefaultVolume(int32_t volume);
int32_t defaultVolume();

// Replaces the music by WAVE resource id at `volume` (the default volume
// when below 1), faded in from 0 over fadeSeconds when above 0. The
// resource flag is kept and has no effect. A running fade ends first.
void startBackgroundMusic(int32_t id, int32_t volume, int32_t fadeSeconds, bool resourceFlag);
// Forgets the music's id, volume and fade time. With fadeSeconds above 0
// and music that the sound layer has not paused: fades it out to 0 over
// that time, from its volume now or from the end volume of the fade that
// runs; the music then goes on at volume 0 until the next start. Otherwise
// the music and a running fade end at once.
void stopBackgroundMusic(int32_t fadeSeconds);
// The music's volume to 0, and back to its volume.
void pauseBackgroundMusic();
void resumeBackgroundMusic();
// Ends the music and a running fade (the program's shutdown).
void freeBackgroundMusic();

// The music's sound, or null; whether a fade runs.
OMWaveSound* backgroundMusic();
bool musicFadeRunning();

namespace builtin {
void defaultVolume(OMLinkArgument);
void startBackgroundMusic(OMLinkArgument);
void stopBackgroundMusic(OMLinkArgument);
void pauseBackgroundMusic(OMLinkArgument);
void resumeBackgroundMusic(OMLinkArgument);
} // namespace builtin
