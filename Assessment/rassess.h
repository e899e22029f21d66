#pragma once
// RAssess: the assessment game. A script makes it once on the game's screen
// ("game=RAssess") and binds "goToConfirmation"; from then on it plays by
// itself: opening speeches, the plane and its scenery, one or two
// multiple-choice problems per skill, the finish, the results into
// GLOBALS.DAT, and "goToConfirmation". The game trinket draws the scrolling
// scenery and the corner pictures; an exit dialog can end it at any time.
// Resources come from the descriptor's lists through the program-wide
// picture and sound loaders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omtrinket.h"

class OMAnimation;
class OMIStream;
class OMWaveSound;
class RCharacter;
class RHotSpot;
class RQueue;

namespace formats {
class Descriptor;
struct DescriptorSkill;
struct ProblemRecord;
} // namespace formats

class RAssess : public OMTrinket {
public:
    static constexpr int32_t kInputBlockFlags = 0x3af;
    static constexpr int32_t kSceneryFrames = 16;

    explicit RAssess(OMTrinketWorld* world);
    ~RAssess() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    // Its three events alone.
    void declareInterface() override;
    void tick() override;
    void draw() override;

    // ---- the stage
    void planeArrive();
    void planeLoop();
    void planeDepart();
    void startScenery();
    void landScenery();

    // ---- the flow
    // A new queue speaking the list's values (up to its 0), the link (none:
    // null) at its end.
    void playNamedSpeech(const char* list, const OMLink* link);
    void speak(int32_t speech, const OMLink* link);
    void showNextAnswer();
    void repeatQuestion();
    void giveGameHelp();
    void writeAssessmentResults();

    // ---- what tests look at
    int32_t getSceneryFrame() const { return sceneryFrame_; }
    int32_t getScrollSpeed() const { return scrollSpeed_; }
    int32_t getScrollMode() const { return scrollMode_; }
    bool isDialogOpen() const { return dialogOpen_; }
    bool isHeld() const { return held_; }
    int32_t getSkillNumber() const { return skillNumber_; }
    int32_t getLevel() const { return level_; }
    int32_t getShownSlot() const { return shownSlot_; }
    int32_t getRightSlot() const { return rightSlot_; }
    OMAnimation* answerSlot(int32_t i) const { return answerSlots_[i]; }
    bool hornEnabled() const { return hornEnabled_; }
    OMWaveSound* getEngineSound() const { return engineSound_.sound; }
    void setLandedLink(const OMLink* link);

    static OMScriptableObject* create();

private:
    // A sound the game owns, with its stream.
    struct Sound {
        OMWaveSound* sound = nullptr;
        OMIStream* stream = nullptr;
    };

    // An animation of the list's value, at its stored place; null when
    // there is none.
    OMAnimation* makeAnimation(const char* list, int32_t n);
    OMAnimation* animationOf(int32_t id);
    int32_t listNumber(const char* list, int32_t n) const;
    // Frees the sound; its stopped link goes first, so it runs nothing.
    static void freeSound(Sound& slot);
    // Replaces the slot's sound by WAVE id, played with the repeat count
    // and stopped link (and volume, when not -1). A sound that cannot be
    // made runs the link at once.
    void playSound(Sound& slot, int32_t id, int32_t repeat, const OMLink* stopped, int32_t volume = -1);
    // Plays the animation from its start with the end link; a missing
    // animation runs the link at once.
    void playWithEnd(OMAnimation* animation, void (RAssess::*step)());
    void newQueue(const OMLink* link);
    // A wait after what the queue holds; the queue is started.
    void appendWait(int32_t milliseconds);
    void clearGates();
    void hideSlot(int32_t slot);

    // Stage steps.
    void exitPressed();
    void openExitDialog();
    void stay();
    void leave();
    void closeDialog();
    // Every step of the game stops where it stands from the exit press:
    // the action queue, the scenery, the game's animations, the help
    // character and the engine sound; "stay" lets them go on.
    void holdGame();
    void releaseGame();
    void engineStarted();

    // Flow steps.
    void introDone();
    void helpDone();
    void firstSkill();
    void problemStart();
    void placeAnswers();
    void helpClick();
    void problemClick();
    void hornClick();
    void answerSpotClick();
    void answerChosen();
    void answerJudged();
    void wrongPath();
    void hideFinish();
    void rightAnswerShown();
    void praiseDone();
    void nextProblem();
    void finish();
    void finishSoundDone();
    void landed();
    void closingDone();
    // Fires "goToConfirmation"; false when the game is gone.
    bool goToConfirmation();

    formats::Descriptor* descriptor_;

    // Stage objects.
    OMAnimation* exitButton_ = nullptr;
    OMAnimation* finishAnimation_ = nullptr;
    Sound hornSound_;
    OMAnimation* scenery_ = nullptr;
    OMAnimation* rightAnswer_ = nullptr;
    OMAnimation* corners_[4] = {};
    OMAnimation* planeArrival_ = nullptr;
    OMAnimation* planeLoop_ = nullptr;
    OMAnimation* planeDeparture_ = nullptr;
    RCharacter* helpCharacter_ = nullptr;
    OMAnimation* horn_ = nullptr;
    RHotSpot* answerSpot_ = nullptr;
    RHotSpot* problemSpot_ = nullptr;
    Sound engineSound_;
    Sound effectSound_;
    OMAnimation* dialog_[3] = {};
    bool dialogOpen_ = false;
    bool dialogOpening_ = false;
    int32_t savedDefaultFlags_ = 0;
    bool held_ = false;
    std::vector<OMAnimation*> heldAnimations_;
    // The ticks the scenery had left to its next frame when held.
    uint32_t heldFrameTicks_ = 0;

    int32_t sceneryFrame_ = 1;
    int32_t sceneryX_ = 40;
    int32_t sceneryY_ = 0;
    int32_t scrollSpeed_ = 0;
    int32_t scrollMode_ = 0;
    uint32_t nextFrameDue_ = 0;
    std::unique_ptr<OMLink> landedLink_;

    // Game state.
    int32_t skillNumber_ = 1;
    int32_t level_ = 2;
    formats::DescriptorSkill* currentSkill_ = nullptr;
    const formats::ProblemRecord* currentProblem_ = nullptr;
    OMAnimation* answerSlots_[4] = {};
    int32_t rightSlot_ = 0;
    int32_t shownSlot_ = 0;
    int32_t nextSlot_ = 0;
    bool cycleDone_ = false;
    bool firstProblem_ = false;
    int32_t helpToggle_ = 1;
    int32_t praiseIndex_ = 1;
    bool hornEnabled_ = false;
    bool helpEnabled_ = false;
    bool problemSpotEnabled_ = false;
    bool answerSpotEnabled_ = false;
    bool answerRight_ = false;
    RQueue* actionQueue_ = nullptr;
    OMAnimation* problemPicture_ = nullptr;
};
