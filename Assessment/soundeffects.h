#pragma once
// Sound effects: any number of WAVE resources played once each, from the
// animation class's sound loader (the program's WAVE finder), kept in a
// list in start order. An effect leaves the list and is freed when it ends;
// stopping one frees it at once, without its end running.
#include <cstdint>

#include "omlink.h"

// Plays WAVE resource id once (nothing for -1 or a resource the loader does
// not give); with `wait` the call returns when the effect has ended.
void playSoundEffect(int32_t id, bool wait);
// Stops and frees the first effect in the list with that resource number.
void stopSoundEffect(int32_t id);
// Stops and frees every effect.
void stopAllSoundEffects();
// How many effects the list holds.
int32_t soundEffectCount();

namespace builtin {
void playSFX(OMLinkArgument);
void stopSFX(OMLinkArgument);
void stopAllSFX(OMLinkArgument);
} // namespace builtin
