/*
 * Plays a zero-terminated list of numbers as speech, pauses, gestures and cues of a head and an
 * optional body. say() sets the list and update(), called repeatedly, does the work: it takes
 * items while no clip sounds and no pause runs, moves the mouth along the clip's track and blinks
 * otherwise. Clips and gestures report back through end links, which set soundIdle_ or show the
 * body again and so let the list go on. When the list ends a timer starts; on expiry depart()
 * swaps the figures for the away animation, and the next list brings them back through arrive()
 * and arrived() before its first item is taken.
 */
#include "Creative/talkingcharacter.h"

#include "Creative/delayedlink.h"
#include "Creative/lipsynctrack.h"
#include "Creative/randombag.h"
#include "Creative/studioanimations.h"
#include "Creative/studiosounds.h"
#include "omanimation.h"
#include "omlink.h"
#include "omutil.h"

int16_t nameClipId = 0;

namespace {

// Given as dx, it leaves the figures where their animations lie; dy is then ignored too.
constexpr int32_t kKeepPosition = 11111;

bool isPause(int16_t item)
{
    return item >= TalkingCharacter::kLongestPause && item <= -1;
}

bool isGesture(int16_t item)
{
    // Gesture numbers run downwards, so the first is the upper bound and the last the lower.
    return item <= TalkingCharacter::kFirstGesture && item >= TalkingCharacter::kLastGesture;
}

} // namespace

void showAwayAnimation(int16_t id, int32_t group, int32_t dx, int32_t dy)
{
    StudioAnimation* away = createAnimation(id, group);
    if (!away)
        return;
    away->setTouchy(0);
    away->show();
    int32_t x = 0;
    int32_t y = 0;
    // The offsets are added to the animation's own place: at x 100, a dx of 20 puts it at 120.
    away->getPosition(x, y);
    away->setPosition(x + dx, y + dy);
}

TalkingCharacter::TalkingCharacter(int16_t headId, int16_t bodyId, int32_t dx, int32_t dy, int32_t group,
                                   const OMLink* cue)
    : group_(group), dx_(dx), dy_(dy)
{
    init(cue);
    // Body first, then the head in front of it.
    for (int16_t id : {bodyId, headId}) {
        if (id == 0)
            continue;
        createAnimationWithSounds(id, group_);
        OMAnimation* figure = getAnimation(id, group_);
        if (!figure)
            continue;
        if (dx_ != kKeepPosition) {
            int32_t x = 0;
            int32_t y = 0;
            figure->getPosition(x, y);
            figure->setPosition(x + dx_, y + dy_);
        }
        figure->show();
        figure->showVisibleFrame(2, true);
        (id == bodyId ? body_ : head_) = figure;
    }
}

TalkingCharacter::TalkingCharacter(OMAnimation* head, const OMLink* cue) : group_(currentAnimationGroup), head_(head)
{
    init(cue);
}

TalkingCharacter::TalkingCharacter(const OMLink* cue) : group_(currentAnimationGroup)
{
    init(cue);
}

void TalkingCharacter::init(const OMLink* cue)
{
    OMInstallLink(cue_, cue);
    now_ = getMilliseconds();
    nextStep_ = now_ + kStepMs;
}

TalkingCharacter::~TalkingCharacter()
{
    // Must precede the deletion of departure_: stopping an unfinished list starts a departure
    // timer, which would otherwise outlive the character.
    stop();
    delete track_;
    delete departure_;
    delete cue_;
    // A gesture or an arrival that still plays must not call back into a
    // character that has gone.
    for (OMListIterator<StudioAnimationEntry> it(animationEntries()); it.item(); it.next()) {
        StudioAnimation* animation = it.item()->animation;
        if (animation && animation->getEndLink() && animation->getEndLink()->getTarget() == this)
            animation->setEndLink(nullptr);
    }
}

// Only the pointer is kept, so the array must stay valid until the list has run out or is stopped.
// A clip still sounding is not cut off; the new list's first item waits for its end. Dropping the
// timer keeps the figure from leaving in the middle of the new list.
void TalkingCharacter::say(const int16_t* list)
{
    delete departure_;
    departure_ = nullptr;
    list_ = list;
    position_ = 0;
    pause_ = 0;
}

