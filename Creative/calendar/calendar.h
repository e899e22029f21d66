#pragma once
// The calendar: activity 1. A month page with its picture above and its
// grid of days below, bins of stickers and day marks, arrows that change
// the month, a button that opens the picture-options panel for the page's
// picture, print buttons, and two ways back to the hub. A host greets the
// child, counts down to the birthday, explains the buttons not used yet
// and fills idle time; an unseen narrator names the month and the days.
// The month page itself (grid, stickers, marks, page pictures and
// printing) lives in calendarpage.cpp. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Creative/calendar/monthpage.h"
#include "Creative/studioactivity.h"
#include "omrect.h"

class BackgroundMusic;
class DelayedLink;
class OMCanvas;
class PictureThumbnail;
class StudioAnimation;
class OMIStream;
class OMMemCanvas;
class OMNFNTFont;
class RHotSpot;
class RText;
class ScreenLayout;
class TalkingCharacter;

// What the calendar keeps for the whole run: its rotating counters (each
// -1 before its first use) survive leaving and entering again.
struct CalendarRun {
    int32_t idlePrompt = -1;
    int32_t tip = -1;
    int32_t family = -1;
    int32_t familyA = -1;
    int32_t familyB = -1;
    int32_t familyC = -1;
    int32_t reaction = 0;
};
CalendarRun& calendarRun();
void resetCalendarRun();

// The activity table's row 1.
StudioActivity* createCalendar();

class CalendarActivity : public StudioActivity {
public:
    static constexpr int16_t kScreen = 16000;
    static constexpr int16_t kScreenAll = 16001;
    static constexpr int16_t kStickerCaptions = 16002;
    static constexpr int16_t kMonthNames = 16108;
    static constexpr int16_t kHostHead = 29210;
    static constexpr int16_t kHostBody = 29211;
    static constexpr int16_t kHostAway = 29224;
    static constexpr int32_t kHostX = 521;
    static constexpr int32_t kHostY = 270;
    static constexpr int32_t kPageWidth = 485;
    static constexpr int32_t kPageHeight = 345;
    static constexpr int32_t kIdleTicks = 7200;
    static constexpr int16_t kPrintDialog = 3200;
    // Click ids besides list positions.
    static constexpr int32_t kGridClick = 9997;
    static constexpr int32_t kTitleClick = 104;
    static constexpr int32_t kHostClick = 105;
    // handler values.
    static constexpr int32_t kScreenLoaded = 2;
    static constexpr int32_t kBackSoundEnded = 3;
    static constexpr int32_t kIdleExpired = 4;
    static constexpr int32_t kLeave = 5;

    CalendarActivity();
    ~CalendarActivity() override;
    void handler(int32_t state) override;
    // The item in hand let go, then the picture and the page when they
    // changed since they were last saved.
    void saveWork() override;

    // The click dispatcher: a list position, or one of the ids above.
    void click(intptr_t c);
    int32_t getState() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    int32_t getHandlerState() const { return handlerState_; }
    bool isHostSpeaking() const { return hostSpeaking_; }
    bool isIdleTimerRunning() const { return idleTimer_ != nullptr; }
    int32_t getShownMonth() const { return shownMonth_; }
    int32_t getShownYear() const { return shownYear_; }
    int32_t getCurrentSpot() const { return currentSpot_; }
    const int16_t* getGreeting() const { return greeting_; }
    ScreenLayout* getLayout() const { return screen_.get(); }
    TalkingCharacter* getHost() const { return host_.get(); }
    // The month page shown (its slot 0 until written) and its grid.
    const calendarpage::MonthPage& getMonthPage() const { return monthPage_; }
    const char* getTitleText() const { return monthName_; }
    int32_t getSelectedDay() const { return selectedDay_; }
    int32_t getClickedDay() const { return clickedDay_; }
    int32_t getClickedColumn() const { return clickedColumn_; }
    int32_t getFirstWeekday() const { return firstWeekday_; }
    int32_t getStickerBinFirst() const { return stickerBinFirst_; }
    int32_t getMarkBinFirst() const { return markBinFirst_; }
    int32_t getStickerSet() const { return stickerSet_; }
    int32_t gridLeft() const { return gridRect_.left(); }
    int32_t gridTop() const { return gridRect_.top(); }
    // Stickers on the page in list order, and what is in hand.
    struct Sticker {
        StudioAnimation* animation = nullptr;  // a copy, owned
        int32_t id = 0;
        int32_t x = 0;  // top-left
        int32_t y = 0;
        bool placed = false;
        // A mark: one of those the page counts (the page's own birthday
        // mark is not).
        bool counted = true;
    };
    int32_t getStickerCount() const { return stickerCount_; }
    int32_t getMarkCount() const { return monthPage_.markCount; }
    const std::vector<std::unique_ptr<Sticker>>& getStickers() const { return stickers_; }
    const Sticker* getStickerInHand() const { return stickerInHand_; }
    int32_t getMarkInHand() const { return markInHand_ ? markInHand_->id : 0; }
    bool isDragging() const { return dragging_; }
    bool isPageChanged() const { return pageChanged_; }
    bool isPictureChanged() const { return pictureChanged_; }
    int32_t getBackgroundColour() const { return backgroundColour_; }
    OMMemCanvas* getPageCanvas() const { return page_; }

private:
    void buildScreen();
    void runLoop();
    void runStep();
    void buildGreeting(int32_t counter);
    void sayHost(const int16_t* list);
    void sayNarrator(const int16_t* list);
    bool sayTip();
    void restartIdleTimer();
    void idleExpired();
    void cue(intptr_t n);
    void clearHighlights();
    void highlight(int32_t position);
    void buttonAction(int32_t position);
    void backSoundEnded(intptr_t id);
    void stopTalkers();
    void leave();
    void key();
    void typedKey();
    void loaded();
    void setHint(int32_t n);

