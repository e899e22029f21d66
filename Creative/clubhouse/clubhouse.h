#pragma once
// The clubhouse: activity 0, the screen the program starts on and returns
// to. A room of toys, a tune player, a book, a wall picture, four activity
// doors, a door per installed sibling product and an exit door, with a
// talking guide who follows the speech plan (clubhousespeech.cpp). Main
// thread only; everything runs from the idle pass and the input links.
#include <cstdint>
#include <memory>

#include "Creative/studioactivity.h"

class BackgroundMusic;
class DelayedLink;
class RHotSpot;
class ScreenLayout;
class StudioAnimation;
class TalkingCharacter;
struct StudioUserRecord;

// What the clubhouse keeps for the whole run of the program: it outlives
// each visit to the hub.
struct ClubHouseRun {
    static constexpr int32_t kNoSelection = -1;
    static constexpr int32_t kProductSelection = 4;
    static constexpr int32_t kFirstVisitSelection = 5;
    // -1 before the first hub of the run; 0-3 the activity chosen last; 4
    // after a product (or a start back from one); 5 on a first hub not
    // started from a product.
    int32_t selection = kNoSelection;
    int32_t lastSelection = kNoSelection;
    int32_t repeatCount = 0;
    // The activity door whose opening plays (negated once used); 0: none.
    int32_t pendingDoor = 0;
    // 12111-12114 while the product speech runs; 0 otherwise.
    int32_t chosenProductDoor = 0;
    bool speaking = false;
    // Door pointers: 0-3 the activity doors' pairs, 4-7 the products.
    bool doorPointers[8] = {};
    int32_t bookPage = 0;
    int32_t gagIndex = 0;
    bool gagPlaying = false;
    int32_t gagPosition = -1;
    int32_t state = 0;
    // The speech plan's rotating counters (each -1 before its first use).
    int32_t greeting = -1;
    int32_t idle = -1;
    int32_t welcome = -1;
    int32_t comments[3] = {-1, -1, -1};  // calendar, painting, music
    int32_t productComment = -1;
    int32_t gag = -1;
    int32_t doorHint = -1;
    int32_t suggestion = -1;
    int32_t namePrompt = -1;
    int32_t encouragement = -1;
    // Set by a state for a later one.
    int32_t birthdayIndex = 0;
};

// The run's clubhouse state.
ClubHouseRun& clubHouseRun();
// Back to a fresh run: the state above, the speech tables and the product
// announcements as the program starts (tests run the hub several times).
void resetClubHouseRun();

// The speech tables and the product announcements as the program starts
// (resetClubHouseRun calls both).
void resetClubHouseSpeech();
void resetProductAnnouncements();

// The activity table's row 0.
StudioActivity* createClubHouse();

class ClubHouseActivity : public StudioActivity {
public:
    // Object numbers of the screen record.
    static constexpr int16_t kScreenId = 12000;
    static constexpr int16_t kGuideBody = 12099;
    static constexpr int16_t kGuideArrival = 12100;
    static constexpr int16_t kGuideAway = 12101;
    static constexpr int16_t kGuideHead = 12102;
    static constexpr int16_t kExitDoor = 12105;
    static constexpr int16_t kCalendarDoor = 12106;
    static constexpr int16_t kRhythmDoor = 12109;
    static constexpr int16_t kTop = 12110;
    static constexpr int16_t kFirstProductDoor = 12111;
    static constexpr int16_t kLastProductDoor = 12114;
    static constexpr int16_t kRobot = 12119;
    static constexpr int16_t kTunePlayer = 12120;
    static constexpr int16_t kPlant = 12123;
    static constexpr int16_t kBook = 12124;
    static constexpr int16_t kBookPages = 12150;
    static constexpr int16_t kFirstGag = 12300;
    static constexpr int16_t kWallPicture = 15220;
    static constexpr int16_t kPicturePalette = 15000;
    static constexpr int32_t kWallX = 130;
    static constexpr int32_t kWallY = 122;
    static constexpr int32_t kMostHotSpots = 20;
    static constexpr int32_t kLongIdleTicks = 1800;
    static constexpr int32_t kShortIdleTicks = 600;
    static constexpr int32_t kPageTicks = 600;
    static constexpr int32_t kTuneCount = 8;
    static constexpr int16_t kFirstTune = 29000;
    // The state handler's values.
    static constexpr int32_t kLongIdleFired = 4;
    static constexpr int32_t kShortIdleFired = 5;

    ClubHouseActivity();
    ~ClubHouseActivity() override;
    void handler(int32_t state) override;
    // The visit's day in the player's record.
    void saveWork() override;

    // The hub's own state (the speech plan's state 0-29).
    int32_t getState() const;
    TalkingCharacter* getGuide() const { return guide_.get(); }
    int32_t getHotSpotCount() const { return hotSpotCount_; }

private:
    void lookUpName();
    void computeDoorPointers();
    // False when an end under way stopped it.
    bool buildScreen();
    void drawWallPicture(int32_t month);
    void startTune();
    void runStep();
    void runPlan();
    void click(intptr_t argument);
    void pointerEnters();
    void doorAction(intptr_t id);
    void openBook();
    void nextPage();
    void playGag(int32_t k);
    void gagEnded();
    void stopGag();
    void restartIdleTimers();
    void restartShortTimer();
    void deleteTimers();
    void longIdle();
    void shortIdle();
    void interruptGuide();
    void say(const int16_t* list);
    StudioAnimation* objectAt(int32_t position);
    int16_t& toyState(int16_t id);
    void productSpeech();
    void startProduct(int32_t id);

    int32_t group_ = 0;
    int32_t soundOwner_ = 0;
    int32_t layoutGroup_ = 0;
    int32_t layoutSoundOwner_ = 0;
    std::unique_ptr<ScreenLayout> screen_;
    std::unique_ptr<TalkingCharacter> guide_;
    std::unique_ptr<BackgroundMusic> tune_;
    DelayedLink* longTimer_ = nullptr;
    DelayedLink* shortTimer_ = nullptr;
    DelayedLink* pageTimer_ = nullptr;
    bool longIdleFired_ = true;
    bool shortIdleFired_ = true;
    uint32_t now_ = 0;
    uint32_t nextStep_ = 0;
    int32_t pointerEntries_ = 0;
    int32_t firstPointerEntry_ = -1;
    int32_t firstProductDoorPosition_ = -1;
    // Also the rhythm comments' counter, which restarts from here.
    int32_t rhythmDoorPosition_ = -1;
    int32_t robotPosition_ = -1;
    RHotSpot* hotSpots_[kMostHotSpots] = {};
    int32_t hotSpotPositions_[kMostHotSpots] = {};
    int32_t hotSpotCount_ = 0;
    StudioAnimation* book_ = nullptr;
};
