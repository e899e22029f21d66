/*
 * Builds the calendar screen, turns clicks and keys into actions and runs the talk of a host and a
 * narrator. The constructor sets up the screen, the month and the talkers, and last the activity
 * links. From then on runLoop, called on idle, polls the dialogs, the picture panel, the music and
 * the talkers, and advances runStep about every 125 ms. Clicks ask for speech by setting state_; a
 * later step starts the matching talk list and waits for its end. leave saves the picture and has
 * handler switch to activity 0, and the destructor also writes the page.
 */
#include "Creative/calendar/calendar.h"

#include <cstdlib>

#include "Creative/backgroundmusic.h"
#include "Creative/dates.h"
#include "Creative/delayedlink.h"
#include "Creative/overlaypanel.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcebytes.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/studioworld.h"
#include "Creative/talkingcharacter.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omdialog.h"
#include "omevent.h"
#include "omistream.h"
#include "omlink.h"
#include "omnfnt.h"
#include "ompalurl.h"
#include "omresfile.h"
#include "omutil.h"
#include "rhotspot.h"
#include "rtext.h"

namespace {

// Opened in this order, closed in the reverse one ("CALENDAR" cached).
constexpr const char* kFiles[] = {"CASFX", "CASPEECH", "scenes", "qv2000", "CAKezSpeech", "CHTUNZ"};
constexpr const char* kMainFile = "CALENDAR";
constexpr int16_t kFontIds[3] = {3010, 1018, 1024};
constexpr int32_t kStepMs = 125;
constexpr int32_t kMostBehindMs = 62;
constexpr uintptr_t kEngineEscape = 0xE804;
constexpr int32_t kTuneCount = 8;
constexpr int16_t kFirstTune = 29000;
// Click ids share one number space: list positions up to here, sticker ids from 16250 on, marks as
// negative ids. The grid, title and host ids lie inside the list range, so click tests them first.
constexpr int32_t kLastListClick = 16249;
constexpr int32_t kFirstPlacedSticker = 16250;
constexpr int32_t kLastBinSticker = 16589;

constexpr int16_t C = TalkingCharacter::kCueItem;
// The cue that lights nothing: a cue item followed by 0 would end the list.
constexpr int16_t kNoCue = 7;
// Gesture n is said as -n.
constexpr int16_t g(int32_t n) { return int16_t(-n); }

// A talk list ends at its 0. A cue item passes the number after it to cue: 1 lights an entry while
// 16852 is said, and kNoCue then puts it out.
constexpr int16_t kIntroduction[] = {16850, g(29230), 16851, g(29232), C, 1, 16852, C, kNoCue,
                                     g(29236), C, 2, 16853, C, kNoCue, g(29226), 16854, 16855, 0};
constexpr int16_t kIdlePrompts[3][2] = {{16880, 0}, {16881, 0}, {16882, 0}};
// Row n belongs to calendarHints[n], which setHint(n) sets once the child has used that part of
// the screen. The first row fills all nine places, its closing 0 included.
constexpr int16_t kTips[6][9] = {
    {g(29232), C, 1, 16930, C, kNoCue, g(29230), 16931, 0},
    {g(29232), C, 3, 16932, 0},
    {g(29232), C, 4, 16933, 0},
    {g(29236), C, 2, 16934, C, kNoCue, g(29226), 16935, 0},
    {g(29228), C, 5, 16936, 0},
    {g(29233), C, 6, 16937, 0},
};
// Indexed by run.reaction: 0 an item dropped on the host, 1 a mark on the picture, 2 a sticker on
// the grid, 3 the birthday named, 4 no room for another item.
constexpr int16_t kReactions[5][4] = {
    {16885, 0}, {16886, g(29226), 16887, 0}, {g(29230), 16890, 0}, {16891, 0}, {16895, 16896, 0}};
constexpr int16_t kFamilyA[4][2] = {{16900, 0}, {16901, 0}, {16902, 0}, {16903, 0}};
constexpr int16_t kFamilyB[8][2] = {{16910, 0}, {16911, 0}, {16912, 0}, {16913, 0},
                                    {16914, 0}, {16915, 0}, {16916, 0}, {16917, 0}};
// With productFlags[2] set, these stand in for entries 6 and 7 of kFamilyB, so the counter runs
// 0..7 either way.
constexpr int16_t kFamilyBAll[2][2] = {{16918, 0}, {16919, 0}};
constexpr int16_t kFamilyC[7][2] = {{16920, 0}, {16921, 0}, {16922, 0}, {16923, 0},
                                    {16924, 0}, {16925, 0}, {16926, 0}};
// The entries cues 1-6 highlight.
constexpr int16_t kCueEntries[7] = {0, 16175, 16177, 16173, 29050, 16170, 29043};

constexpr int16_t kTodayMarker = 16172;
constexpr int16_t kHiddenEntry = 16698;
constexpr int16_t kEraser = 16699;
constexpr int16_t kNextMonth = 16170;

CalendarRun run;

// Null while there is no user file, so callers test the result before using it. Code that writes
// through it also sets recordChanged.
StudioUserRecord* record()
{
    return studioUserFile ? &studioUserFile->record : nullptr;
}

// Advances a rotating counter through 0..last.
int32_t advance(int32_t& counter, int32_t last)
{
    // A counter starts at -1, so its first call gives 0; with last 2 the calls give 0, 1, 2, 0.
    counter = counter >= last ? 0 : counter + 1;
    return counter;
}

// -104 and -105 fall in this range too; buildScreen tests for them first, so the first of each
// becomes the title or host spot and not a keyboard stop.
bool inKeyboardRange(int16_t id)
{
    return id <= -100 && id >= -198;
}

} // namespace

