/*
 * Runs the hub screen: it builds the clickable objects, keeps the guide and the music going, and
 * turns presses into sounds, saved toy and tune states or a move to another activity. The
 * constructor loads everything in steps that an end under way can cut short, and attaches the idle
 * and key links last. From then on runStep advances the guide and the tune and calls runPlan at a
 * steady pace. A press enters through click, which starts the object's animation; for open
 * activity doors, the exit and the book, doorAction follows when that animation ends. The run
 * state outlives the activity object, while toys, tune and visit date live in the user's record.
 */
#include "Creative/clubhouse/clubhouse.h"

#include <cstdlib>
#include <string>

#include "Creative/backgroundmusic.h"
#include "Creative/dates.h"
#include "Creative/delayedlink.h"
#include "Creative/expandedstream.h"
#include "Creative/namelist.h"
#include "Creative/overlaypanel.h"
#include "Creative/painttools.h"
#include "Creative/picturefiles.h"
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
#include "host/drawing/rop.h"
#include "host/system/ending.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "omlink.h"
#include "ompalurl.h"
#include "omresfile.h"
#include "omutil.h"
#include "rhotspot.h"

namespace {

// The resource files the hub keeps open, the main one first; closed in the
// reverse order.
constexpr const char* kFiles[] = {"ClubHouse", "CHSfx", "CHSpeech", "ANames", "CHTUNZ", "PickOpts", "qv2000"};

constexpr int16_t kNameList = 25000;
constexpr int16_t kOtherForms = 25001;
// The same number as kOtherForms, but used as a sound clip id: line n of the name list has clip
// 25001 + n.
constexpr int16_t kFirstNameClip = 25001;
constexpr int32_t kGuideLevel = 50;
// Levels share one scale with the layout positions that buildScreen passes to setZ.
constexpr int32_t kBookLevel = 300;
// Layout ids -100 to -198 mark pointer entries; other negative ids become hot spots.
constexpr int32_t kFirstPointerMark = 100;
constexpr int32_t kLastPointerMark = 198;
constexpr int32_t kStepMs = 125;
constexpr int32_t kMostBehindMs = 62;
constexpr int32_t kLastToyState = 4;
// Tune indexes 0-7 play music; 8 is the silent step in the cycle.
constexpr int32_t kNoTune = 8;
// Indexes into triedFlags, whose first entries belong to the activity doors.
constexpr int32_t kTriedToy = 5;
constexpr int32_t kTriedTunes = 6;
// Indexed by door id minus kCalendarDoor, so the order must follow the door ids.
constexpr int16_t kDoorSounds[] = {12000, 12001, 12002, 12003};
constexpr int16_t kMusicianLeaves = 12005;
constexpr int32_t kMusicianLeavingPosition = 9;
constexpr int16_t kTopSound = 12004;
constexpr int16_t kPlantSound = 12304;
constexpr int16_t kExitSound = 29041;
constexpr int16_t kExitSoundOthers = 29042;
constexpr int16_t kBallSound = 29050;
constexpr int16_t kKiteSound = 29051;
constexpr int16_t kDrumSound = 29055;
constexpr int16_t kProductSound = 29052;
constexpr int16_t kRobotSound = 29053;
constexpr int16_t kTuneSound = 29054;
constexpr int16_t kBookSound = 29051;
// Splits click's argument: smaller values are layout positions, values from here on are object
// ids.
constexpr int32_t kFirstIdArgument = 12001;
constexpr int32_t kArrowCursor = 9;

// Outlives each ClubHouseActivity, so the selection and the repeat count carry over between visits
// until resetClubHouseRun.
ClubHouseRun run;

// Needs studioUserFile to exist; the constructor creates it before the first use here.
StudioUserRecord& record()
{
    return studioUserFile->record;
}

bool isActivityDoor(int32_t id)
{
    return id >= ClubHouseActivity::kCalendarDoor && id <= ClubHouseActivity::kRhythmDoor;
}

bool isProductDoor(int32_t id)
{
    return id >= ClubHouseActivity::kFirstProductDoor && id <= ClubHouseActivity::kLastProductDoor;
}

bool isToy(int32_t id)
{
    return id == 12103 || id == 12104 || id == 12121 || id == 12122;
}

bool isRobotPart(int32_t id)
{
    return id >= 12116 && id <= 12118;
}

// An end under way (a logout, the time limit, the display gone) stops the
// hub's load between its steps: the loop takes the end as soon as the load
// returns, and the teardown undoes what was built.
bool loadOvertaken()
{
    return host::endingUnderway();
}

} // namespace