    // The month page (calendarpage.cpp).
    void showMonth();
    void nextMonth();
    void previousMonth();
    void stickerBinPage(int32_t step);
    void markBinPage(int32_t step);
    void gridClick();
    void markTaken(int32_t id);
    void stickerClick(int32_t c);
    void setPicture(int32_t choice);
    void savePictureIfChanged();
    void preparePrint();
    void printPage();
    void printBand();
    void capturePage(OMCanvas* canvas, const OMRect& rect);
    // Writes the page into the record when it changed.
    void writePage();
    void savePage();
    void clearPage();
    void removeStickers();

    // Drawing the page (calendarpage.cpp).
    OMCanvas* backgroundCanvas() const;
    void applyBackground();
    void showStickerBin();
    void removeStickerBin();
    void showMarkBin();
    void removeMarkBin();
    void drawGrid(bool withoutSavedMarks, OMCanvas* canvas);
    void drawMark(int32_t id, int32_t x, int32_t y, OMCanvas* canvas);
    void eraseCell(int32_t x, int32_t y);
    void refresh(const OMRect& rect);
    // Stickers and marks in hand (calendarhand.cpp).
    void takeSticker(int32_t binId);
    Sticker* createSticker(int32_t id, int32_t centreX, int32_t centreY, bool inHand);
    void pressSticker(intptr_t sticker);
    void stickerSound(intptr_t sticker);
    void createMarkInHand(int32_t id, const OMPoint& point);
    void handLinks(StudioAnimation* animation, int32_t id);
    void handDrag(intptr_t id);
    void handRelease(intptr_t id);
    void handFlyOn(intptr_t id);
    void handFlyOff(intptr_t id);
    void drop();
    void dropSticker(const OMPoint& point);
    void dropMark(const OMPoint& point);
    bool takeMarkFromCell(const OMPoint& point);
    void releaseHand();
    // A counted mark that leaves the page is counted off; the count stays
    // 0 or more.
    void countMarkOff(const Sticker& mark);
    // The day (of the month shown) is the player's birthday.
    bool isBirthday(int32_t day) const;
    void discard(StudioAnimation* animation);
    void react(int32_t reaction);
    OMPoint pointer() const;

    int32_t group_ = 0;
    int32_t soundOwner_ = 0;
    std::unique_ptr<ScreenLayout> screen_;
    RHotSpot* gridSpot_ = nullptr;
    RHotSpot* pictureSpot_ = nullptr;
    RHotSpot* titleSpot_ = nullptr;
    RHotSpot* hostSpot_ = nullptr;
    RHotSpot* refreshSpot_ = nullptr;
    OMRect gridRect_;
    OMRect pictureRect_;
    OMRect hostRect_;
    OMRect titleRect_;
    RText* title_ = nullptr;
    char monthName_[40] = {};
    OMNFNTFont* fonts_[3] = {};   // caption, grid, title
    OMMemCanvas* page_ = nullptr;
    std::vector<uint8_t> stickerCaptions_;
    DelayedLink* idleTimer_ = nullptr;
    std::unique_ptr<TalkingCharacter> host_;
    std::unique_ptr<TalkingCharacter> narrator_;
    std::unique_ptr<BackgroundMusic> tune_;
    bool hostSpeaking_ = false;
    bool narratorSpeaking_ = false;
    bool leaving_ = false;
    int32_t highlighted_[2] = {-1, -1};
    int32_t greetingCounter_ = -1;
    int32_t handlerState_ = 0;
    int32_t state_ = 0;
    uint32_t now_ = 0;
    uint32_t nextStep_ = 0;
    uintptr_t heldKey_ = 0;
    int32_t spotCount_ = 0;
    std::vector<int32_t> spots_;
    int32_t currentSpot_ = 0;
    int32_t todayPosition_ = -1;
    int32_t eraserPosition_ = -1;
    int32_t nextMonthPosition_ = -1;
    int32_t rememberedChoice_ = -1;
    int16_t greeting_[5] = {};
    int16_t narration_[6] = {};
    // Today and the month shown (month 1-12).
    int32_t todayMonth_ = 1;
    int32_t todayDay_ = 1;
    int32_t todayYear_ = 2000;
    int32_t shownMonth_ = 1;
    int32_t shownYear_ = 2000;
    int32_t selectedDay_ = 1;
    // The day clicked in the grid and its column; 0 when none.
    int32_t clickedDay_ = 0;
    int32_t clickedColumn_ = 0;
    bool pageChanged_ = false;
    calendarpage::MonthPage monthPage_;
    int32_t firstWeekday_ = 0;  // of the shown month's 1st
    int32_t stickerSet_ = 0;
    int32_t stickerBinFirst_ = 16450;
    int32_t markBinFirst_ = calendarpage::kFirstMark;
    int32_t backgroundColour_ = 0;
    // The cell eraser's colour now (its picture follows the background).
    int32_t eraserColour_ = 2;
    bool firstDraw_ = false;
    bool pictureChanged_ = false;
    bool dragging_ = false;
    int32_t stickerCount_ = 0;
    std::vector<std::unique_ptr<Sticker>> stickers_;
    Sticker* stickerInHand_ = nullptr;
    std::unique_ptr<Sticker> markInHand_;
    OMPoint stickerPickup_;
    OMPoint markPickup_;
    int32_t stickerBin_[4] = {};
    int32_t markBin_[4] = {};
    PictureThumbnail* markThumbnails_[4] = {};
    // Animations let go from inside their own links, deleted at the next
    // idle pass.
    std::vector<StudioAnimation*> discarded_;
    int32_t printCounter_ = 0;
};
