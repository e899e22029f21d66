// The game's stage: its objects, the scenery it scrolls and draws, the
// plane, the engine sounds, the exit dialog and the teardown.
#include "Assessment/rassess.h"

#include "Assessment/descriptorfile.h"
#include "Assessment/locators.h"
#include "Assessment/dispatchguard.h"
#include "Assessment/rcharacter.h"
#include "Assessment/rqueue.h"
#include "Assessment/soundlog.h"
#include "formats/descriptor.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcomponent.h"
#include "omistream.h"
#include "omtworld.h"
#include "omutil.h"
#include "omwave.h"
#include "rhotspot.h"

namespace {

OMComponentRegistration assessClass("RAssess", &RAssess::create);

// Given as both x and y when the caller has no place for a trinket; makeAnimation then leaves the
// animation at its stored place.
constexpr int32_t kNotGiven = 11111;
// The first two numbers equal the starting sceneryX_ of 40 and sceneryY_ of 0, so the scenery
// begins at the corner of the game's bounds. draw() clips to this same area.
const OMRect kGameBounds(40, 0, 570, 272);

// Accepts null, so the constructor can pass whatever makeAnimation returned without testing it. A
// negative z leaves the animation's own level alone; -1 is used for that.
void setUp(OMAnimation* animation, int32_t visible, int32_t touchy, int32_t z)
{
    if (!animation)
        return;
    animation->setMovable(0);
    animation->setTouchy(touchy);
    if (z >= 0)
        animation->setZ(z);
    animation->setVisible(visible);
}

} // namespace

OMScriptableObject* RAssess::create()
{
    return new RAssess(OMTrinketWorld::getDefaultWorld());
}

// Nothing here insists on its resources. Without a descriptor listNumber answers -1, and an
// animation that could not be made stays null, which the later steps test for.
RAssess::RAssess(OMTrinketWorld* world) : OMTrinket(world, 2), descriptor_(currentDescriptor())
{
    exitButton_ = makeAnimation("ExitButton", 1);
    setUp(exitButton_, 1, 1, -1);
    if (exitButton_) {
        const OMMethodLink<RAssess> pressed(this, &RAssess::exitPressed);
        exitButton_->setMouseDownLink(&pressed);
    }
    finishAnimation_ = makeAnimation("Finish", 1);
    setUp(finishAnimation_, 0, 1, 101);
    if (OMAnimationStreamHook loader = OMAnimation::getSoundHook()) {
        const int32_t id = listNumber("Horn", 2);
        // The stream is kept beside the sound because freeSound has to delete both. With no
        // loader, or an id of 0 or less, the slot simply stays empty.
        if (id > 0 && (hornSound_.stream = loader(int16_t(id))))
            hornSound_.sound = new OMWaveSound(hornSound_.stream, 0);
    }
    scenery_ = makeAnimation("Scenery", 1);
    // The scenery starts invisible because draw() paints its current frame itself through
    // drawImageTo.
    setUp(scenery_, 0, 0, -1);
    sceneryFrame_ = 1;
    rightAnswer_ = makeAnimation("RightAnswer", 1);
    setUp(rightAnswer_, 0, 1, 160);
    for (int32_t i = 0; i < 4; ++i) {
        corners_[i] = makeAnimation("Corners", i + 1);
        setUp(corners_[i], 0, 1, 180);
    }
    // Entries 1, 3 and 4 of this list are animations; entry 2 is the arrival sound, which
    // planeArrive plays.
    planeArrival_ = makeAnimation("PlaneAnims", 1);
    setUp(planeArrival_, 0, 0, 120);
    planeLoop_ = makeAnimation("PlaneAnims", 3);
    setUp(planeLoop_, 0, 0, 120);
    planeDeparture_ = makeAnimation("PlaneAnims", 4);
    setUp(planeDeparture_, 0, 0, 120);

    setBounds(kGameBounds);
    setClipRect(kGameBounds);
    setTouchy(0);
    setMovable(0);
    toBack();

    const int32_t character = listNumber("HelpChar", 1);
    helpCharacter_ = new RCharacter(int16_t(character), kNotGiven, kNotGiven, 200, world);
    helpCharacter_->addSpeechAnim(int16_t(listNumber("HelpChar", 2)));
    helpCharacter_->setMovable(0);
    helpCharacter_->setVisible(1);

    horn_ = makeAnimation("Horn", 1);
    setUp(horn_, 1, 1, -1);
    hornEnabled_ = false;
    if (horn_) {
        const OMMethodLink<RAssess> click(this, &RAssess::hornClick);
        horn_->setMouseDownLink(&click);
    }

    // Entries 1 to 4 of the named list give the spot's rectangle. A negative z keeps the level the
    // spot was made with and skips putting it back into the world's list.
    const auto hotSpot = [this, world](const char* list, int32_t z, void (RAssess::*click)()) {
        auto* spot = new RHotSpot(OMRect(listNumber(list, 1), listNumber(list, 2), listNumber(list, 3),
                                         listNumber(list, 4)),
                                  0, world);
        spot->setMovable(0);
        if (z >= 0) {
            // A hot spot keeps its place in the list when its level changes:
            // it is put where its level belongs.
            spot->setZ(z);
            world->getTrinkets().remove(spot);
            world->getTrinkets().add(spot);
        }
        spot->setVisible(1);
        spot->setTouchy(1);
        const OMMethodLink<RAssess> link(this, click);
        spot->setMouseDownLink(&link);
        return spot;
    };
    answerSpot_ = hotSpot("AnswerHS", 141, &RAssess::answerSpotClick);
    problemSpot_ = hotSpot("ProblemHS", -1, &RAssess::problemClick);

    const OMMethodLink<RAssess> introDone(this, &RAssess::introDone);
    playNamedSpeech("IntroSpeech", &introDone);

    markDirty();
    setTouchy(1);
    markDirty();
    setVisible(1);
}