int32_t TalkingCharacter::update()
{
    now_ = getMilliseconds();
    // With the head hidden no item is taken: each call tries arrive() until the head is visible
    // again.
    if (head_ && list_ && !head_->isVisible()) {
        arrive();
        return 0;
    }
    stepList();
    // The signed difference keeps the test right when the millisecond counter wraps: now_ 5 and
    // nextStep_ 0xFFFFFFFB give 10.
    if (int32_t(now_ - nextStep_) > 0) {
        // A pause of -3 reaches 0 after three steps, and stepList() takes no item before that.
        if (pause_ < 0)
            ++pause_;
        nextStep_ += kStepMs;
        // At most one step is made per call, so a small delay is caught up by the following calls;
        // after a long one the schedule restarts from now instead of rushing through the missed
        // steps.
        if (int32_t(now_ - nextStep_) > int32_t(kMostBehindMs))
            nextStep_ = now_ + kStepMs;
        // While a track runs it owns the head's picture, and a blink would overwrite the mouth.
        if (!track_)
            blinkStep();
    }
    return list_ ? 0 : 1;
}

void TalkingCharacter::stepList()
{
    if (soundIdle_ == 1 && pause_ >= 0 && list_) {
        if (list_[position_] == 0) {
            list_ = nullptr;
            if (!departure_)
                startDepartureTimer();
        } else {
            takeItems();
        }
    }
    if (track_ && track_->isDue(now_)) {
        int16_t cel = track_->nextCel();
        // -1 marks the track's end; cel 0, picture 1, then becomes the resting face.
        if (cel == -1) {
            delete track_;
            track_ = nullptr;
            cel = 0;
        }
        if (head_)
            head_->showVisibleFrame(cel + 1, true);
    }
}

bool TalkingCharacter::takeItems()
{
    int16_t item = 0;
    do {
        // The list's 0 ends the step too: a cue or gesture before it takes
        // nothing past the end.
        if (list_[position_] == 0)
            return true;
        item = list_[position_];
        if (item == kCueItem) {
            // A cue without its number: the list ends there.
            if (list_[++position_] == 0)
                return true;
            OMFireLink(cue_, list_[position_]);
        } else if (item == kNameItem) {
            item = nameClipId;
        }
        // Stored after the name item is replaced, so that stop() ends the clip that really plays.
        // A nameClipId of 0 plays no clip.
        item_ = item;
        if (item < 1) {
            if (isPause(item)) {
                pause_ = item;
            } else if (isGesture(item) && body_) {
                // position_ has not moved, so a later update() tries this same gesture again once
                // gestureEnded() has shown the body.
                if (!body_->isVisible())
                    return false;  // the gesture before it still plays
                startGesture(item);
            }
            // A count of 1 makes blinkStep() act at once instead of waiting out the current
            // interval.
            blink_ = 1;
            blinkStep();
        } else {
            sayClip(item);
        }
        ++position_;
    } while (item < kStepEnd);
    return true;
}

void TalkingCharacter::sayClip(int16_t id)
{
    if (head_) {
        delete track_;
        track_ = new LipSyncTrack(id);
    }
    keepSoundResident(id);
    const OMMethodLink<TalkingCharacter> ended(this, &TalkingCharacter::clipEnded, id);
    // Cleared before playing: done afterwards, it would undo the 1 that clipEnded() sets for a
    // clip that fails, and the list would never go on.
    soundIdle_ = 0;
    // A clip that cannot play has ended at once: the list goes on.
    if (!playCurrent(id, &ended))
        clipEnded(id);
    if (track_)
        track_->start(now_);
}

bool TalkingCharacter::startGesture(int16_t item)
{
    // Item -n plays animation n. It is looked up before the body is hidden, so a missing one
    // leaves the body in view and the list continues.
    const int16_t id = int16_t(-item);
    createAnimationWithSounds(id, group_);
    OMAnimation* gesture = getAnimation(id, group_);
    if (!gesture)
        return false;
    int32_t x = 0;
    int32_t y = 0;
    body_->getPosition(x, y);
    gesture->setPosition(x, y);
    gesture->setZ(depth_);
    gesture->show();
    // The hidden body is also the sign takeItems() uses for a gesture still playing.
    body_->hide();
    const OMMethodLink<TalkingCharacter> ended(this, &TalkingCharacter::gestureEnded, id);
    gesture->setEndLink(&ended);
    gesture->playFromStart();
    return true;
}

void TalkingCharacter::blinkStep()
{
    if (!head_ || blink_ <= 0)
        return;
    if (--blink_ != 0)
        return;
    // When getVisibleFrame() gives 1, picture 2 is shown for one step; from 2 or more it returns
    // to picture 1 and waits kBlinkSteps steps.
    int32_t picture = head_->getVisibleFrame() + 1;
    if (picture < 3) {
        blink_ = 1;
    } else {
        picture = 1;
        blink_ = kBlinkSteps;
    }
    head_->showVisibleFrame(picture, true);
    head_->pause();
}

