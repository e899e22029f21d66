/*
 * Starts a sound and records a real start in the event log.
 */
#include "Assessment/soundlog.h"

#include <string>

#include "host/system/eventlog.h"
#include "omwave.h"

int32_t playLogged(OMWaveSound* sound, int32_t id)
{
    // Asked before play, because the sound may be gone afterwards.
    const bool held = sound->isPaused();
    const int32_t played = sound->play(1);
    if (played && !held)
        host::logEvent("sound", std::to_string(id));
    return played;
}