RAssess::~RAssess()
{
    // The guard is told first, so a "goToConfirmation" dispatch that ends with the script dropping
    // the game can still report that the game is gone.
    DispatchGuard<RAssess>::destroyed(this);
    if (OMTrinketWorld* world = getWorld()) {
        if (OMCanvas* canvas = world->getOffscreenCanvas()) {
            canvas->setFillColor(OMColor(0, 0, 0));
            canvas->drawRect(OMRect(0, 0, canvas->getWidth(), canvas->getHeight()));
        }
        world->setWholeUpdate(0);
    }
    // The queue first: its speech must not outlive the character quietly.
    delete actionQueue_;
    actionQueue_ = nullptr;
    delete exitButton_;
    delete rightAnswer_;
    delete finishAnimation_;
    for (OMAnimation* corner : corners_)
        delete corner;
    delete scenery_;
    delete helpCharacter_;
    delete problemPicture_;
    delete horn_;
    landedLink_.reset();
    for (OMAnimation* slot : answerSlots_)
        delete slot;
    delete answerSpot_;
    delete problemSpot_;
    // The sounds go through freeSound and not a plain delete: the engine's stopped link would
    // otherwise be able to call engineStarted on a game that is being taken down.
    freeSound(hornSound_);
    freeSound(effectSound_);
    freeSound(engineSound_);
    delete planeArrival_;
    delete planeLoop_;
    delete planeDeparture_;
    // These are null unless the game is dropped while the exit dialog is open, since closeDialog
    // clears them.
    for (OMAnimation* piece : dialog_)
        delete piece;
}

void RAssess::declareInterface()
{
    declareEvent("goToConfirmation");
    declareEvent("goToExit");
    declareEvent("update");
}

OMAnimation* RAssess::makeAnimation(const char* list, int32_t n)
{
    return animationOf(listNumber(list, n));
}

OMAnimation* RAssess::animationOf(int32_t id)
{
    return newAnimation(id, kNotGiven, kNotGiven, getWorld());
}

int32_t RAssess::listNumber(const char* list, int32_t n) const
{
    // The -1 for a missing descriptor counts as "no resource" further on: playSound loads nothing
    // for ids of 0 or less.
    return descriptor_ ? descriptor_->number(list, n) : -1;
}

void RAssess::freeSound(Sound& slot)
{
    if (slot.sound) {
        slot.sound->setStoppedLink(nullptr);
        delete slot.sound;
    }
    // The stream goes after the sound that was built on it. Clearing the slot afterwards makes a
    // second call harmless, which playSound relies on when it frees a slot that may be empty.
    delete slot.stream;
    slot = Sound();
}

