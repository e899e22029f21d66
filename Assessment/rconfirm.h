#pragma once
// RConfirm: the confirmation screen after the game. It marks, for every
// activity by its row, the level the game recommended, shows two buttons
// and a looping sparkle, and then starts the product program: the first
// button marks the results as waiting for it when the roster on disk names
// the child they are for (and says "The levels were not kept." when they
// read as kept as the screen appeared but it keeps nothing), the second
// marks the assessment as over in the results file first. Everything it
// shows is an animation of its own; the pictures, places and the click
// come from the descriptor's lists.
#include <cstdint>
#include <vector>

#include "omtrinket.h"

class OMAnimation;
class OMIStream;
class OMWaveSound;

namespace formats {
class Descriptor;
}

class RConfirm : public OMTrinket {
public:
    explicit RConfirm(OMTrinketWorld* world);
    ~RConfirm() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    // "setupUser" and "goToExit" (never raised), and "levelsKept": 1 when,
    // as the screen appeared, the levels it shows were in the results file
    // for the child the roster names; 0 when their recording could not be
    // saved, a choice of child was not written (or no recording was made in
    // this run).
    void declareInterface() override;
    void tick() override {}
    void draw() override {}

    // ---- what tests look at
    const std::vector<OMAnimation*>& levelMarks() const { return levelMarks_; }
    OMAnimation* button(int32_t n) const { return n == 1 ? firstButton_ : secondButton_; }
    OMAnimation* sparkle() const { return sparkle_; }
    int32_t choice() const { return choice_; }

    static OMScriptableObject* create();

private:
    OMAnimation* animationOf(const char* list, int32_t n, int32_t x, int32_t y);
    int32_t listNumber(const char* list, int32_t n) const;

    void firstClicked();
    void secondClicked();
    void press(OMAnimation* button, int32_t choice);
    void decide();
    void sparkleEnded();
    void getLevelsKept(OMScriptResult& out);

    formats::Descriptor* descriptor_ = nullptr;
    int32_t choice_ = 0;
    // The first press fixes the choice; the first button animation to end
    // decides, once.
    bool pressed_ = false;
    bool decided_ = false;
    // Whether the levels read as kept when the screen appeared.
    bool levelsKept_ = false;
    std::vector<OMAnimation*> levelMarks_;
    OMAnimation* firstButton_ = nullptr;
    OMAnimation* secondButton_ = nullptr;
    OMAnimation* sparkle_ = nullptr;
    OMWaveSound* clickSound_ = nullptr;
    OMIStream* clickStream_ = nullptr;
    int32_t clickId_ = -1;
};