CalendarRun& calendarRun()
{
    return run;
}

void resetCalendarRun()
{
    run = CalendarRun();
}

StudioActivity* createCalendar()
{
    return new CalendarActivity;
}

CalendarActivity::CalendarActivity()
{
    openCachedFile(kMainFile);
    for (const char* file : kFiles)
        openFile(file);
    stickerCaptions_ = readResourceBytes(kStickerCaptions, "TEXT");
    for (int32_t i = 0; i < 3; ++i)
        fonts_[i] = openFont(kFontIds[i]);
    if (StudioUserRecord* r = record())
        greetingCounter_ = r->calendarVisits;   // 255 reads as -1

    // Must come before the host is made, because it creates group_, and before showMonth, because
    // it finds the grid and picture areas and makes page_.
    buildScreen();

    int32_t monthIndex = 0;
    getToday(monthIndex, todayDay_, todayYear_);
    // getToday counts months from 0 and the members from 1, so calls to daysInMonth subtract the 1
    // again.
    todayMonth_ = monthIndex + 1;
    shownMonth_ = todayMonth_;
    shownYear_ = todayYear_;
    selectedDay_ = todayDay_;
    showMonth();

    showAwayAnimation(kHostAway, group_, kHostX, kHostY);
    const OMMethodLink<CalendarActivity> cueLink(this, &CalendarActivity::cue, 0);
    host_ = std::make_unique<TalkingCharacter>(kHostHead, kHostBody, kHostX, kHostY, group_, &cueLink);
    host_->awayId = kHostAway;
    narrator_ = std::make_unique<TalkingCharacter>(nullptr);

    // An index outside 0..7, or no record, leaves tune_ null and the calendar without music. Index
    // 3 plays 29003.
    if (StudioUserRecord* r = record(); r && r->tuneIndex >= 0 && r->tuneIndex < kTuneCount)
        tune_ = std::make_unique<BackgroundMusic>(kFirstTune + r->tuneIndex, 50, 8192, false);

    hideSystemCursor();
    revealStage();
    hideWaitCursor();
    overlayEnabled = true;
    optionsEnabled = true;
    now_ = getMilliseconds();
    nextStep_ = now_ + kStepMs;
    // The links are set last because runLoop uses host_ and narrator_ without testing them for
    // null.
    const OMMethodLink<CalendarActivity> keys(this, &CalendarActivity::key);
    const OMMethodLink<CalendarActivity> typed(this, &CalendarActivity::typedKey);
    const OMMethodLink<CalendarActivity> idle(this, &CalendarActivity::runLoop);
    setActivityKeyLink(&keys);
    setActivityTypedKeyLink(&typed);
    setActivityIdleLink(&idle);
}

