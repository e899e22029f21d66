#pragma once
// TalkingCharacter: says speech lists (clips with pauses, gestures and cues)
// as a guide whose mouth follows each clip's lip-sync track, or as an unseen
// voice. The owner hands over a list and calls update on every idle pass;
// speech advances in steps of 125 ms of the multimedia clock. Main thread
// only.
#include <cstdint>

#include "omlink.h"

class DelayedLink;
class LipSyncTrack;
class OMAnimation;

// The child's name clip, said for the item kNameItem; 0 says nothing. The
// clubhouse sets it.
extern int16_t nameClipId;

// Shows the away animation of the group, untouchable, moved by the offsets
// (where the guide stands while it is away).
void showAwayAnimation(int16_t id, int32_t group, int32_t dx, int32_t dy);

class TalkingCharacter {
public:
    // Speech list items (a list ends with 0).
    static constexpr int16_t kNameItem = -9999;
    static constexpr int16_t kCueItem = -9900;      // the next item goes to the cue link
    static constexpr int16_t kLongestPause = -99;   // -1 to -99: pause steps
    static constexpr int16_t kStepEnd = -100;
    static constexpr int16_t kFirstGesture = -29001;  // -29001 to -29998
    static constexpr int16_t kLastGesture = -29998;
    static constexpr uint32_t kStepMs = 125;
    static constexpr uint32_t kMostBehindMs = 62;
    // Sixtieths of a second from the end of a list to the departure.
    static constexpr int32_t kDepartureTicks = 300;
    static constexpr int32_t kBlinkSteps = 20;
    static constexpr int16_t kAwayId = 29224;
    static constexpr int16_t kArrivalId = 29221;  // 29221 or 29222 at random

    // A talking head and a body (0: none) of the animation group, loaded
    // body first, moved by the offsets (x offset 11111: where they stand),
    // shown on picture 2. The cue link is cloned (null: none).
    TalkingCharacter(int16_t headId, int16_t bodyId, int32_t dx, int32_t dy, int32_t group, const OMLink* cue);
    // Over a head that already exists (not owned); no body.
    TalkingCharacter(OMAnimation* head, const OMLink* cue);
    // A voice only.
    explicit TalkingCharacter(const OMLink* cue);
    ~TalkingCharacter();
    TalkingCharacter(const TalkingCharacter&) = delete;
    TalkingCharacter& operator=(const TalkingCharacter&) = delete;

    // Takes the list (not copied: it must live until said). A list being
    // said is dropped; a clip that plays plays on.
    void say(const int16_t* list);
    // Advances the speech; 1 when no list is being said.
    int32_t update();
    // Ends the clip and drops the list.
    void stop();
    int32_t isShown();
    void setDepth(int32_t z);
    void hide();
    void show();
    void setCue(const OMLink* link);

    // The away and arrival animations (the owner may change them after
    // construction).
    int16_t awayId = kAwayId;
    int16_t arrivalId = kArrivalId;

    OMAnimation* getHead() const { return head_; }
    OMAnimation* getBody() const { return body_; }

private:
    void init(const OMLink* cue);
    void stepList();
    // Takes the items of one step; false when a gesture must wait.
    bool takeItems();
    void sayClip(int16_t id);
    bool startGesture(int16_t item);
    void blinkStep();
    void arrive();
    void arrived(OMLinkArgument id);
    void depart();
    void clipEnded(OMLinkArgument id);
    void gestureEnded(OMLinkArgument id);
    void startDepartureTimer();

    int32_t soundIdle_ = 1;
    int32_t group_ = 0;
    LipSyncTrack* track_ = nullptr;
    DelayedLink* departure_ = nullptr;
    OMLink* cue_ = nullptr;
    uint32_t now_ = 0;
    uint32_t nextStep_ = 0;
    int32_t blink_ = 1;
    int32_t position_ = 0;
    int16_t pause_ = 0;
    int16_t item_ = 0;
    const int16_t* list_ = nullptr;
    OMAnimation* head_ = nullptr;
    OMAnimation* body_ = nullptr;
    int32_t dx_ = 0;
    int32_t dy_ = 0;
    int32_t depth_ = 0;
};