void RAssess::playSound(Sound& slot, int32_t id, int32_t repeat, const OMLink* stopped, int32_t volume)
{
    // Whatever the slot was playing is cut off here and its stopped link does not run, so starting
    // a new sound never triggers the old one's next step.
    freeSound(slot);
    OMAnimationStreamHook loader = OMAnimation::getSoundHook();
    slot.stream = id > 0 && loader ? loader(int16_t(id)) : nullptr;
    if (!slot.stream) {
        if (stopped) {
            // Running the link here keeps the game going without the sound: if the engine's start
            // sound cannot be loaded, engineStarted still runs and the first skill begins.
            std::unique_ptr<OMLink> link(stopped->clone());
            link->fire();
        }
        return;
    }
    slot.sound = new OMWaveSound(slot.stream, 0);
    slot.sound->open();
    slot.sound->setRepeat(repeat);
    if (volume >= 0)
        slot.sound->setVolume(volume);
    slot.sound->setStoppedLink(stopped);
    // Its end may run the next step: nothing follows the play.
    playLogged(slot.sound, id);
}

void RAssess::playWithEnd(OMAnimation* animation, void (RAssess::*step)())
{
    // A missing animation must not stall the flow. Without planeArrival_, for example, planeArrive
    // goes straight on to problemStart. Callers therefore have to finish their own work before
    // calling this.
    if (!animation) {
        (this->*step)();
        return;
    }
    const OMMethodLink<RAssess> end(this, step);
    animation->setEndLink(&end);
    animation->playFromStart();
}

// ---- tick and draw ------------------------------------------------------------

void RAssess::tick()
{
    // The signed difference stays right when the tick counter wraps: with a frame due at 5 and the
    // counter at 0xFFFFFFFE it gives -7, so the frame still waits.
    if (held_ || !scenery_ || scrollSpeed_ == 0 || int32_t(getTicks() - nextFrameDue_) < 0)
        return;
    sceneryFrame_ = sceneryFrame_ == kSceneryFrames ? 1 : sceneryFrame_ + 1;
    markDirty();
    bool landed = false;
    // Speed changes on odd frames only, so once every two frames. Taking off goes from 6 to 30 in
    // 24 such steps.
    if (scrollMode_ == 1 && scrollSpeed_ != 30 && sceneryFrame_ % 2 == 1) {
        ++scrollSpeed_;
    } else if (scrollMode_ == 2 && sceneryFrame_ % 2 == 1) {
        // Landing from 30 takes 26 steps down to 4, and the next odd frame stops the scenery
        // altogether instead of crawling through 3, 2 and 1.
        if (scrollSpeed_ > 4) {
            --scrollSpeed_;
        } else {
            scrollSpeed_ = 0;
            scrollMode_ = 0;
            landed = true;
        }
    }
    // Whole-number division: speed 6 waits 10 ticks, 7 waits 8, and 21 to 30 all wait 2. The test
    // also keeps a landed scenery from dividing by zero.
    if (scrollSpeed_ != 0)
        nextFrameDue_ = getTicks() + uint32_t(60 / scrollSpeed_);
    // A copy is fired because the step may call setLandedLink, which would delete the link while
    // it runs. It comes last, after the speed and mode have been settled.
    if (landed && landedLink_) {
        std::unique_ptr<OMLink> link(landedLink_->clone());
        link->fire();
    }
}

void RAssess::draw()
{
    // Also under the exit dialog: the game stays drawn as it stands.
    if (!scenery_)
        return;
    OMRect clip = getBounds();
    clip &= getClipRect();
    // When only part is damaged, the clip shrinks to the box around the damage, so the rest is not
    // painted again.
    if (drawState() == kPartlyDamaged)
        clip &= redrawRegion().boundingBox();
    OMCanvas* canvas = getCanvas();
    // sceneryFrame_ counts from 1 to 16 while drawImageTo counts from 0, so frame 16 draws image
    // 15.
    scenery_->drawImageTo(sceneryFrame_ - 1, sceneryX_, sceneryY_, canvas, clip);
    // The corners are painted after the scenery so that they lie on top of it.
    for (OMAnimation* corner : corners_) {
        if (corner)
            corner->drawImageTo(0, corner->getX(), corner->getY(), canvas, clip);
    }
}

void RAssess::setLandedLink(const OMLink* link)
{
    // The game keeps its own clone, so callers such as landScenery may pass a link that lives on
    // their stack. Null clears it.
    landedLink_.reset(link ? link->clone() : nullptr);
}

// ---- plane and scenery --------------------------------------------------------

