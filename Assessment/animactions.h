#pragma once
// The animation actions: "AnimAction" makes an animation from an ASEQ
// resource, plays it and deletes it at its end; "PlayAnimAction" plays on an
// existing animation until its end; "CharacterAnimAction" and
// "CharacterSpeechAction" have a character play an animation or say a
// speech and finish on its completion callback.
#include <cstdint>

#include "Assessment/action.h"

class RAnimation;

class AnimAction : public Action {
public:
    // x and y of 11111: the place the resource gives.
    AnimAction(int16_t resource, int32_t x, int32_t y, int32_t z, int32_t spare, int32_t interruptible);
    ~AnimAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

    RAnimation* getAnimation() const { return animation_; }
    // Read and kept; it changes nothing.
    int32_t getSpare() const { return spare_; }

private:
    void ended();

    int16_t resource_;
    int32_t x_, y_, z_;
    int32_t spare_;
    RAnimation* animation_ = nullptr;
};

class PlayAnimAction : public Action {
public:
    PlayAnimAction(OMScriptableObject* animation, int32_t interruptible);
    ~PlayAnimAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

private:
    void ended();

    HeldObject animation_;
};

// Both character actions: an animation (with repeat count and stay-visible
// flag) or a speech.
class CharacterAction : public Action {
public:
    CharacterAction(OMScriptableObject* character, bool speech, int16_t number, int32_t repeatCount,
                    int32_t stayVisible, int32_t interruptible);
    ~CharacterAction() override;

    void halt() override;
    void pause() override;
    void resume() override;
    void start() override;

private:
    void completed();

    HeldObject character_;
    bool speech_;
    int16_t number_;
    int32_t repeatCount_;
    int32_t stayVisible_;
};
