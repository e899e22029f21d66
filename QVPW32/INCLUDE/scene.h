#pragma once
// SCENE: the five scenes, each a picture full of clickable objects entered
// through its gateway. Jov says the scene's poem, gives hints when the
// child is idle and dances to the scene's music; the scene starts its skill
// game or its free activity (setupActivity, the one table of both).
#include "qmxhooks.h"

#include <cstdint>

constexpr int kScenes = 5;
constexpr int kHintLists = 8;

// Per scene: its COMB record, the base of its music parts, its sign speech.
extern const int16_t gSceneList[kScenes];
extern const int16_t gMusicList[kScenes];
extern const int16_t signList[kScenes];
// Talk lists (speech ids, 0 the end): the poems by scene and the hint cycle
// (the first entry of the cycle is the scene's sign speech).
extern const int16_t jovPoemList[kScenes][5];
extern const int16_t jovSpeechList[kHintLists][5];
// Jov's walk out: the flip sound at each walk picture position.
struct FlipSound {
    int16_t position;
    int16_t sound;
};
extern const FlipSound jovFlipSnd[3];

// Per-scene state for the run (InitScene resets it).
extern int16_t gPoemRead[kScenes];
extern int16_t gMusicFlag[kScenes];   // 0 never played, 1 playing, 2 stopped
extern int16_t gMusicPart[kScenes];   // the last part played
extern int16_t gHelpFlag;             // position in the hint cycle
extern int16_t gJovHasTicket[4];
extern int16_t gPrevScene;

// A game or activity start: its start function, transition code and sound
// (0: none).
struct ActivityStart {
    QMXPROC start;
    int16_t transition;
    int16_t sound;
};
// id -1 the scene's skill game, 0 to 4 the free activity of that scene,
// any other the costume activity.
ActivityStart SceneActivity(int16_t id);
// Starts SceneActivity(id): gTransitionFlag, gTransitionSound, gMainNewProc.
void setupActivity(int16_t id);
// Jov holds ticket gTicketLevel when the scene is entered from its gateway
// with a key just earned; else no ticket and gJustGotTicket cleared.
void UpdateTickets();
// A skill game over with a key earned leaves with transition 30 and the
// sound given, the map told (gMapFlag -1): to the gateway when the finale
// has opened (the ticket handed to Jov first), else to the scene.
void LeaveWithKey(int16_t sound);

void SceneDriver();
// The scene's state (animSeq) and its own transition (0 none, -1 Jov
// walking out, else 1 + the arrow's index), for tests.
int16_t SceneState();
int16_t SceneTransition();
