#pragma once
// RCharacter: an on-screen character made as a multi-trinket of owned
// animations, told apart by child id: 1 the settle pose, 2 the played
// animation, 3 and up the fidgets, 1000 and up the speech animations (kept
// and reused). It rests in its pose, plays idle fidgets from groups at
// random intervals while nothing else plays, plays requested animations
// and speeches, and reports their natural end with "finished" and then the
// caller's completion callback (exactly once; never after stop).
#include <cstdint>
#include <memory>
#include <vector>

#include "Assessment/ommultitrinket.h"

class OMAnimation;
class OMIdleHook;

class RCharacter : public OMMultiTrinket {
public:
    static constexpr int32_t kSettlePose = 1;
    static constexpr int32_t kPlayedAnimation = 2;
    static constexpr int32_t kFirstFidget = 3;
    static constexpr int32_t kFirstSpeech = 1000;

    // x and y of 11111: the settle pose's stored position.
    RCharacter(int16_t animationId, int32_t x, int32_t y, int32_t z, OMTrinketWorld* world);
    ~RCharacter() override;

    void declareInterface() override;
    void setVisible(int32_t v) override;

    // The callback (cloned; null for none) is called once: after "finished"
    // at the natural end, or at once when the request is refused.
    void playAnimation(int16_t animationId, const OMLink* callback, int32_t repeatCount, int32_t stayVisible);
    void playSpeech(int16_t speechId, const OMLink* callback, int32_t stayVisible, int32_t unused);
    void pause();
    void resume();
    // Ends the played animation or speech without "finished" or callback.
    void stop();
    void addSpeechAnim(int16_t animationId);
    void addFidgetGroup(int32_t groupId, int32_t minimum, int32_t maximum, int32_t noRepeat);
    void addFidget(int32_t groupId, int16_t animationId, int32_t replacesPose);
    void removeFidgetGroup(int32_t groupId);

    bool isBusy() const { return playedAnimationId_ != -1 || speechId_ != -1; }
    int32_t getSpeechChild() const { return speechId_; }
    // The child id of the fidget playing now, or -1.
    int32_t getCurrentFidget() const;

    // The script factory: "ID Z" or "ID X Y Z".
    static OMScriptableObject* create();

private:
    struct FidgetGroup;
    struct Fidget {
        int32_t replacesPose;
        FidgetGroup* group;
        int32_t childId;
    };
    struct FidgetGroup {
        int32_t noRepeat;
        int32_t minimum;
        int32_t maximum;
        uint32_t due;
        int32_t groupId;
        std::vector<std::unique_ptr<Fidget>> all;
        std::vector<Fidget*> left;
    };
    struct SpeechEntry {
        int16_t speechId;
        int16_t animationId;
        int32_t sequence;
    };

    // An animation of that id at (x, y) with the default cursors, or null.
    OMAnimation* makeAnimation(int16_t animationId, int32_t x, int32_t y);
    OMAnimation* child(int32_t childId) const;
    // The wait before a group's next fidget, in ticks.
    static uint32_t interval(const FidgetGroup& group);
    void runFidgets();
    // The fidget's end link (its child id); ends it when it is the current.
    void fidgetFinished(OMLinkArgument childId);
    void endFidget();
    void playEnded();
    // The one animation pause and resume act on.
    OMAnimation* pauseTarget() const;
    void fireCallbackNow(const OMLink* callback);
    void removeGroupAt(size_t index);

    void scriptSetAnimateSettled(const char* text);
    void scriptGetAnimateSettled(OMScriptResult& out);
    void scriptSetEnabled(const char* text);
    void scriptGetEnabled(OMScriptResult& out);
    void scriptSetSettlePoseID(const char* text);
    void scriptGetSettlePoseID(OMScriptResult& out);
    void scriptAddFidget();
    void scriptAddFidgetGroup();
    void scriptAddSpeechAnim();
    void scriptPause() { pause(); }
    void scriptPlayAnim();
    void scriptPlaySpeech();
    void scriptRemoveFidgetGroup();
    void scriptResume() { resume(); }
    void scriptSetAOCursor();
    void scriptStop() { stop(); }

    int32_t animateSettled_ = 0;
    int32_t paused_ = 0;
    int32_t stayVisible_ = 1;
    Fidget* currentFidget_ = nullptr;
    int32_t playedAnimationId_ = -1;
    int32_t speechId_ = -1;
    int32_t nextFidgetId_ = kFirstFidget;
    std::unique_ptr<OMLink> completion_;
    std::vector<std::unique_ptr<FidgetGroup>> groups_;
    std::vector<SpeechEntry> speeches_;
    OMIdleHook* idleTask_ = nullptr;
    uint16_t settlePoseId_;
};
