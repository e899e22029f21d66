#pragma once
// GATEWAYS: the gateway in front of each scene's skill game. Jov and Kez
// stand by the board of the game's four tickets: they greet the child who
// comes from the map, Jov pins a ticket just earned, and with the fourth
// Kez runs for the reward ride (or, with the twentieth of all, the
// finale). From here the child goes to the map, into the scene or onto the
// ride. Also the queries of the child's tickets the map and the games ask.
#include <cstdint>

// How the gateway is entered: 0 the map, 1 the scene's game (or the
// scene's own arrow), 2 back from the ride or the closing sequence.
extern int16_t gToGWfrom;
// Per scene: 1 once its gateway was left while its ride was open, in this
// run (not saved).
extern int16_t gRideCompleted[5];

void GateWayDriver();
// Leaves the gateway through an exit: -3 the finale, -2 the ride, -1 the
// scene, 0 the map.
void setupScene(int16_t exit);
// The player set-up's call: nothing here depends on the levels.
void InitGateWay();

// 1 when all twenty tickets are earned.
int16_t FinaleAvailable();
// 1 when the four tickets of the game are earned.
int16_t RideAvailable(int16_t game);
// The number of tickets earned in the current scene's game (0 to 4).
int16_t TicketsCompleted();
// Ticket n (taken modulo 4) of the current scene's game.
int16_t LevelCompleted(int16_t n);
// Whether Jov carries ticket n (taken modulo 4).
int16_t TicketInJovHand(int16_t n);
// True while Jov or Kez moves (conversation states 1, 2, 3, 7, 8 and 14 on):
// objects rest and input waits.
bool AnimInProgr();
// Kez has gone (or runs) for the ride: out once the gateway was left with
// the ride open in this run, or when the ride is open and no ticket was
// just earned.
bool KezIsOut();

// The conversation's state (animSeq), the hint counter and the exit
// chosen, for tests.
int16_t GateWayState();
int16_t GateWayHints();
