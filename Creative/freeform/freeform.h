#pragma once
// Free painting: activity 2. The child paints on a background with five
// tools, eleven colour slots (three of the child's own mixing), stamps and
// word pictures carried onto the picture, undoes the last step, starts a
// new picture, prints, and leaves; each finished picture is saved into the
// next of the player's fourteen painting slots. A guide greets the child,
// gives tips on features not used yet and fills idle time. The activity
// itself (screen, run loop, guide, backgrounds, saving, printing, leaving)
// is freeform.cpp; the painting (tools, strokes, colours, stamps, undo and
// the click dispatcher) is freeformtools.cpp. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Creative/studioactivity.h"
#include "omrect.h"

class BackgroundMusic;
class DelayedLink;
class OMIStream;
class OMMemCanvas;
class OMNFNTFont;
class OMWaveSound;
class RHotSpot;
class ScreenLayout;
class StudioAnimation;
class TalkingCharacter;

// What free painting keeps for the whole run of the program: its rotating
// cursors (each advanced before use) and the custom colour slot.
struct FreeformRun {
    int32_t tip = -1;
    int32_t idlePrompt = -1;
    int32_t hint = 0;
    int32_t customSlot = 10;
};
FreeformRun& freeformRun();
void resetFreeformRun();

// The activity table's row 2.
StudioActivity* createFreeform();

class FreeformActivity : public StudioActivity {
public:
    static constexpr int16_t kScreen = 17000;
    static constexpr int16_t kScreenAll = 17001;
    static constexpr int16_t kCaptionFont = 1014;
    static constexpr int16_t kGuideHead = 29210;
    static constexpr int16_t kGuideBody = 29211;
    static constexpr int16_t kGuideAway = 29224;
    static constexpr int32_t kGuideX = 524;
    static constexpr int32_t kGuideY = 317;
    static constexpr int32_t kIdleTicks = 7200;
    static constexpr int16_t kPrintDialog = 3200;
    static constexpr int32_t kToolCount = 5;
    static constexpr int32_t kColourSlots = 11;
    static constexpr int32_t kFirstCustomSlot = 8;
    static constexpr int32_t kSetCount = 5;
    static constexpr int32_t kPaintSlots = 14;
    static constexpr uint8_t kPlaceholder = 250;
    static constexpr uint8_t kBlankIndex = 179;
    // The click values besides list positions.
    static constexpr int32_t kPictureClick = -1;
    static constexpr int32_t kGuideAreaClick = 9900;
    // handler values.
    static constexpr int32_t kIdleExpired = 4;
    static constexpr int32_t kExitSoundEnded = 3;
    static constexpr int32_t kLeave = 5;

    FreeformActivity();
    ~FreeformActivity() override;
    void handler(int32_t state) override;
    // The picture, when it changed since it was last saved.
    void saveWork() override { savePicture(); }

    // The click dispatcher: a list position, a plain hot spot's id, -1 the
    // picture area, 0 the full-screen hot spot of a held stamp.
    void click(intptr_t value);
    void pointerEnters(intptr_t value);
    void pointerLeaves(intptr_t value);
    void pickStampSet(intptr_t set);

    // The state, for tests.
    int32_t getTool() const { return tool_; }
    int32_t getColourSlot() const { return slot_; }
    int32_t getCustomSlot() const { return freeformRun().customSlot; }
    uint8_t getColour(int32_t slot) const { return colours_[slot]; }
    uint8_t getCurrentColour() const { return colours_[slot_]; }
    int32_t getGuideState() const { return guideState_; }
    void setGuideState(int32_t state) { guideState_ = state; }
    bool isGuideSpeaking() const { return speaking_; }
    bool isModified() const { return modified_; }
    bool isStroke() const { return stroke_; }
    bool isSnapshotValid() const { return snapshotValid_; }
    int32_t getHeldSet() const { return held_; }
    int32_t getCurrentBackground() const { return currentBackground_; }
    int32_t getRequestedBackground() const { return requestedBackground_; }
    const OMRect& getPictureArea() const { return pictureArea_; }
    const OMRect& getStampArea() const { return stampArea_; }
    const OMRect& getWordArea() const { return wordArea_; }
    const OMRect& getGuideArea() const { return guideArea_; }
    ScreenLayout* getLayout() const { return screen_.get(); }
    StudioAnimation* getBrush(int32_t tool) const { return brushes_[tool]; }
    StudioAnimation* getStampSet(int32_t set) const { return sets_[set]; }
    int32_t getSetPosition(int32_t set) const { return positions_[set]; }
    int32_t getUpperSet() const { return upper_; }
    int32_t getLowerSet() const { return lower_; }
    OMMemCanvas* getBackgroundCanvas() const { return background_; }
    OMMemCanvas* getSnapshot() const { return snapshot_; }
    const std::vector<uint8_t>& getCaptionText() const { return captionText_; }
    // The caption line k (empty past the last carriage return).
    std::string captionLine(int32_t k) const;
    // The saving, printing and leaving of the buttons.
    void savePicture();
    void printPicture();
    void leave();
    // The run loop's pass (installed as the idle link).
    void runLoop();
    void trackMouse();

private:
    // freeform.cpp
    void buildScreen();
    void drawBackground(int32_t value);
    void runStep();
    bool offerTip();
    void say(const int16_t* list);
    void restartIdleTimer();
    void idleExpired();
    void stopGuide();
    void cue(intptr_t n);
    void removeHighlight();
    void showPosition(int32_t position, int32_t frame);
    void buttonAction(int32_t position, int16_t id);
    void askToPrint(int16_t id);
    void printBand();
    void exitSoundEnded(intptr_t id);
    void key();
    void markForRedraw(const OMRect& rect);
    void setTipUsed(int32_t byte);