ClubHouseRun& clubHouseRun()
{
    return run;
}

void resetClubHouseRun()
{
    run = ClubHouseRun();
    resetClubHouseSpeech();
    resetProductAnnouncements();
}

StudioActivity* createClubHouse()
{
    return new ClubHouseActivity;
}

// An early return leaves a partly built hub with no idle or key link attached, so the destructor
// has to cope with members that were never set.
ClubHouseActivity::ClubHouseActivity()
{
    // The hub's objects belong to the groups current while it builds them.
    newGroupAndOwner(layoutGroup_, layoutSoundOwner_);
    // The file is read once. On later entries the record in memory is kept and saved, since
    // reading again would replace changes made since.
    if (!studioUserFile) {
        studioUserFile = new StudioUserFile(userFilePath.c_str());
        studioUserFile->readRecord();
    } else {
        studioUserFile->save();
    }

    for (const char* file : kFiles) {
        if (loadOvertaken() || !openFile(file))
            return;
    }
    if (loadOvertaken())
        return;

    // A door taken on the last visit left its id negated here. Unless it is cleared, click would
    // ignore all presses on the new screen.
    run.pendingDoor = 0;
    run.chosenProductDoor = 0;
    lookUpName();

    setStudioCursor(kArrowCursor);
    computeDoorPointers();
    if (!buildScreen() || loadOvertaken())
        return;

    // Must follow buildScreen, which makes group_ current; the away figure and the guide belong to
    // that group.
    if (StudioAnimation* away = createAnimation(kGuideAway, group_)) {
        away->setTouchy(0);
        away->setZ(kGuideLevel);
        away->show();
    }
    guide_ = std::make_unique<TalkingCharacter>(kGuideHead, kGuideBody, 11111, 0, group_, nullptr);
    guide_->arrivalId = kGuideArrival;
    guide_->awayId = kGuideAway;
    guide_->setDepth(kGuideLevel);

    run.speaking = false;
    // kNoSelection means the first entry of this run. It starts in state 7 if programFlag is set,
    // otherwise in state 0; returning from an activity also gives state 7.
    if (run.selection == ClubHouseRun::kNoSelection) {
        if (programFlag != 0) {
            run.selection = ClubHouseRun::kProductSelection;
            run.state = 7;
        } else {
            run.selection = ClubHouseRun::kFirstVisitSelection;
            // Both zero means no visit was saved. saveWork stores months from 0, so in January the
            // day alone shows an earlier visit.
            if (record().lastVisitDay != 0 || record().lastVisitMonth != 0)
                run.greeting = 0;
            run.state = 0;
        }
    } else {
        run.state = 7;
    }

    if (loadOvertaken())
        return;
    // The stored index may be 8 for silence, and startTune does no check of its own.
    if (record().tuneIndex >= 0 && record().tuneIndex < kNoTune)
        startTune();

    revealStage();
    hideWaitCursor();
    overlayEnabled = true;
    // The first plan step falls due one full step after the stage is revealed, so loading time
    // does not count as delay.
    now_ = getMilliseconds();
    nextStep_ = now_ + kStepMs;
    const OMMethodLink<ClubHouseActivity> idle(this, &ClubHouseActivity::runStep);
    const OMMethodLink<ClubHouseActivity> key(this, &ClubHouseActivity::interruptGuide);
    // Attached last, so that no idle step or key press reaches a half-built hub.
    setActivityIdleLink(&idle);
    setActivityKeyLink(&key);
    setActivityMouseMoveLink(nullptr);
    setActivityTypedKeyLink(nullptr);
}

