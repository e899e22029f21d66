#pragma once
// MAPDRIVER: the main map, the program's hub, as the other screens and the
// overlays reach it.
#include <cstdint>

// 1 while the map is the screen.
extern int16_t gMapFlag;
// 0: the map is entered fresh; 1: returning from a scene.
extern int16_t gCameToMenuFrom;

void MapDriver();
