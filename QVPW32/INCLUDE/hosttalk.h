#pragma once
// HOSTTALK: a host's talk list played one entry at a time, once a frame:
// speech ids said with their lip-sync track (or as a plain sound when they
// have none), 100 and 101 standing for two speech ids the screen sets,
// negative entries pauses of that many frames, 0 the end; with a pose
// function, entries 1 to 9 are the screen's poses of its host.
#include <cstdint>

// The talking host takes pose 1 to 9 of the screen's own.
using TalkPose = void (*)(int16_t pose);

struct HostTalk {
    const int16_t* list = nullptr; // null: no talk
    int pos = 0;
    int pause = 0;
    int host = 0;                  // the screen's number of the talking host
    bool speaking = false;
    bool lips = false;
    TalkPose pose = nullptr;
};

// The talking head's mouth: 0 closed to 8 wide open.
using TalkMouth = void (*)(int16_t position);

// One frame of the talk; the list ends (list null) after its last speech.
void StepHostTalk(HostTalk& talk, TalkMouth mouth, int16_t for100, int16_t for101);