// The links go first, so no idle step or key can call into parts that are being deleted. The rest
// tolerates null members, since the load may have stopped early.
ClubHouseActivity::~ClubHouseActivity()
{
    showWaitCursor();
    resetActivityLinks();
    // The qualified name fixes the call to this class's version.
    ClubHouseActivity::saveWork();
    tune_.reset();
    for (int32_t i = 0; i < hotSpotCount_; ++i)
        delete hotSpots_[i];
    hotSpotCount_ = 0;
    guide_.reset();
    // Leaves out the book's page timer, which is deleted separately below.
    deleteTimers();
    delete pageTimer_;
    pageTimer_ = nullptr;
    screen_.reset();
    // A load an end stopped early may not have reached the hub's own groups
    // or opened every file: only what it made goes (StudioActivity).
}

// Stamps today's date into the record, with the month counted from 0, and marks the record as
// changed; it does not write the file itself.
void ClubHouseActivity::saveWork()
{
    if (!studioUserFile)
        return;
    int32_t month = 0;
    int32_t day = 0;
    int32_t year = 0;
    getToday(month, day, year);
    record().lastVisitDay = int16_t(day);
    record().lastVisitMonth = int16_t(month - 1);
    record().lastVisitYear = int16_t(year);
    studioUserFile->recordChanged = 1;
}

int32_t ClubHouseActivity::getState() const
{
    return run.state;
}

// Both idle timers end here. The flags are set in whatever state the hub is, but only state 2
// moves on, to 13, when the short timer fires.
void ClubHouseActivity::handler(int32_t state)
{
    if (state == kLongIdleFired) {
        longIdleFired_ = true;
    } else if (state == kShortIdleFired) {
        shortIdleFired_ = true;
        if (run.state == 2)
            run.state = 13;
    }
}

void ClubHouseActivity::lookUpName()
{
    const NameList names(kNameList);
    int32_t line = names.findName(playerName);
    if (line < 0) {
        const NameList forms(kOtherForms);
        const int32_t form = forms.findName(playerName);
        if (form >= 0)
            line = names.findName(forms.secondField(form));
    }
    if (line >= 0)
        nameClipId = int16_t(kFirstNameClip + line);
}

// Entries 0-3 are the activity doors, opened in pairs by either of two products; entries from 4 on
// stand for the products themselves. With just productFlags[2] set, entries 0, 1 and 6 are true.
void ClubHouseActivity::computeDoorPointers()
{
    bool* pointers = run.doorPointers;
    for (int32_t i = 0; i < 8; ++i)
        pointers[i] = false;
    pointers[0] = pointers[1] = productFlags[0] || productFlags[2];
    pointers[2] = pointers[3] = productFlags[1] || productFlags[3];
    for (int32_t k = 0; k < kProductCount; ++k)
        pointers[4 + k] = productFlags[k] != 0;
}

StudioAnimation* ClubHouseActivity::objectAt(int32_t position)
{
    return screen_ ? screen_->getObjectSprite(position, 0) : nullptr;
}

// Returns a reference into the record, so assigning to it changes the saved state. The default
// case serves the robot.
int16_t& ClubHouseActivity::toyState(int16_t id)
{
    switch (id) {
    case 12103:
        return record().toyStates[0];
    case 12122:
        return record().toyStates[1];
    case 12104:
        return record().toyStates[2];
    case 12121:
        return record().toyStates[3];
    default:
        return record().toyStates[4];
    }
}

