#pragma once
// COMBPLAY: the objects of a background screen record (COMB) and the rules
// by which the map, the scenes and the gateways play them. Each entry of the
// record becomes one object of the library's object table: an animated
// picture placed at its entry's corner, or a bare hot spot. Beside it the
// screen keeps its id, its play state and its sound table. Once a frame a
// playing object advances one sequence position, obeying the control
// entries its sequence holds (start another object, loop, sound loop, stop,
// restart); the step returns the sound the object asks for at its new
// position. The map, the scenes and the gateways differ in a few rules: one
// step function each.
#include "animlist.h"

#include "formats/comb.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Play states (animFlag).
enum : int16_t {
    kCombAtRest = 0,
    kCombPlayOnce = 1,    // plays up to its next stop mark
    kCombLooping = 2,     // waits in a loop made by a branch mark
    kCombPlaying = 3,     // plays from the start (its sequence starts with a picture)
    kCombLeaveLoop = 4,   // leaves its loop at the next branch mark
    kCombDance = 5,       // scenes: the host's temporary dance picture
    kCombHidden = -1,
};

// Control entries of the sequences (the step's Frame value).
enum : int16_t {
    kCombStartObject = -500,  // starts the object whose id is the entry's DeltaY
    kCombSoundLoop = -7,      // scenes: DeltaX while the object's sound plays, else DeltaY
    kCombBranch = -5,         // DeltaY leaving the loop, else DeltaX staying in it
    kCombStop = -4,
    kCombRestart = -2,
};

// The cel of an image that shows nothing.
constexpr int16_t kCombNoCel = -1;

struct CombObject {
    ACT* act = nullptr;       // its object in gObject; act->anim is null for a hot spot
    int16_t animID = 0;       // the entry's id
    int16_t animFlag = kCombAtRest;
    std::vector<formats::CombSound> sounds;
    int16_t lastSound = 0;    // the sound its sequence asked for last
    bool blankedOnce = false; // not shown for one frame only (the map's stop mark)
};

using CombObjects = std::vector<CombObject>;

enum class CombVariant { Map, Scene, GateWay };

// The map's rules and the scenes'. Each steps objects[index] one position
// when it plays (states 1 to 4; on scenes also 5) and has a picture, and
// returns the WAVE its sound table names for the new position (0: none).
// A hot spot in a playing state is put back to rest.
int16_t StepMapObject(CombObjects& objects, size_t index);
// playingSound: the sound now playing (0: none), for the sound loop.
// restartTaken: when given and true for the object, the screen has taken
// its restart mark over and the object stays where it is.
using CombRestartHook = bool (*)(CombObject& object);
int16_t StepSceneObject(CombObjects& objects, size_t index, int16_t playingSound,
                        CombRestartHook restartTaken = nullptr);

// The gateways' rules: a playing object whose image shows nothing is hidden
// for good (its state negated); a stop mark rests an object playing once
// and hides any other from the next frame on.
int16_t StepGateWayObject(CombObjects& objects, size_t index);

// Starts the last object with this id that has a picture: at rest it plays
// once; on scenes a looping one leaves its loop.
void activateAnim(CombObjects& objects, int16_t id, CombVariant variant);
// A click on the object: at rest it plays once; on scenes a looping one
// leaves its loop. True when the click started something.
bool ClickCombObject(CombObject& object, CombVariant variant);

// The hot spot an entry names: its rectangle, a negative bottom edge
// counting as its absolute value.
FRAME CombHotSpot(const formats::CombEntry& entry);

// Places the record's first maxEntries entries into gObject from slot
// first on: each picture loaded with cLoadImage (an entry whose picture
// cannot be had is left out) at its first picture's position, playing
// (state 3) when its sequence starts with a picture; each hot spot an
// object without picture on its rectangle.
void PlaceCombObjects(const formats::CombRecord& record, int maxEntries, int first, CombObjects& objects);
// Reads COMB record number (little-endian) through the resource cache;
// false when it cannot be had.
bool LoadCombRecord(int16_t number, formats::CombRecord& record);

// The sound the effect channel plays now (0: none).
int16_t CombPlayingSound();

// A screen's pictures by id, each loaded once with cLoadImage (null when it
// cannot be had or the image list is full).
A* CombImage(std::map<int16_t, A*>& images, int16_t id);
// Every object with a picture that is not hidden, drawn over the clean
// background into the working half at its next image.
void RedrawCombObjects(const CombObjects& objects);
