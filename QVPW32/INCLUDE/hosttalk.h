#pragma once
// HOSTTALK: a host's talk list played one entry at a time, once a frame:
// speech ids said with their lip-sync track (or as a plain sound when they
// have none), negative entries pauses of that many frames, 0 the end. The
// map and the scenes read 100 and 101 as two speech ids the screen sets;
// with a pose function, entries 1 to 9 are the screen's poses of its host;
// the free activities give the codes 1-10 and 100-199 to their own hook.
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

// An activity's meaning of the codes: code acts on an entry 1-10 or
// 100-199 and answers a speech id to say, or 0; while waiting answers true
// (a host animation the code started still runs) the list holds.
struct ActivityTalkHook {
    int16_t (*code)(int16_t entry) = nullptr;
    bool (*waiting)() = nullptr;
};

// One frame of an activity's talk list, as StepHostTalk with the codes
// given to the hook.
void StepActivityTalk(HostTalk& talk, TalkMouth mouth, const ActivityTalkHook& hook);