void RAssess::planeArrive()
{
    if (planeDeparture_)
        planeDeparture_->setVisible(0);
    if (planeArrival_)
        planeArrival_->setVisible(1);
    playSound(effectSound_, listNumber("PlaneAnims", 2), 1, nullptr);
    // Must stay the last step: without an arrival animation problemStart runs inside this call.
    playWithEnd(planeArrival_, &RAssess::problemStart);
}

void RAssess::planeLoop()
{
    if (planeArrival_)
        planeArrival_->setVisible(0);
    if (!planeLoop_)
        return;
    planeLoop_->setVisible(1);
    // The end of each round calls this method again, so the plane keeps looping until its end link
    // is replaced or cleared, as leave() does.
    const OMMethodLink<RAssess> again(this, &RAssess::planeLoop);
    planeLoop_->setEndLink(&again);
    planeLoop_->playFromStart();
}

void RAssess::planeDepart()
{
    if (planeDeparture_)
        planeDeparture_->setVisible(1);
    playWithEnd(planeDeparture_, &RAssess::nextProblem);
}

void RAssess::startScenery()
{
    // Speed 6 makes the first frame due after 10 ticks; mode 1 then lets tick() raise the speed.
    scrollSpeed_ = 6;
    nextFrameDue_ = getTicks() + 60 / 6;
    scrollMode_ = 1;
    const OMMethodLink<RAssess> started(this, &RAssess::engineStarted);
    playSound(engineSound_, listNumber("EngineSnds", 3), 1, &started);
}

void RAssess::landScenery()
{
    for (OMAnimation* corner : corners_) {
        if (corner)
            corner->setVisible(1);
    }
    scrollMode_ = 2;
    // The link is in place before the scenery slows down, since tick() fires it on the very frame
    // where the speed drops to 0.
    const OMMethodLink<RAssess> landed(this, &RAssess::landed);
    setLandedLink(&landed);
    playSound(engineSound_, listNumber("EngineSnds", 2), 1, nullptr);
    // A scenery that does not move lands at once.
    if (!scenery_ || scrollSpeed_ == 0)
        this->landed();
}

void RAssess::engineStarted()
{
    // Reached when the engine's start sound ends. The running sound takes over the same slot, so
    // landScenery can later replace it by the landing sound.
    playSound(engineSound_, listNumber("EngineSnds", 1), -1, nullptr, 50);
    if (helpCharacter_) {
        const OMMethodLink<RAssess> click(this, &RAssess::helpClick);
        helpCharacter_->setMouseDownLink(&click);
    }
    helpEnabled_ = false;
    firstSkill();
}

// ---- the exit dialog ----------------------------------------------------------

void RAssess::exitPressed()
{
    // A press while the dialog opens or is open does nothing.
    if (dialogOpen_ || dialogOpening_)
        return;
    // Covers the time between the press and the end of the button's animation, when dialogOpen_ is
    // still false and a second press could start everything again.
    dialogOpening_ = true;
    // The game is held before the click sound starts. holdGame leaves out the exit button and
    // effectSound_, so the press can still be seen and heard and can reach openExitDialog.
    holdGame();
    playSound(effectSound_, listNumber("ClickSound", 1), 1, nullptr);
    playWithEnd(exitButton_, &RAssess::openExitDialog);
}

void RAssess::openExitDialog()
{
    if (exitButton_)
        exitButton_->setEndLink(nullptr);
    // The click sound is dropped before the general pause, so resumeAll in closeDialog has no
    // half-played click to continue.
    freeSound(effectSound_);
    OMSound::pauseAll();
    OMTrinketWorld* world = getWorld();
    // Each trinket's own refusal bits and the world's default are put
    // aside, to be given back when the dialog closes.
    savedDefaultFlags_ = world->getDefaultTrinketFlags();
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next())
        t->setModalFlags(t->getFlags() & kInputBlockFlags);
    world->setTrinketFlags(kInputBlockFlags, nullptr);

    dialog_[0] = makeAnimation("ExitDialog", 1);
    setUp(dialog_[0], 1, 0, 220);
    // The order follows the list: entry 2 of "ExitDialog" gets leave, entry 3 gets stay.
    void (RAssess::*clicks[2])() = {&RAssess::leave, &RAssess::stay};
    for (int32_t i = 1; i <= 2; ++i) {
        dialog_[i] = makeAnimation("ExitDialog", i + 1);
        if (!dialog_[i])
            continue;
        setUp(dialog_[i], 1, 1, 221);
        dialog_[i]->setForever(-1);
        dialog_[i]->play();
        const OMMethodLink<RAssess> click(this, clicks[i - 1]);
        dialog_[i]->setMouseDownLink(&click);
    }
    // The pieces have to answer the mouse while everything around them refuses it, so the block
    // bits are taken off them last.
    for (OMAnimation* piece : dialog_) {
        if (piece)
            piece->clearFlags(kInputBlockFlags);
    }
    dialogOpening_ = false;
    dialogOpen_ = true;
    markDirty();
}

