#pragma once
// The studio animations: every sprite the activities show, made from an
// ASEQ resource by number and kept per owner group (in the trinket's kind
// word). An activity asks for a number in its own group and gets the same
// object each time; another group asking for the same number gets a copy
// that shares the decoded data. Groups wrap from 30000 to 1; start-up
// takes group 0. Main thread only.
#include <cstdint>

#include "omanimation.h"
#include "omlist.h"

class OMIStream;

class StudioAnimation : public OMAnimation {
public:
    // Takes the stream; in the stage (the default world) at the position
    // the ASEQ data gives.
    explicit StudioAnimation(OMIStream* stream);
    // Shares the other's decoded data and takes its state.
    StudioAnimation(const StudioAnimation& other);
    // Leaves the registry first, however it is deleted.
    ~StudioAnimation() override;
};

struct StudioAnimationEntry {
    int16_t id;                   // ASEQ resource number
    StudioAnimation* animation;   // owned
};

// The sound-on switch each new animation gets.
extern bool defaultSoundOn;
// The group of the activity on screen.
extern int32_t currentAnimationGroup;

// New trinkets start hidden; the animations' ASEQ finder and frame-sound
// loader read the open resource files (unpacking NC1 data, opening the
// sounds of the keep list in blocks). Sets the group counter back to -1.
void createAnimationRegistry();
// Frees the entries left (their animations are deleted by
// removeAllAnimations first).
void deleteAnimationRegistry();

// The next group: 0, 1, ..., 30000, 1, 2, ...
int32_t newAnimationGroup();
void setCurrentAnimationGroup(int32_t group);

// The group's animation of that number, made on first use: a new one from
// the resource (hidden, not draggable, not touchy), or a copy of another
// group's. Null when no stream can be had.
StudioAnimation* createAnimation(int16_t id, int32_t group);
// createAnimation, then the sounds of its current sequence are loaded.
bool createAnimationWithSounds(int16_t id, int32_t group);
// createAnimation, moved to (x, y), then its current sequence's sounds.
bool createAnimationAt(int16_t id, int32_t group, int32_t x, int32_t y);
// The group's animation of that number, or null; nothing is made.
StudioAnimation* getAnimation(int16_t id, int32_t group);
bool removeAnimation(int16_t id, int32_t group);
void removeAnimationGroup(int32_t group);
void removeAllAnimations();

// The entries in the order they were made.
OMList<StudioAnimationEntry>& animationEntries();
