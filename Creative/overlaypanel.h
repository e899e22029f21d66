#pragma once
// The overlay panel: laid over the stage when the child asks to close the
// program while an activity allows it. It asks whether to quit (WAVE 29100)
// and waits for its yes object (29101) or no object (29102) of COMB 29100,
// or the yes key (TEXT 29100, default Y) or no key (TEXT 29101, default N;
// Escape too). Yes plays the goodbye (WAVE 29101) and quits when it ends
// (on the next idle pass when it cannot play), whatever is pressed
// meanwhile; no takes the panel away. Nothing under the panel can be
// clicked, and it holds the stage's key link while it is up.
#include <cstdint>
#include <memory>

#include "Creative/stagepanel.h"
#include "omtrinket.h"

class OMLink;
class RHotSpot;
class ScreenLayout;

inline constexpr int16_t kOverlayPanelId = 29100;   // COMB, TEXT (yes key), WAVE (question)
inline constexpr int16_t kOverlayYesId = 29101;     // the yes object, TEXT (no key), WAVE (goodbye)
inline constexpr int16_t kOverlayNoId = 29102;      // the no object
// A close this long after the one that asked for the panel says goodbye.
inline constexpr uint32_t kOverlayGoodbyeDelay = 1000;

// Set while the panel exists.
extern bool overlayPanelUp;
// Asked for by a close, withdrawn by no; the panel idle task follows it.
extern bool overlayRequested;
// When a further close says goodbye (the multimedia clock).
extern uint32_t overlayDeadline;

class OverlayPanel : public OMTrinket {
public:
    // Objects from level 900, the blocking hot spot at 899.
    static constexpr int32_t kObjectLevel = 900;

    OverlayPanel();
    ~OverlayPanel() override;

    OMScriptableObject* clone() override { return nullptr; }
    // The answer keys.
    void onKey() override;
    void onMouseDown() override {}
    void draw() override {}

    // The goodbye clip, then the quit; once.
    void yes();
    bool isActive() const { return active_; }
    int32_t getYesKey() const { return yesKey_; }
    int32_t getNoKey() const { return noKey_; }

private:
    void objectClick(intptr_t position);

    bool active_ = false;
    int32_t yesKey_ = 'Y';
    int32_t noKey_ = 'N';
    std::unique_ptr<ScreenLayout> layout_;
    RHotSpot* blocker_ = nullptr;
    StageKeyHold keys_;
};

// The panel while it is up; null otherwise.
extern OverlayPanel* overlayPanel;

// Creates the panel when none exists.
void showOverlayPanel();
// Deletes the panel when it exists.
void hideOverlayPanel();
// The yes action of the panel that is up.
void overlayGoodbye();