void TalkingCharacter::arrive()
{
    OMAnimation* away = getAnimation(awayId, group_);
    // The away animation is hidden below, so the repeated calls from update() stop here while the
    // arrival plays.
    if (!away || !away->isVisible())
        return;
    int32_t x = 0;
    int32_t y = 0;
    away->getPosition(x, y);
    away->pause();
    away->showVisibleFrame(1, true);
    away->hide();
    // Only the default kArrivalId gets a random offset; any other id is played as given.
    const int16_t id = arrivalId == kArrivalId ? int16_t(kArrivalId + randomExcept(2, -1)) : arrivalId;
    createAnimationWithSounds(id, group_);
    OMAnimation* arrival = getAnimation(id, group_);
    if (!arrival) {
        // Without an arrival animation the figures appear at once, or the list would wait forever.
        arrived(id);
        return;
    }
    const OMMethodLink<TalkingCharacter> done(this, &TalkingCharacter::arrived, id);
    arrival->setEndLink(&done);
    arrival->showVisibleFrame(1, true);
    arrival->setPosition(x, y);
    arrival->setZ(depth_);
    arrival->show();
    arrival->playFromStart();
    playSoundOnce(id, currentSoundOwner);
}

void TalkingCharacter::arrived(OMLinkArgument id)
{
    if (OMAnimation* arrival = getAnimation(int16_t(id), group_)) {
        arrival->hide();
        removeAnimation(int16_t(id), group_);
    }
    // Shown again beside the figures, because the next arrive() does nothing unless it is visible.
    if (OMAnimation* away = getAnimation(awayId, group_)) {
        away->setZ(depth_);
        away->show();
    }
    show();
}

void TalkingCharacter::startDepartureTimer()
{
    const OMMethodLink<TalkingCharacter> expired(this, &TalkingCharacter::depart);
    departure_ = new DelayedLink(kDepartureTicks, &expired);
}

void TalkingCharacter::depart()
{
    // Deleting the timer from its own link is allowed.
    delete departure_;
    // Cleared even when the figure cannot leave, so that the end of a later list can start a new
    // timer.
    departure_ = nullptr;
    OMAnimation* away = getAnimation(awayId, group_);
    if (!head_ || !head_->isVisible() || !away)
        return;
    away->setZ(depth_);
    away->showVisibleFrame(2, true);
    away->resume();
    playSoundOnce(awayId, currentSoundOwner);
    head_->hide();
    if (body_)
        body_->hide();
}

void TalkingCharacter::clipEnded(OMLinkArgument id)
{
    stopSound(int16_t(id), currentSoundOwner);
    removeSound(int16_t(id), currentSoundOwner);
    // The next item is not taken here but by the next update().
    soundIdle_ = 1;
}

void TalkingCharacter::gestureEnded(OMLinkArgument id)
{
    if (OMAnimation* gesture = getAnimation(int16_t(id), group_)) {
        gesture->hide();
        if (body_)
            body_->show();
        removeAnimation(int16_t(id), group_);
    } else if (body_) {
        // The body returns even when the gesture's animation is already gone; left hidden, it
        // would block the list at its next gesture.
        body_->show();
    }
}

void TalkingCharacter::stop()
{
    if (soundIdle_ == 0) {
        const int16_t clip = item_;
        stopSound(clip, currentSoundOwner);
        removeSound(clip, currentSoundOwner);
        soundIdle_ = 1;
    }
    if (list_) {
        // An interrupted list ends like a finished one, with the figure leaving after the delay. A
        // gesture under way is left to play out.
        list_ = nullptr;
        if (!departure_)
            startDepartureTimer();
    }
    if (track_) {
        delete track_;
        track_ = nullptr;
        // Takes the head off its mouth picture at once and sets the blinking going again.
        blink_ = 1;
        blinkStep();
    }
}

int32_t TalkingCharacter::isShown()
{
    return head_ ? head_->isVisible() : 0;
}

void TalkingCharacter::setDepth(int32_t z)
{
    // Kept for the gestures, arrivals and away animation, which are given this depth when they are
    // shown.
    depth_ = z;
    if (head_)
        head_->setZ(z);
    if (body_)
        body_->setZ(z);
}

void TalkingCharacter::hide()
{
    if (head_)
        head_->hide();
    if (body_)
        body_->hide();
    // A timer left running would send the figure away if show() came before it expired.
    delete departure_;
    departure_ = nullptr;
}

void TalkingCharacter::show()
{
    if (head_)
        head_->show();
    if (body_)
        body_->show();
}

void TalkingCharacter::setCue(const OMLink* link)
{
    OMInstallLink(cue_, link);
}
