#pragma once
// RIDE: the reward ride a gateway opens with a game's fourth ticket: a short
// animated picture (in scene 2 a show of 108 slides) with its own sound
// track, watched and then left back to the gateway. Each scene has four
// rides, shown in turn by one counter for all scenes.
#include <cstdint>

void RideDriver();

// The ride picture that comes next in the scene (0 to 4), for tests.
int16_t NextRidePicture(int16_t scene);