    // freeformtools.cpp
    void selectTool(int32_t t);
    void startStroke();
    void paintStep(int32_t x, int32_t y);
    void dab(int32_t x, int32_t y);
    void join(int32_t x2, int32_t y2);
    void endStroke();
    void capture();
    void restore();
    void chooseSlot(int32_t s, int16_t id);
    void customColour();
    void takePanelColour();
    void colourPass();
    void rebuildSets();
    void layOutStamps(int32_t n);
    void layOutWords(int32_t n);
    void drawCaption(int32_t k, const OMRect& r);
    void arrow(int16_t id);
    void turnPage();
    void dropStamp();
    void sendStampHome();
    void loadToolSounds();
    void stopToolSound();
    void playToolSound();
    StudioAnimation* entryAt(int32_t position);

    std::unique_ptr<ScreenLayout> screen_;
    int32_t group_ = 0;
    int32_t soundOwner_ = 0;
    DelayedLink* idleTimer_ = nullptr;
    int32_t guideState_ = 0;
    uint32_t now_ = 0;
    uint32_t nextStep_ = 0;

    OMMemCanvas* background_ = nullptr;
    OMMemCanvas* snapshot_ = nullptr;
    bool snapshotValid_ = false;
    bool modified_ = false;
    OMRect pictureArea_{0, 0, -1, -1};
    OMRect stampArea_{0, 0, -1, -1};
    OMRect wordArea_{0, 0, -1, -1};
    OMRect guideArea_{0, 0, -1, -1};
    OMRect brushSize_{0, 0, -1, -1};
    int32_t requestedBackground_ = -1;
    int32_t currentBackground_ = -1;
    // The panel asked for: 0 none, 1 backgrounds and pictures, 2 colours.
    int32_t panelMode_ = 0;

    RHotSpot* pictureSpot_ = nullptr;
    RHotSpot* redrawSpot_ = nullptr;
    RHotSpot* stampSpot_ = nullptr;
    std::vector<RHotSpot*> plainSpots_;

    std::unique_ptr<TalkingCharacter> guide_;
    bool speaking_ = false;
    // -1 none, -100 swatches, -101 tool buttons, -102 arrows, else a list
    // position.
    int32_t highlight_ = -1;
    const int16_t* saying_ = nullptr;

    OMNFNTFont* font_ = nullptr;
    std::vector<uint8_t> captionText_;
    std::unique_ptr<BackgroundMusic> music_;
    int32_t greetingCounter_ = -1;
    int32_t printCounter_ = 0;
    OMMemCanvas* printCanvas_ = nullptr;
    bool leaving_ = false;
    bool left_ = false;

    // The painting.
    int32_t tool_ = 2;
    int32_t firstTool_ = -1;
    StudioAnimation* brushes_[kToolCount] = {};
    OMWaveSound* toolSounds_[kToolCount] = {};
    OMIStream* toolStreams_[kToolCount] = {};
    bool stroke_ = false;
    bool remembered_ = false;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    uint8_t colours_[kColourSlots] = {191, 210, 225, 180, 234, 58, 81, 150, 21, 101, 179};
    int32_t slot_ = 0;
    int32_t firstSwatch_ = -1;
    StudioAnimation* sets_[kSetCount] = {};
    int32_t positions_[kSetCount] = {1, 1, 1, 1, 1};
    int32_t upper_ = -1;
    int32_t lower_ = -1;
    int32_t held_ = -1;
    int32_t halfWidth_ = 0;
    int32_t halfHeight_ = 0;
};