// The activity links go first, so no idle pass or key reaches a half-destroyed object. Saving
// comes before the page and screen it works on are torn down.
CalendarActivity::~CalendarActivity()
{
    showWaitCursor();
    resetActivityLinks();
    stopTalkers();
    // An item in hand is let go first; a quit keeps a changed picture as
    // leaving does.
    CalendarActivity::saveWork();
    clearPage();
    removeMarkBin();
    // saveWork may just have put the item in hand on this list, and no further idle pass will
    // empty it.
    for (StudioAnimation* animation : discarded_)
        delete animation;
    discarded_.clear();
    host_.reset();
    narrator_.reset();
    // The timer's link points at this object, so a timer still running must not outlive it.
    delete idleTimer_;
    idleTimer_ = nullptr;
    screen_.reset();
    tune_.reset();
    delete title_;
    for (RHotSpot* spot : {gridSpot_, pictureSpot_, titleSpot_, hostSpot_, refreshSpot_})
        delete spot;
    delete page_;
}

// The hand is emptied first so that an item never dropped is off the list and out of the counts
// before anything is written. Running this again after leave does no harm, as the hand is then
// empty.
void CalendarActivity::saveWork()
{
    releaseHand();
    savePictureIfChanged();
    writePage();
}

// Other values are just recorded; kLeave also switches the activity. leave reads the recorded
// value to avoid switching twice.
void CalendarActivity::handler(int32_t state)
{
    handlerState_ = state;
    if (state == kLeave)
        changeActivity(0);
}

void CalendarActivity::loaded()
{
    handler(kScreenLoaded);
}

