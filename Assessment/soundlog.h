#pragma once
// The event log's "sound ID" line for a sound of the program's WAVE
// resources: written once each time such a sound really starts.
#include <cstdint>

class OMWaveSound;

// Plays the sound without waiting (OMSound::play) and, when it starts and is
// not held paused, logs "sound ID". The sound may be gone when this returns
// (a sound's end may delete it): only the result is given back.
int32_t playLogged(OMWaveSound* sound, int32_t id);
