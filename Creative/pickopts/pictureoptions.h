#pragma once
// The picture-options panel: one chooser the activities share. An activity
// sets the mode, a negative result (and the chosen colour in the mixing
// mode) and asks for the panel; the panel idle task lays it over the stage
// while the activity allows it. It shows up to fourteen items as icons with
// captions, seven to a page, then pages of the player's saved pictures; in
// the mixing mode nine paint pots mix the chosen colour. It speaks its
// instructions and the chosen item's clip, then withdraws the request; the
// idle task deletes it and the activity reads the result.
//
// Results: -1 for the done button; otherwise the chosen item's index plus
// the page start (modes 0, 1 and 3 store the index 0-13 itself), or a saved
// picture's number plus 14 in modes 0 and 1 (calendar pages 1-14, paintings
// 15-28). In modes 2, 4 and 5 every choice stores the index plus the page
// start, so the painting, composer and rhythm activities subtract the page
// start they read from pictureOptionsPageStart[mode] once the panel is gone.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/stagepanel.h"
#include "omtrinket.h"

class OMIStream;
class OMNFNTFont;
class PictureThumbnail;
class RHotSpot;
class RText;
class ScreenLayout;
class StudioAnimation;

inline constexpr int32_t kPictureOptionsModes = 6;
inline constexpr int32_t kPictureOptionsItems = 14;

// The module state, kept for the whole run.
extern int32_t pictureOptionsMode;
extern bool pictureOptionsRequested;
extern bool pictureOptionsUp;
extern int32_t pictureOptionsResult;
extern uint8_t pictureOptionsColour;
// Where the panel opens next in each mode; -1 before its first opening.
extern int32_t pictureOptionsPageStart[kPictureOptionsModes];

class PictureOptionsPanel : public OMTrinket {
public:
    static constexpr int32_t kObjectLevel = 650;
    static constexpr int32_t kIconLevel = 652;
    static constexpr int32_t kBlockerLevel = 649;
    static constexpr int32_t kMostThumbnails = 28;
    static constexpr int32_t kMixSteps = 20;
    static constexpr uint8_t kSwatchIndex = 250;

    PictureOptionsPanel();
    ~PictureOptionsPanel() override;

    OMScriptableObject* clone() override { return nullptr; }
    void onKey() override;
    // Stops the panel's clip.
    void onMouseDown() override;
    void draw() override {}

    // The choice of item k (-1: the done button).
    void choose(intptr_t k);
    // A click on the list object at the position.
    void buttonClick(intptr_t position);
    // The object at the position finished its animation.
    void buttonEnd(intptr_t position);

    bool isActive() const { return active_; }
    bool isChoosing() const { return choosing_; }
    int32_t getPageStart() const { return pageStart_; }
    int32_t getTotal() const { return total_; }
    int32_t getFirstItem() const { return firstItem_; }
    int32_t getItemCount() const { return itemCount_; }
    int32_t getSlotCount() const { return slotCount_; }
    int32_t getMixStep() const { return mixStep_; }
    int16_t getClip() const { return clip_; }
    ScreenLayout* getLayout() const { return layout_.get(); }
    // The icon of slot k (null outside the page's slots).
    StudioAnimation* getIcon(int32_t k) const;
    const std::vector<PictureThumbnail*>& getThumbnails() const { return thumbnails_; }
    // The caption texts of slot k (two per icon).
    const std::vector<RText*>& getCaptions(int32_t k) const;

private:
    void build();
    void walkList();
    void makeIcons();
    void makeThumbnails();
    void addThumbnails(int32_t count, int32_t last, int32_t base);
    void choosePageStart();
    void showPage();
    void makeCaptions(int32_t k);
    void deleteCaptions(int32_t k);
    void pointerEnters(intptr_t k);
    void pointerLeaves(intptr_t k);
    StudioAnimation* slotObject(int32_t k);
    void mixWith(int32_t position);
    void remakeSwatch();
    void nextPage();
    void previousPage();
    void say(int16_t clip);
    void stopClip();
    void clipEnded(intptr_t id);
    void sayInstruction();
    void close();

    bool active_ = false;
    bool choosing_ = false;
    ResourceFileSet files_;
    std::unique_ptr<ScreenLayout> layout_;
    RHotSpot* blocker_ = nullptr;
    RHotSpot* speechSpot_ = nullptr;
    StageKeyHold keys_;

    OMIStream* fontResource_ = nullptr;
    OMNFNTFont* font_ = nullptr;
    std::vector<uint8_t> captionText_;
    int32_t firstItem_ = 0;
    int32_t itemCount_ = kPictureOptionsItems;
    int32_t total_ = kPictureOptionsItems;
    int32_t pageStart_ = 0;
    int32_t slotCount_ = 0;
    int32_t firstSlot_ = -1;
    int32_t firstModeItem_ = -1;
    int32_t framePosition_ = -1;
    int32_t nextArrow_ = -1;
    int32_t previousArrow_ = -1;
    int32_t swatchPosition_ = -1;
    std::vector<StudioAnimation*> icons_;
    std::vector<std::vector<RText*>> captions_;
    std::vector<PictureThumbnail*> thumbnails_;
    const int16_t* instructions_ = nullptr;
    int32_t instruction_ = 0;
    int16_t clip_ = 0;
    bool stopping_ = false;
    std::vector<int16_t> played_;
    int32_t lastPot_ = -1;
    uint16_t base_[3] = {};
    int32_t mixStep_ = 0;
};

// The panel while it exists; null otherwise.
extern PictureOptionsPanel* pictureOptionsPanel;

// Creates the panel when none exists.
void showPictureOptionsPanel();
// Deletes the panel when it exists; the mode goes back to 0.
void hidePictureOptionsPanel();
// Withdraws the request (the idle task then deletes the panel).
void closePictureOptionsPanel();
// The run's state as the program starts (tests run several).
void resetPictureOptions();