// Walks the screen's list up to id 0. Negative ids are bare areas that become hot spots or
// keyboard stops; positive ids are sprites, which get a press link unless they are one of the
// special entries.
void CalendarActivity::buildScreen()
{
    newGroupAndOwner(group_, soundOwner_);
    screen_ = std::make_unique<ScreenLayout>(productFlags[2] ? kScreenAll : kScreen, true);
    setCurrentAnimationGroup(group_);
    const OMMethodLink<CalendarActivity> done(this, &CalendarActivity::loaded);
    loadScreen(screen_->getSceneId(), screen_->getSceneId(), &done);

    auto hotSpot = [this](const OMRect& rect, int32_t z, int32_t clickId) {
        auto* spot = new RHotSpot(rect, 0, studioStage);
        spot->setZ(z);
        // A hot spot keeps its place in the list when its level changes.
        spot->OMTrinket::updateZOrder();
        spot->setVisible(1);
        spot->setTouchy(1);
        // The picture's spot passes 0 and gets no press link; the stickers lying on it take their
        // own presses.
        if (clickId != 0) {
            const OMMethodLink<CalendarActivity> press(this, &CalendarActivity::click, clickId);
            spot->setMouseDownLink(&press);
        }
        return spot;
    };

    for (int32_t i = 0; screen_->getObjectId(i) != 0; ++i) {
        const int16_t id = screen_->getObjectId(i);
        const OMRect rect = screen_->getObjectRect(i);
        if (id < 0) {
            if (id == -9997 && !gridSpot_) {
                gridRect_ = rect;
                gridSpot_ = hotSpot(rect, 0, kGridClick);
            } else if (id == -9998 && !pictureSpot_) {
                pictureRect_ = rect;
                pictureSpot_ = hotSpot(rect, 1, 0);
            } else if (id == -104 && !titleSpot_) {
                titleRect_ = rect;
                titleSpot_ = hotSpot(rect, 600, kTitleClick);
            } else if (id == -105 && !hostSpot_) {
                hostRect_ = rect;
                hostSpot_ = hotSpot(rect, 600, kHostClick);
            } else if (inKeyboardRange(id)) {
                // The list position is kept, not the rectangle; key looks the rectangle up again.
                // The pointer starts in the middle of the first stop.
                spots_.push_back(i);
                if (spotCount_++ == 0) {
                    setMousePosition((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
                }
            }
            continue;
        }
        StudioAnimation* object = screen_->getObjectSprite(i, 1);
        if (id == kTodayMarker) {
            todayPosition_ = i;
            continue;
        }
        if (id == kHiddenEntry) {
            if (object)
                object->hide();
            continue;
        }
        // The eraser is hidden and just its position kept. refreshSpot_ takes over its rectangle,
        // invisible and deaf to the mouse.
        if (id == kEraser) {
            eraserPosition_ = i;
            if (object)
                object->hide();
            if (!refreshSpot_) {
                refreshSpot_ = new RHotSpot(rect, 0, studioStage);
                refreshSpot_->setVisible(0);
                refreshSpot_->setTouchy(0);
            }
            continue;
        }
        if (id == kNextMonth)
            nextMonthPosition_ = i;
        if (!object)
            continue;
        // The month arrows lie over the picture: above its hot spot and
        // the stickers.
        if (id == 16168 || id == 16169 || id == kNextMonth || id == 16171)
            object->setZ(100);
        // The link carries the list position, not the id; buttonAction turns it back into the id.
        const OMMethodLink<CalendarActivity> press(this, &CalendarActivity::click, i);
        object->setMouseDownLink(&press);
    }
    // Matches the pointer's starting place, so the first key press moves on to the second stop.
    currentSpot_ = 0;

    OMPaletteURL* backdrop = studioStage ? studioStage->getBackdrop() : nullptr;
    OMCanvas* background = backdrop ? backdrop->getBackgroundCanvas() : nullptr;
    // An 8-bit canvas holds palette indexes, so it takes the backdrop's palette to show the same
    // colours. Without a backdrop it keeps its own.
    page_ = new OMMemCanvas(kPageWidth, kPageHeight, 8);
    if (background) {
        OMColor colors[256];
        background->getPalette(colors);
        page_->setPalette(colors);
    }
    showMarkBin();
}

// Discarded animations are deleted first, even while a panel is up, since none of their own links
// is running at this point.
void CalendarActivity::runLoop()
{
    for (StudioAnimation* animation : discarded_)
        delete animation;
    discarded_.clear();
    // While a panel is up or the calendar is leaving, talk, music and steps stand still. The step
    // clock falls behind meanwhile and is set anew below.
    if (overlayPanelUp || pictureOptionsUp || leaving_)
        return;
    // The id is cleared before printing so that one answer prints once. A result other than 1 is
    // dropped.
    if (lastDialogId == kPrintDialog) {
        lastDialogId = 0;
        if (lastDialogResult == 1)
            printPage();
    }
    // Opening the panel sets both values to -1, so a choice shows up here as a difference and is
    // applied once.
    if (pictureOptionsResult != rememberedChoice_) {
        rememberedChoice_ = pictureOptionsResult;
        setPicture(rememberedChoice_);
    }
    if (tune_)
        tune_->step(hostSpeaking_ ? 1 : 0);
    now_ = getMilliseconds();
    // The end of the talk also clears the highlights, because some lists, such as the second tip,
    // light an entry and have no closing kNoCue.
    if (host_->update() != 0 && hostSpeaking_) {
        hostSpeaking_ = false;
        clearHighlights();
    }
    if (narrator_->update() != 0)
        narratorSpeaking_ = false;
    // The signed difference stays right when the unsigned millisecond clock wraps: due at 16 with
    // now 32 before the wrap gives 48, so the step waits.
    if (int32_t(nextStep_ - now_) < 0) {
        nextStep_ += kStepMs;
        // A small delay is caught up and a long one forgotten. Due at 1000: run at 1100, the next
        // step is at 1125; run at 1200, it is 75 ms behind, so the next is at 1325.
        if (int32_t(now_ - nextStep_) > kMostBehindMs)
            nextStep_ = now_ + kStepMs;
        runStep();
    }
}

// Handles one state per step. Talk leads to a waiting state (1 and 4 for the host, 7 for the
// narrator), then to 2 while the idle timer runs, then to 3 for an idle prompt and back to 4.
// Clicks and react break into this cycle by setting 5, 6, 8 or 9.
void CalendarActivity::runStep()
{
    const bool allProducts = productFlags[2] != 0;
    switch (state_) {
    case 0:
        // From -1 the counter becomes 0, which gives the introduction; later visits go 1, 2, 3, 1.
        // Without a record it starts at -1 on each entry, so the introduction is heard again.
        if (++greetingCounter_ == 4)
            greetingCounter_ = 1;
        if (StudioUserRecord* r = record()) {
            r->calendarVisits = int8_t(greetingCounter_);
            studioUserFile->recordChanged = 1;
        }
        state_ = 1;
        // A greeting goes on to state 8, which adds a tip once it has been said. The introduction
        // already explains the buttons and goes straight to waiting.
        if (greetingCounter_ > 0) {
            buildGreeting(greetingCounter_);
            state_ = 8;
            sayHost(greeting_);
        } else {
            sayHost(kIntroduction);
        }
        break;
    case 1:
    case 4:
    case 7:
        if ((state_ == 7 ? narratorSpeaking_ : hostSpeaking_) == false) {
            restartIdleTimer();
            state_ = 2;
        }
        break;
    case 2:
        // A null timer means it has run out, as idleExpired clears the pointer. A click starts a
        // new timer and so puts the prompt off.
        if (!idleTimer_)
            state_ = 3;
        break;
    case 3:
        sayHost(kIdlePrompts[advance(run.idlePrompt, 2)]);
        state_ = 4;
        break;
    case 5:
        narration_[0] = int16_t(kMonthNames + shownMonth_ - 1);
        narration_[1] = 0;
        sayNarrator(narration_);
        state_ = 7;
        break;
    case 6: {
        state_ = 7;
        // No day is set when the click found a mark on the cell. State 7 then finds the narrator
        // silent and moves on to the idle wait.
        if (clickedDay_ == 0)
            break;
        int32_t n = 0;
        if (clickedDay_ == selectedDay_)
            narration_[n++] = 16100;
        // Column 2, month 3 and day 14 give 16103, 16110 and 16133. With 16100 in front and the
        // closing 0 that is five entries, within the six of narration_.
        narration_[n++] = int16_t(16101 + clickedColumn_);
        narration_[n++] = int16_t(kMonthNames + shownMonth_ - 1);
        narration_[n++] = int16_t(16119 + clickedDay_);
        narration_[n] = 0;
        sayNarrator(narration_);
        const StudioUserRecord* r = record();
        // State 9 replaces the 7 set above, so the host waits for the narrator to finish before
        // the birthday reaction.
        if (r && r->birthMonth == shownMonth_ && r->birthDay == clickedDay_) {
            run.reaction = 3;
            state_ = 9;
        }
        break;
    }
    case 8:
        if (hostSpeaking_)
            break;
        if (sayTip()) {
            state_ = 1;
            break;
        }
        // The values 0, 1, 2, 3 lead to states 10, 11, 12, 11, so the second family has every
        // other turn.
        switch (advance(run.family, 3)) {
        case 0:
            state_ = 10;
            break;
        case 2:
            state_ = 12;
            break;
        default:
            state_ = 11;
            break;
        }
        break;
    case 9:
        if (!narratorSpeaking_) {
            sayHost(kReactions[run.reaction]);
            state_ = 4;
        }
        break;
    case 10:
        sayHost(kFamilyA[advance(run.familyA, 3)]);
        state_ = 4;
        break;
    case 11: {
        const int32_t b = advance(run.familyB, 7);
        sayHost(allProducts && b >= 6 ? kFamilyBAll[b - 6] : kFamilyB[b]);
        state_ = 4;
        break;
    }
    case 12:
        sayHost(kFamilyC[advance(run.familyC, 6)]);
        state_ = 4;
        break;
    default:
        break;
    }
}

// Looks from the next tip onwards for one whose hint is not yet set and returns false when all six
// are. After tip 2, with hints 3 and 4 set, it says tip 5. Without a record no tip counts as used.
bool CalendarActivity::sayTip()
{
    const StudioUserRecord* r = record();
    advance(run.tip, 5);
    for (int32_t tried = 0; tried < 6; ++tried) {
        if (!r || r->calendarHints[run.tip] == 0) {
            sayHost(kTips[run.tip]);
            return true;
        }
        advance(run.tip, 5);
    }
    return false;
}

// Fills greeting_ with at most three ids and the closing 0, within its five places. The local
// month counts from 0, as lastVisitMonth does, while birthMonth counts from 1.
void CalendarActivity::buildGreeting(int32_t counter)
{
    int32_t n = 0;
    greeting_[n++] = int16_t(16869 + counter);
    const StudioUserRecord* r = record();
    const int32_t month = shownMonth_ - 1;
    if (r && month != r->lastVisitMonth)
        greeting_[n++] = int16_t(16800 + month);
    // A birthday this month gives 16827 on the day itself and one less for each day ahead: the
    // 20th seen from the 17th gives 16824. One that is past or more than seven days off gives
    // 16812.
    if (r && r->birthMonth == month + 1) {
        const int32_t ahead = r->birthDay - selectedDay_;
        greeting_[n++] = int16_t(ahead >= 0 && ahead <= 7 ? 16827 - ahead : 16812);
    } else if (r && r->birthMonth == month + 2 && r->birthDay <= 7 && selectedDay_ >= 23) {
        // Counts across the end of the month: from January 28 to February 2 is 31 + 2 - 28 = 5
        // days, so 16822. More than seven days adds nothing.
        const int32_t d = daysInMonth(shownYear_, month) + r->birthDay - selectedDay_;
        if (d >= 0 && d <= 7)
            greeting_[n++] = int16_t(16827 - d);
    }
    greeting_[n] = 0;
}

void CalendarActivity::sayHost(const int16_t* list)
{
    host_->say(list);
    hostSpeaking_ = true;
}

void CalendarActivity::sayNarrator(const int16_t* list)
{
    narrator_->say(list);
    narratorSpeaking_ = true;
}

void CalendarActivity::restartIdleTimer()
{
    delete idleTimer_;
    const OMMethodLink<CalendarActivity> expired(this, &CalendarActivity::idleExpired);
    idleTimer_ = new DelayedLink(kIdleTicks, &expired);
}

// Clearing the pointer is the signal that state 2 waits for.
void CalendarActivity::idleExpired()
{
    delete idleTimer_;
    idleTimer_ = nullptr;
    handler(kIdleExpired);
}

void CalendarActivity::highlight(int32_t position)
{
    if (StudioAnimation* entry = screen_->getObjectSprite(position, 0))
        entry->showVisibleFrame(2, true);
}

// Puts lit entries back to frame 1 and marks their places free with -1, so a second call does
// nothing.
void CalendarActivity::clearHighlights()
{
    for (int32_t& position : highlighted_) {
        if (position < 0)
            continue;
        if (StudioAnimation* entry = screen_->getObjectSprite(position, 0))
            entry->showVisibleFrame(1, true);
        position = -1;
    }
}

// The former cue is put out first, even for a number outside 1..6, which is how kNoCue works. An
// entry missing from this screen lights nothing.
void CalendarActivity::cue(intptr_t n)
{
    clearHighlights();
    if (n < 1 || n > 6)
        return;
    int16_t id = kCueEntries[n];
    if (n == 6 && productFlags[2])
        id = 29044;
    const int32_t position = screen_->findObject(id);
    if (position < 0)
        return;
    highlighted_[0] = position;
    highlight(position);
    // These two cues stand for a pair of arrows. The partner is taken from the next list position,
    // so the screen's list must keep the two side by side.
    if (n == 4 || n == 5) {
        highlighted_[1] = position + 1;
        highlight(position + 1);
    }
}

void CalendarActivity::stopTalkers()
{
    if (host_)
        host_->stop();
    if (narrator_)
        narrator_->stop();
}

// A click cuts off speech and restarts the idle timer before it is sorted by its id. Once leaving_
// is set, clicks are dropped.
void CalendarActivity::click(intptr_t c)
{
    if (leaving_)
        return;
    stopTalkers();
    restartIdleTimer();
    if (c < 0) {
        markTaken(int32_t(-c));
    } else if (c == kGridClick) {
        gridClick();
    } else if (c == kTitleClick) {
        state_ = 5;
    } else if (c == kHostClick) {
        state_ = 8;
    } else if (c <= kLastListClick) {
        if (StudioAnimation* entry = screen_->getObjectSprite(int32_t(c), 0))
            entry->playFromStart();
        buttonAction(int32_t(c));
    } else if (c >= kFirstPlacedSticker && c <= kLastBinSticker) {
        stickerClick(int32_t(c));
    }
}

// Makes sayTip skip tip n from now on. Without a record nothing is kept.
void CalendarActivity::setHint(int32_t n)
{
    if (StudioUserRecord* r = record()) {
        r->calendarHints[n] = 1;
        studioUserFile->recordChanged = 1;
    }
}

void CalendarActivity::buttonAction(int32_t position)
{
    const int16_t id = screen_->getObjectId(position);
    switch (id) {
    case 16168:
    case 16169:
        playSoundOnce(29050, currentSoundOwner);
        markBinPage(id == 16169 ? 1 : -1);
        break;
    case 16170:
    case 16171:
        setHint(4);
        playSoundOnce(29053, currentSoundOwner);
        if (id == 16170)
            nextMonth();
        else
            previousMonth();
        break;
    case 16173:
        setHint(1);
        savePictureIfChanged();
        playSoundOnce(29051, currentSoundOwner);
        // With both values at -1, choosing the same picture as last time still counts as a change
        // for runLoop.
        pictureOptionsResult = -1;
        rememberedChoice_ = -1;
        pictureOptionsMode = 0;
        pictureOptionsRequested = true;
        break;
    case 29041:
    case 29042: {
        // A second click while the sound plays is ignored.
        leaving_ = true;
        const OMMethodLink<CalendarActivity> ended(this, &CalendarActivity::backSoundEnded, id);
        // The calendar leaves when the sound ends. If the sound cannot start, its end is reported
        // at once, or leaving_ would block clicks with no way out.
        if (!playSound(id, currentSoundOwner, &ended))
            backSoundEnded(id);
        break;
    }
    case 29043:
    case 29044:
        setHint(5);
        playSoundOnce(id, currentSoundOwner);
        preparePrint();
        break;
    case 29050:
    case 29051:
        setHint(2);
        playSoundOnce(29055, currentSoundOwner);
        stickerBinPage(id == 29050 ? 1 : -1);
        break;
    default:
        break;
    }
}

void CalendarActivity::backSoundEnded(intptr_t id)
{
    stopSound(int16_t(id), currentSoundOwner);
    removeSound(int16_t(id), currentSoundOwner);
    handler(kBackSoundEnded);
    leave();
}

void CalendarActivity::leave()
{
    // Tests the handler value and not leaving_, which the back buttons have already set by the
    // time they get here.
    if (handlerState_ == kLeave)
        return;
    leaving_ = true;
    releaseHand();
    savePictureIfChanged();
    stopTalkers();
    handler(kLeave);
}

void CalendarActivity::key()
{
    const uintptr_t pressed = OMEvent::getKey();
    if (pressed == kEngineEscape) {
        leave();
        return;
    }
    // One press moves one stop: heldKey_ blocks further moves until typedKey clears it. Escape is
    // tested above and so works even while a key is held.
    if (heldKey_ != 0 || spotCount_ == 0)
        return;
    heldKey_ = pressed;
    ++currentSpot_;
    // Wraps round: with three stops, 2 goes on to 0.
    if (currentSpot_ >= spotCount_ || currentSpot_ < 0)
        currentSpot_ = 0;
    const OMRect rect = screen_->getObjectRect(spots_[size_t(currentSpot_)]);
    setMousePosition((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
}

void CalendarActivity::typedKey()
{
    heldKey_ = 0;
}
