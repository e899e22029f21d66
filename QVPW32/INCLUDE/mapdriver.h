#pragma once
// MAPDRIVER: the main map, the program's hub.
#include <cstdint>

// The scene the child is in or came from; 0 the map.
extern int16_t gCurrScene;
// 1 while the map is the screen.
extern int16_t gMapFlag;

void MapDriver();