// Returns false only when an end overtakes the load. The object list stops at id 0, and an
// object's position in it is also its level.
bool ClubHouseActivity::buildScreen()
{
    screen_ = std::make_unique<ScreenLayout>(kScreenId, true);
    if (loadOvertaken())
        return false;
    loadScreen(screen_->getSceneId(), screen_->getSceneId(), nullptr);
    if (loadOvertaken())
        return false;

    for (int32_t i = 0; screen_->getObjectId(i) != 0; ++i) {
        const int16_t id = screen_->getObjectId(i);
        const OMRect rect = screen_->getObjectRect(i);
        if (id < 0) {
            const int32_t mark = -int32_t(id);
            if (mark >= kFirstPointerMark && mark <= kLastPointerMark) {
                // The first pointer entry also receives the mouse, at its centre; later ones are
                // just counted.
                if (pointerEntries_++ == 0) {
                    firstPointerEntry_ = i;
                    setMousePosition((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
                }
            } else if (hotSpotCount_ < kMostHotSpots) {
                auto* spot = new RHotSpot(rect, 0, studioStage);
                // Its level decides which object a press finds; the hot spot
                // keeps its place in the list when the level changes, so it
                // is put where that level belongs.
                spot->setZ(i);
                spot->OMTrinket::updateZOrder();
                spot->setVisible(1);
                spot->setTouchy(1);
                // A hot spot passes its layout id made positive, while sprites pass their
                // position; click tells the two apart by size.
                const OMMethodLink<ClubHouseActivity> press(this, &ClubHouseActivity::click, mark);
                spot->setMouseDownLink(&press);
                hotSpotPositions_[hotSpotCount_] = i;
                hotSpots_[hotSpotCount_++] = spot;
            }
            continue;
        }
        StudioAnimation* object = objectAt(i);
        if (!object)
            continue;
        object->setZ(i);
        if (id == kFirstProductDoor)
            firstProductDoorPosition_ = i;
        else if (id == kRhythmDoor)
            rhythmDoorPosition_ = i;
        else if (id == kRobot)
            robotPosition_ = i;

        // The guide's figures are made again in the hub's own group.
        if (id == kGuideAway || id == kGuideBody || id == kGuideHead || id == kGuideArrival) {
            object->hide();
            object->setTouchy(0);
            continue;
        }
        // Gags stay hidden and get no press link; playGag shows them when their turn comes.
        if (id >= kFirstGag && id <= kFirstGag + 3) {
            object->hide();
            continue;
        }
        object->show();
        // The plant gets no press link here, though click answers its id.
        if (id == kPlant)
            continue;
        // State n rests on visible frame 2n + 1: 0 on frame 1, 4 on frame 9.
        if (isToy(id) || id == kRobot)
            object->showVisibleFrame(2 * toyState(id) + 1, true);
        if (isProductDoor(id)) {
            // Product doors follow the state of toy 12121, which toyState also keeps in entry 3,
            // and show only for products whose flag is set.
            object->showVisibleFrame(2 * record().toyStates[3] + 1, true);
            object->setVisible(productFlags[id - kFirstProductDoor] ? 1 : 0);
        }
        // These two always act when their animation ends. Activity doors get their end link in
        // click, and only when open.
        if (id == kExitDoor || id == kBook) {
            const OMMethodLink<ClubHouseActivity> ended(this, &ClubHouseActivity::doorAction, id);
            object->setEndLink(&ended);
        }
        const OMMethodLink<ClubHouseActivity> press(this, &ClubHouseActivity::click, i);
        const OMMethodLink<ClubHouseActivity> enters(this, &ClubHouseActivity::pointerEnters);
        object->setMouseDownLink(&press);
        object->setFlyOnLink(&enters);
        object->setFlyOffLink(nullptr);
        object->setTouchy(1);
    }

    // What is made from here on is the hub's own, deleted by its groups.
    newGroupAndOwner(group_, soundOwner_);
    int32_t month = 0;
    int32_t day = 0;
    int32_t year = 0;
    getToday(month, day, year);
    if (loadOvertaken())
        return false;
    drawWallPicture(month);
    return true;
}

// Paints straight into the backdrop's background: the month's built-in picture, or the last saved
// calendar picture if there is one. The wall animation supplies the frame, size and place and is
// then removed.
void ClubHouseActivity::drawWallPicture(int32_t month)
{
    OMPaletteURL* backdrop = studioStage ? studioStage->getBackdrop() : nullptr;
    OMCanvas* background = backdrop ? backdrop->getBackgroundCanvas() : nullptr;
    if (!background)
        return;
    snapshotPalette(background);
    // Starts as the identity, so without the palette resource colours pass unchanged; with it,
    // just the paint colours are mapped to their nearest screen colours.
    uint8_t table[256];
    for (int32_t i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
    OMColor colors[256];
    if (OMIStream* palette = loadASEQFromResource(OMResFile::openResource(kPicturePalette, "QVGB", -1))) {
        loadPaletteTable(palette, colors);
        for (int32_t i = kFirstPaintColor; i <= kLastPaintColor; ++i)
            table[i] = nearestColor(colors[i].getRed(), colors[i].getGreen(), colors[i].getBlue());
    }
    StudioAnimation* wall = createAnimation(kWallPicture, group_);
    if (!wall)
        return;
    wall->remapColors(table, -2);
    wall->setPosition(kWallX, kWallY);
    wall->setFrame(month, true);
    wall->pause();
    if (record().calendarPictureCount == 0) {
        wall->drawImageAt(kWallX, kWallY, background);
    } else {
        const int32_t width = wall->getBounds().width();
        const int32_t height = wall->getBounds().height();
        OMMemCanvas canvas(width, height, 8);
        OMColor screenColors[256];
        // With the background's palette on the canvas, the indexes in table mean the same colours
        // on both sides of the copy.
        background->getPalette(screenColors);
        canvas.setPalette(screenColors);
        char* path = picturePath(record().calendarPictureLast);
        readPicture(path, &canvas, table);
        if (path[0] != 0) {
            wall->hide();
            background->blt(&canvas, 0, 0, width, height, wall->getBounds().left(), wall->getBounds().top(),
                            host::SRCCOPY, nullptr);
        }
    }
    removeAnimation(kWallPicture, group_);
}

// Expects tuneIndex in 0-7; both callers check it.
void ClubHouseActivity::startTune()
{
    tune_ = std::make_unique<BackgroundMusic>(kFirstTune + record().tuneIndex, 50, 8192, false);
}

// While an overlay panel is up, guide, music and plan all stand still. Otherwise guide and tune
// advance on each idle call, the plan once per 125 ms step.
void ClubHouseActivity::runStep()
{
    if (overlayPanelUp)
        return;
    if (guide_ && guide_->update() == 1)
        run.speaking = false;
    if (tune_)
        tune_->step(run.speaking ? 1 : 0);
    now_ = getMilliseconds();
    // The signed difference stays right when the millisecond counter wraps round.
    if (int32_t(now_ - nextStep_) < 0)
        return;
    nextStep_ += kStepMs;
    // Small delays are caught up, large ones dropped. With a step due at 1000, running at 1150
    // leaves the next due at 1125; running at 1200 is 75 behind, so the next is due at 1325.
    if (int32_t(now_ - nextStep_) > kMostBehindMs)
        nextStep_ = now_ + kStepMs;
    runPlan();
}

// run.speaking stays set until runStep sees the guide's update return 1.
void ClubHouseActivity::say(const int16_t* list)
{
    guide_->say(list);
    run.speaking = true;
}

// Leaves run.speaking alone; runStep clears it.
void ClubHouseActivity::interruptGuide()
{
    if (guide_)
        guide_->stop();
}

// Moving over objects counts as activity and puts off the idle timers, except in state 0.
void ClubHouseActivity::pointerEnters()
{
    if (run.state != 0)
        restartIdleTimers();
}

void ClubHouseActivity::click(intptr_t argument)
{
    if (overlayPanelUp)
        return;
    // A positive pendingDoor is an open door still animating: a second press takes it at once. A
    // negative one has already been taken, so the press is ignored.
    if (run.pendingDoor != 0) {
        deleteTimers();
        delete pageTimer_;
        pageTimer_ = nullptr;
        longIdleFired_ = shortIdleFired_ = true;
        if (run.pendingDoor > 0)
            doorAction(run.pendingDoor);
        return;
    }
    interruptGuide();
    restartIdleTimers();
    run.state = 2;
    stopGag();

    int32_t position = int32_t(argument);
    int16_t id = 0;
    if (argument < kFirstIdArgument) {
        id = screen_->getObjectId(position);
    } else {
        id = int16_t(argument);
        position = screen_->findObject(id);
    }
    StudioAnimation* object = objectAt(position);
    if (!object)
        return;

    int16_t sound = 0;
    if (isActivityDoor(id)) {
        const int32_t door = id - kCalendarDoor;
        // Clears a link left from an earlier press, so a door that is not open animates without
        // leading anywhere.
        object->setEndLink(nullptr);
        if (run.doorPointers[door]) {
            const OMMethodLink<ClubHouseActivity> ended(this, &ClubHouseActivity::doorAction, id);
            object->setEndLink(&ended);
            run.pendingDoor = id;
            record().triedFlags[door] = 1;
        }
        sound = kDoorSounds[door];
        // With the guide on screen he is hidden and the door's animation starts from his leaving,
        // with its own sound.
        if (id == kRhythmDoor && guide_->isShown()) {
            guide_->hide();
            object->setFrame(kMusicianLeavingPosition, true);
            sound = kMusicianLeaves;
        }
    } else if (id == kTunePlayer) {
        record().triedFlags[kTriedTunes] = 1;
        // Cycles through nine values: 7 goes to 8, which is silence, then back to 0.
        record().tuneIndex = int16_t(record().tuneIndex + 1 > kNoTune ? 0 : record().tuneIndex + 1);
        sound = kTuneSound;
        // The old tune must go first: startTune builds the new one before the assignment would
        // release the old.
        tune_.reset();
        if (record().tuneIndex < kNoTune)
            startTune();
    } else if (isToy(id)) {
        // A reference into the record, so the step through 0-4 is saved with it.
        int16_t& state = toyState(id);
        state = int16_t(state >= kLastToyState ? 0 : state + 1);
        sound = id == 12104 ? kKiteSound : id == 12122 ? kDrumSound : kBallSound;
        if (id == 12103)
            record().triedFlags[kTriedToy] = 1;
    } else if (id == kRobot || isRobotPart(id)) {
        int16_t& state = toyState(kRobot);
        state = int16_t(state >= kLastToyState ? 0 : state + 1);
        sound = kRobotSound;
        // A press on a part animates the whole robot, so the target is swapped for the robot's own
        // object.
        if (StudioAnimation* robot = objectAt(robotPosition_))
            object = robot;
    } else if (id == kExitDoor) {
        sound = product2or3Present ? kExitSoundOthers : kExitSound;
    } else if (id == kTop) {
        sound = kTopSound;
    } else if (id == kPlant) {
        sound = kPlantSound;
    } else if (isProductDoor(id)) {
        sound = kProductSound;
        // No end link is set for product doors; the chosen door and state 15 carry the choice
        // onwards.
        run.chosenProductDoor = id;
        run.state = 15;
    }
    studioUserFile->recordChanged = 1;
    if (id == kBook) {
        object->resume();
        playCurrent(kBookSound, nullptr);
        return;
    }
    if (sound != 0)
        playCurrent(sound, nullptr);
    object->resume();
}

// Reached from the end of an object's animation, or directly from click when the child presses
// again during a door's animation. Ids other than doors and the book are ignored.
void ClubHouseActivity::doorAction(intptr_t id)
{
    interruptGuide();
    if (!(id >= kExitDoor && id <= kLastProductDoor) && id != kBook)
        return;
    // A door the child hurried through ends its animation with nothing
    // left to do.
    if (isActivityDoor(int32_t(id)) && run.pendingDoor == -id)
        return;
    // The negated id marks the door as taken, so the animation's later end is recognised above and
    // does not change activity twice.
    if (run.pendingDoor == id)
        run.pendingDoor = -run.pendingDoor;
    run.state = 5;
    if (id == kExitDoor) {
        onStudioClose();
    } else if (isActivityDoor(int32_t(id))) {
        const int32_t chosen = int32_t(id) - kCalendarDoor;
        run.selection = chosen;
        // Counts repeats of the same door in a row: 0 the first time, 1 the second.
        if (run.lastSelection == chosen) {
            ++run.repeatCount;
        } else {
            run.lastSelection = chosen;
            run.repeatCount = 0;
        }
        // Activity numbers start at 1, so the calendar door leads to activity 1.
        changeActivity(chosen + 1);
    } else if (isProductDoor(int32_t(id))) {
        startProduct(int32_t(id));
    } else if (id == kBook) {
        run.state = 14;
        openBook();
    }
}

// Shows page 1 of 4. A press on the book and the page timer both lead to nextPage, so the book
// turns and closes by itself if left alone. Page n is visible frame 2n - 1: 1, 3, 5, 7.
void ClubHouseActivity::openBook()
{
    book_ = createAnimation(kBookPages, group_);
    if (!book_)
        return;
    book_->show();
    book_->setTouchy(1);
    book_->setZ(kBookLevel);
    const OMMethodLink<ClubHouseActivity> next(this, &ClubHouseActivity::nextPage);
    book_->setMouseDownLink(&next);
    run.bookPage = 1;
    book_->showVisibleFrame(2 * run.bookPage - 1, true);
    delete pageTimer_;
    pageTimer_ = new DelayedLink(kPageTicks, &next);
}

// Turns the page or, after page 4, closes the book. State 2 and fresh idle timers make each turn
// count as activity.
void ClubHouseActivity::nextPage()
{
    interruptGuide();
    restartIdleTimers();
    run.state = 2;
    // The timer may be the caller: deleting it from its own link is allowed.
    delete pageTimer_;
    pageTimer_ = nullptr;
    if (run.bookPage >= 4 || !book_) {
        run.bookPage = 0;
        // Cleared along with the removal, so no stale pointer to the animation is kept.
        book_ = nullptr;
        removeAnimation(kBookPages, group_);
        return;
    }
    ++run.bookPage;
    book_->showVisibleFrame(2 * run.bookPage - 1, true);
    const OMMethodLink<ClubHouseActivity> next(this, &ClubHouseActivity::nextPage);
    // A new timer for each page gives it the full reading time even when the last one was turned
    // by a press.
    pageTimer_ = new DelayedLink(kPageTicks, &next);
}

// k is 0-3, the range buildScreen hides at the start. If the layout lacks the gag, nothing changes
// and gagPlaying stays as it was.
void ClubHouseActivity::playGag(int32_t k)
{
    const int32_t position = screen_->findObject(int16_t(kFirstGag + k));
    StudioAnimation* gag = objectAt(position);
    if (!gag)
        return;
    run.gagIndex = k;
    run.gagPosition = position;
    playCurrent(int16_t(kFirstGag + k), nullptr);
    const OMMethodLink<ClubHouseActivity> ended(this, &ClubHouseActivity::gagEnded);
    gag->setEndLink(&ended);
    // Set before show, so the gag appears on its first frame and not where it last stopped.
    gag->showVisibleFrame(1, true);
    gag->show();
    gag->resume();
    run.gagPlaying = true;
}

void ClubHouseActivity::gagEnded()
{
    stopGag();
}

// Called both when a gag ends and on presses; the flag makes a second call do nothing.
void ClubHouseActivity::stopGag()
{
    if (!run.gagPlaying)
        return;
    run.gagPlaying = false;
    if (StudioAnimation* gag = objectAt(run.gagPosition))
        gag->hide();
}

void ClubHouseActivity::deleteTimers()
{
    delete longTimer_;
    longTimer_ = nullptr;
    delete shortTimer_;
    shortTimer_ = nullptr;
}

// Deletes before creating, so each kind has at most one timer running, and clears both fired
// flags.
void ClubHouseActivity::restartIdleTimers()
{
    delete longTimer_;
    const OMMethodLink<ClubHouseActivity> longLink(this, &ClubHouseActivity::longIdle);
    longTimer_ = new DelayedLink(kLongIdleTicks, &longLink);
    restartShortTimer();
    longIdleFired_ = false;
}

// Also usable alone: the long timer then keeps counting from where it was.
void ClubHouseActivity::restartShortTimer()
{
    delete shortTimer_;
    const OMMethodLink<ClubHouseActivity> shortLink(this, &ClubHouseActivity::shortIdle);
    shortTimer_ = new DelayedLink(kShortIdleTicks, &shortLink);
    shortIdleFired_ = false;
}

// Runs from the timer's own link, which may delete its timer. Nulling the pointer keeps a later
// restart or teardown from deleting it twice.
void ClubHouseActivity::longIdle()
{
    delete longTimer_;
    longTimer_ = nullptr;
    handler(kLongIdleFired);
}

void ClubHouseActivity::shortIdle()
{
    delete shortTimer_;
    shortTimer_ = nullptr;
    handler(kShortIdleFired);
}
