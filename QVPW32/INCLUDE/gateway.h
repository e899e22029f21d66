#pragma once
// GATEWAY: the gateways in front of the scenes' skill games, and the
// queries of the child's tickets the map and the games ask.
#include <cstdint>

// How the gateway is entered: 0 the map, 1 the game, 2 back from the
// closing sequence.
extern int16_t gToGWfrom;

void GateWayDriver();

// 1 when all twenty tickets are earned.
int16_t FinaleAvailable();
// 1 when the four tickets of the game are earned.
int16_t RideAvailable(int16_t game);
// The number of tickets earned in the current scene's game (0 to 4).
int16_t TicketsCompleted();
// Ticket n (taken modulo 4) of the current scene's game.
int16_t LevelCompleted(int16_t n);
