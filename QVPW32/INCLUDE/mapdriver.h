#pragma once
// MAPDRIVER: the main map, the program's hub. Two hosts greet the child and
// give hints, the radio starts the jamboree, the board shows the tickets
// earned, the door asks whether to quit, the finale opens once every ticket
// is earned, and the five scenes are entered by a click or an arrow key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The scene the child is in or came from (0 to 4).
extern int16_t gCurrScene;
// 1 while the map is the screen (-1 set by a game after a key).
extern int16_t gMapFlag;

constexpr int kMapScenes = 5;
// Per scene: its number in the speech tables, its game, the ticket
// pictures' id shift.
extern const int16_t sndSceneNum[kMapScenes];
extern const int16_t activity[kMapScenes];
extern const int16_t aoIdShift[kMapScenes];

void MapDriver();
// The per-player reset (from SetupLevel).
void InitMapDriver();

// A TEXT resource read within its size (it has no terminating zero); empty
// when it cannot be had.
std::string TextResource(int16_t number);
// The board's title from a text with at most one "%s": the name put in its
// place; any other "%" stays as it is. At most size - 1 characters.
std::string FormatMapTitle(const char* text, const char* name, size_t size);
// Bramblewick's ticket greetings name the scene the child comes from.
void CombineSouds();
// The greeting the map's hosts say on entering it (Bramblewick's talk list,
// then Jov's answer): fresh (gCameToMenuFrom 0), with a ticket just earned
// (gJustGotTicket), or back from gCurrScene without one.
struct MapGreeting {
    std::vector<int16_t> bramblewick;
    std::vector<int16_t> jov;
};
MapGreeting ChooseMapGreeting();
// The map's state (animSeq), for tests.
int16_t MapState();