void RAssess::closeDialog()
{
    // The pieces go first, so the loop that gives the flags back no longer meets them.
    for (OMAnimation*& piece : dialog_) {
        delete piece;
        piece = nullptr;
    }
    OMSound::resumeAll();
    OMTrinketWorld* world = getWorld();
    world->clearTrinketFlags(kInputBlockFlags, nullptr);
    world->setDefaultTrinketFlags(savedDefaultFlags_);
    for (OMListIterator<OMTrinket> it(world->getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        // A negative value means nothing was saved for this trinket, for instance because it was
        // made while the dialog was open. Saved values lie between 0 and 0x3af, so -1 cannot be
        // mistaken for one.
        if (t->getModalFlags() < 0)
            continue;
        t->setFlags(t->getModalFlags());
        t->setModalFlags(-1);
    }
    dialogOpen_ = false;
    markDirty();
}

void RAssess::holdGame()
{
    // A second hold would empty heldAnimations_ and find its members already paused, so
    // releaseGame would never continue them.
    if (held_)
        return;
    held_ = true;
    if (actionQueue_)
        actionQueue_->pause();
    if (helpCharacter_)
        helpCharacter_->pause();
    heldAnimations_.clear();
    for (OMAnimation* animation : {planeArrival_, planeLoop_, planeDeparture_, rightAnswer_, finishAnimation_, horn_,
                                   problemPicture_, answerSlots_[0], answerSlots_[1], answerSlots_[2],
                                   answerSlots_[3]}) {
        bool playing = false;
        // Only animations that are really running are noted, so releaseGame does not start one
        // that was standing still.
        if (animation && animation->isPlaying(&playing) && playing) {
            animation->pause();
            heldAnimations_.push_back(animation);
        }
    }
    // The engine is the game's sound: the end of its start sound is the
    // game's next step.
    if (engineSound_.sound && !engineSound_.sound->isPaused())
        engineSound_.sound->pause();
    // The remaining wait is kept, not the due time: a frame due at 1010 and held at 1004 keeps 6
    // ticks, and a release at 5000 makes it due at 5006. An overdue frame keeps 0.
    const int32_t left = int32_t(nextFrameDue_ - getTicks());
    heldFrameTicks_ = left > 0 ? uint32_t(left) : 0;
}

void RAssess::releaseGame()
{
    if (!held_)
        return;
    held_ = false;
    nextFrameDue_ = getTicks() + heldFrameTicks_;
    for (OMAnimation* animation : heldAnimations_)
        animation->continuePlay();
    heldAnimations_.clear();
    // stay() calls closeDialog first, whose resumeAll may already have set the engine going, hence
    // the test.
    if (engineSound_.sound && engineSound_.sound->isPaused())
        engineSound_.sound->resume();
    if (helpCharacter_)
        helpCharacter_->resume();
    if (actionQueue_)
        actionQueue_->resume();
}

void RAssess::stay()
{
    closeDialog();
    releaseGame();
}

void RAssess::leave()
{
    closeDialog();
    clearGates();
    // The game stays held: nothing of it moves until the script drops it.
    heldAnimations_.clear();
    if (actionQueue_)
        actionQueue_->halt();
    scrollSpeed_ = 0;
    freeSound(effectSound_);
    // No step of the game runs on: the engine start's end, the plane's and
    // the other animations' ends, the landing.
    freeSound(engineSound_);
    landedLink_.reset();
    for (OMAnimation* animation : {planeArrival_, planeLoop_, planeDeparture_, rightAnswer_, horn_, finishAnimation_}) {
        if (animation)
            animation->setEndLink(nullptr);
    }
    // The results are written before the event fires, because the script may drop the game in
    // answer to it; nothing may touch the game after that.
    writeAssessmentResults();
    goToConfirmation();
}

bool RAssess::goToConfirmation()
{
    return DispatchGuard<RAssess>::fire(this, "goToConfirmation");
}
