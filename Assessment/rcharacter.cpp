/*
 * Runs a figure made of child animations: a resting pose, one played animation or speech at a
 * time, and idle fidgets. playAnimation and playSpeech hide the pose, keep a copy of the caller's
 * link and wait for the child's end to reach playEnded, which brings back the pose, fires
 * "finished" and then the link. playedAnimationId_, speechId_ and currentFidget_ record what is
 * running; pausing, visibility and the fidget scheduler all depend on them. addSpeechAnim must
 * register an animation before playSpeech can find its speeches, and a group must exist before
 * addFidget can fill it.
 */
#include "Assessment/rcharacter.h"

#include <cstdlib>
#include <string>

#include "Assessment/dispatchguard.h"
#include "Assessment/locators.h"
#include "Assessment/startupdefaults.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "omutil.h"

namespace {

OMComponentRegistration characterClass("RCharacter", &RCharacter::create);

// Fidget intervals are given in seconds, while getTicks counts in these units.
constexpr uint32_t kTicksPerSecond = 60;

// The runtime generator's range, as the data's intervals expect it.
int32_t fresh()
{
    // The remainder keeps the result between 0 and 32767 on every platform, however large RAND_MAX
    // is.
    return std::rand() % 32768;
}

// A number argument, or the default when it is empty.
int32_t numberOr(const std::string& text, int32_t fallback)
{
    // Only an empty text takes the fallback; an explicit "0" stays 0, so a script can switch off
    // an option that defaults to 1.
    return text.empty() ? fallback : OMScriptNumber(text.c_str());
}

OMCursor* characterCursor()
{
    OMCursor* c = startupDefaults().characterCursor;
    return c ? c : OMTrinket::getDefaultFlyCursor();
}

OMCursor* characterDownCursor()
{
    OMCursor* c = startupDefaults().characterDownCursor;
    return c ? c : OMTrinket::getDefaultDragCursor();
}

} // namespace

RCharacter::RCharacter(int16_t animationId, int32_t x, int32_t y, int32_t z, OMTrinketWorld* world)
    : OMMultiTrinket(world, 2), settlePoseId_(uint16_t(animationId))
{
    setZ(z);
    setCorralled(0);
    setCursor(characterCursor());
    setDragCursor(characterDownCursor());
    // A pose that cannot be made is tolerated: the character then has no kSettlePose child, and
    // the methods that look for it test for null.
    if (OMAnimation* pose = makeAnimation(animationId, x, y)) {
        pose->setRepeatCount(-1);
        addChild(pose, 0, kSettlePose, true);
    }
    const OMMethodLink<RCharacter> task(this, &RCharacter::runFidgets);
    // The hook calls runFidgets from the application's idle time. The character keeps the pointer
    // because its destructor deletes the hook.
    idleTask_ = new OMIdleHook(&task, 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(idleTask_);
}

RCharacter::~RCharacter()
{
    // Dropped first, so nothing in the teardown can run the caller's link.
    completion_.reset();
    // Groups are removed from the back, so no remaining group has to move. removeGroupAt also ends
    // a fidget that is still playing.
    while (!groups_.empty())
        removeGroupAt(groups_.size() - 1);
    speeches_.clear();
    delete idleTask_;
    idleTask_ = nullptr;
    // playEnded asks this guard after firing "finished", since a handler may have deleted the
    // character.
    DispatchGuard<RCharacter>::destroyed(this);
}

OMScriptableObject* RCharacter::create()
{
    const std::string id = OMScriptArgs::next();
    const std::string second = OMScriptArgs::next();
    const std::string third = OMScriptArgs::next();
    const std::string fourth = OMScriptArgs::next();
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    int32_t x = OMAnimation::kStoredPosition, y = OMAnimation::kStoredPosition, z;
    // Two argument forms are told apart by the third one. "7, 5" means id 7 at level 5 in its
    // stored place; "7, 10, 20, 5" means id 7 at x 10, y 20, level 5.
    if (!third.empty()) {
        x = OMScriptCoordinate(second.c_str());
        y = OMScriptCoordinate(third.c_str());
        z = OMScriptNumber(fourth.c_str());
    } else {
        z = OMScriptNumber(second.c_str());
    }
    return new RCharacter(int16_t(OMScriptNumber(id.c_str())), x, y, z, nullptr);
}

void RCharacter::declareInterface()
{
    OMMultiTrinket::declareInterface();
    declareProperty("animateSettled", this, &RCharacter::scriptSetAnimateSettled, &RCharacter::scriptGetAnimateSettled);
    declareProperty("enabled", this, &RCharacter::scriptSetEnabled, &RCharacter::scriptGetEnabled);
    declareProperty("settlePoseID", this, &RCharacter::scriptSetSettlePoseID, &RCharacter::scriptGetSettlePoseID);
    declareMethod("addFidget", this, &RCharacter::scriptAddFidget);
    declareMethod("addFidgetGroup", this, &RCharacter::scriptAddFidgetGroup);
    declareMethod("addSpeechAnim", this, &RCharacter::scriptAddSpeechAnim);
    declareMethod("pause", this, &RCharacter::scriptPause);
    declareMethod("playAnim", this, &RCharacter::scriptPlayAnim);
    declareMethod("playSpeech", this, &RCharacter::scriptPlaySpeech);
    declareMethod("removeFidgetGroup", this, &RCharacter::scriptRemoveFidgetGroup);
    declareMethod("resume", this, &RCharacter::scriptResume);
    declareMethod("setAOCursor", this, &RCharacter::scriptSetAOCursor);
    declareMethod("stop", this, &RCharacter::scriptStop);
    declareEvent("finished");
}

// ---- Animations -------------------------------------------------------------------

OMAnimation* RCharacter::makeAnimation(int16_t animationId, int32_t x, int32_t y)
{
    OMAnimation* animation = newAnimation(animationId, x, y, getWorld());
    if (!animation)
        return nullptr;
    animation->setId(animationId);
    animation->setCursor(characterCursor());
    animation->setDragCursor(characterDownCursor());
    return animation;
}

OMAnimation* RCharacter::child(int32_t childId) const
{
    // The cast gives null both for an id that is not there and for a child that is no animation,
    // so callers need a single test.
    return dynamic_cast<OMAnimation*>(findChild(childId));
}

// A request that cannot be played still counts as finished, so a caller chaining steps on its link
// is not left waiting. The link is cloned and the caller keeps its own.
void RCharacter::fireCallbackNow(const OMLink* callback)
{
    if (callback) {
        std::unique_ptr<OMLink> copy(callback->clone());
        copy->fire();
    }
}

void RCharacter::playAnimation(int16_t animationId, const OMLink* callback, int32_t repeatCount, int32_t stayVisible)
{
    // A running animation or speech is neither interrupted nor followed by this one: the request
    // is dropped and its link runs at once.
    if (isBusy()) {
        fireCallbackNow(callback);
        return;
    }
    // Has to come before the pose is hidden: endFidget shows the pose again when the fidget had
    // replaced it, and both would then be seen together.
    if (currentFidget_)
        endFidget();
    OMAnimation* animation = makeAnimation(animationId, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition);
    if (!animation) {
        fireCallbackNow(callback);
        return;
    }
    if (OMAnimation* pose = child(kSettlePose))
        pose->hide();
    animation->setRepeatCount(repeatCount);
    animation->preloadSounds(-1);
    animation->play();
    const OMMethodLink<RCharacter> ended(this, &RCharacter::playEnded);
    animation->setEndLink(&ended, 1);
    // Read by playEnded and stop: 0 hides the whole character once the animation is over.
    stayVisible_ = stayVisible;
    completion_.reset(callback ? callback->clone() : nullptr);
    // Holds the fixed child id, not the animation's number, and serves as the mark that something
    // is playing; -1 clears it.
    playedAnimationId_ = kPlayedAnimation;
    addChild(animation, 0, kPlayedAnimation, true);
}

void RCharacter::playSpeech(int16_t speechId, const OMLink* callback, int32_t stayVisible, int32_t)
{
    if (isBusy()) {
        fireCallbackNow(callback);
        return;
    }
    const SpeechEntry* entry = nullptr;
    // The first matching entry wins when several registered animations carry the same speech
    // number.
    for (const SpeechEntry& e : speeches_) {
        if (e.speechId == speechId) {
            entry = &e;
            break;
        }
    }
    // An unknown speech leaves the current fidget and the pose untouched.
    if (!entry) {
        fireCallbackNow(callback);
        return;
    }
    if (currentFidget_)
        endFidget();
    // The first speech child of the entry's animation, else the first free
    // id from 1000.
    int32_t id = kFirstSpeech;
    OMAnimation* speech = nullptr;
    // The tag tells which animation a speech child came from. With tags 300 at id 1000 and 301 at
    // 1001, a speech of 301 uses 1001 again, while one of 302 finds 1002 free and is added there.
    for (;; ++id) {
        OMAnimation* c = child(id);
        if (!c)
            break;
        if (c->getTag() == entry->animationId) {
            speech = c;
            break;
        }
    }
    if (speech) {
        // Finished speeches are only hidden, not removed, so the child can be shown again without
        // loading it anew.
        speech->show();
    } else {
        speech = makeAnimation(entry->animationId, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition);
        if (!speech) {
            fireCallbackNow(callback);
            return;
        }
        speech->setTag(entry->animationId);
        addChild(speech, 0, id, true);
    }
    // This is the child id found above, not the speech number; child(speechId_) depends on that.
    speechId_ = id;
    if (OMAnimation* pose = child(kSettlePose))
        pose->hide();
    // One animation can hold many speeches, each in a sequence of its own, so the sequence is
    // chosen anew for every call.
    speech->setSequence(entry->sequence, true);
    speech->showVisibleFrame(1, true);
    // The counterpart is releaseSequenceSounds(-1) in playEnded and stop.
    speech->preloadSounds(-1);
    // play, not resume: a sequence that ran to its end went idle.
    speech->play();
    const OMMethodLink<RCharacter> ended(this, &RCharacter::playEnded);
    speech->setEndLink(&ended, 1);
    stayVisible_ = stayVisible;
    completion_.reset(callback ? callback->clone() : nullptr);
}

void RCharacter::playEnded()
{
    // The handler of "finished" or the caller's link may delete this character. The guard
    // remembers that until leave, so no member is read after a deletion.
    DispatchGuard<RCharacter>::enter();
    if (playedAnimationId_ != -1) {
        playedAnimationId_ = -1;
        removeChild(findChild(kPlayedAnimation));
    } else if (speechId_ != -1) {
        if (OMAnimation* speech = child(speechId_)) {
            speech->hide();
            speech->releaseSequenceSounds(-1);
        }
        speechId_ = -1;
    }
    if (OMAnimation* pose = child(kSettlePose))
        pose->show();
    // Comes after both ids are cleared, because setVisible picks the child to hide by them and
    // would otherwise miss the pose just shown.
    if (!stayVisible_)
        setVisible(0);
    fireEvent("finished");
    if (!DispatchGuard<RCharacter>::isDestroyed(this)) {
        // Taken off first: the callback may start the next animation.
        std::unique_ptr<OMLink> callback = std::move(completion_);
        if (callback)
            callback->fire();
    }
    DispatchGuard<RCharacter>::leave(this);
}

void RCharacter::stop()
{
    if (!isBusy())
        return;
    if (playedAnimationId_ != -1) {
        playedAnimationId_ = -1;
        removeChild(findChild(kPlayedAnimation));
    } else {
        if (OMAnimation* speech = child(speechId_)) {
            speech->hide();
            speech->stop();
            // Goes back to the first frame, so the child does not keep the half-spoken one.
            speech->showVisibleFrame(1, true);
            speech->releaseSequenceSounds(-1);
        }
        speechId_ = -1;
    }
    // Unlike a natural end, a stop drops the caller's link unfired and sends no "finished".
    // Whoever waits for either has to go on by itself.
    completion_.reset();
    if (OMAnimation* pose = child(kSettlePose))
        pose->show();
    if (!stayVisible_)
        setVisible(0);
}

// Picks the one child that is moving, in the same order of precedence as the play state: played
// animation, speech, fidget, then the pose if it is animated. A still pose gives null, as there is
// nothing to pause.
OMAnimation* RCharacter::pauseTarget() const
{
    if (playedAnimationId_ != -1)
        return child(kPlayedAnimation);
    if (speechId_ != -1)
        return child(speechId_);
    if (currentFidget_)
        return child(currentFidget_->childId);
    if (animateSettled_)
        return child(kSettlePose);
    return nullptr;
}

void RCharacter::pause()
{
    if (!paused_) {
        if (OMAnimation* a = pauseTarget())
            a->pause();
    }
    // Set even when nothing was moving, because runFidgets reads it and starts no fidget while it
    // is on.
    paused_ = 1;
}

void RCharacter::resume()
{
    if (paused_) {
        if (OMAnimation* a = pauseTarget())
            a->continuePlay();
    }
    paused_ = 0;
}

void RCharacter::setVisible(int32_t v)
{
    // Asking for the state it already has must not end a fidget, so this returns before anything
    // is touched.
    if (v == isVisible())
        return;
    OMTrinket::setAttribute(4, v);
    // Ended before the target is chosen: endFidget may show the pose, and the code below then
    // gives the pose its proper state.
    if (currentFidget_)
        endFidget();
    // Only the child in use follows the change. Finished speeches and waiting fidgets are children
    // too and must stay hidden when the character appears.
    OMAnimation* target = nullptr;
    if (playedAnimationId_ != -1)
        target = child(kPlayedAnimation);
    else if (speechId_ != -1)
        target = child(speechId_);
    else
        target = child(kSettlePose);
    if (target)
        target->setVisible(v);
}

void RCharacter::addSpeechAnim(int16_t animationId)
{
    const int32_t soundOn = OMAnimation::getDefaultSoundOn();
    // The scan below steps through every sequence only to read it, so sound is off by default
    // meanwhile. The setting is shared by all animations and is put back at the end.
    OMAnimation::setDefaultSoundOn(0);
    if (OMAnimation* scan = makeAnimation(animationId, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition)) {
        for (int32_t s = 0; s < scan->getNumberOfSequences(); ++s) {
            scan->setSequence(s, true);
            for (int32_t p = 0; p <= scan->getLastSeqPos(); ++p) {
                // A sound record carries the speech number in Pad. One with Pad 512 in sequence 2
                // of animation 300 gives the entry {512, 300, 2}, and playSpeech(512) then runs
                // that sequence. A sequence with several sound records can be called by each of
                // their numbers.
                const SequenceStruct* record = scan->getFrameRecord(p);
                if (record && record->Frame == OMAnimation::kSound)
                    speeches_.push_back(SpeechEntry{record->Pad, animationId, s});
            }
        }
        // The scanned copy was never added as a child; playSpeech makes its own when it is first
        // needed.
        delete scan;
    }
    OMAnimation::setDefaultSoundOn(soundOn);
}

// ---- Fidgets ------------------------------------------------------------------------

uint32_t RCharacter::interval(const FidgetGroup& group)
{
    // A group whose maximum is not above its minimum waits its minimum.
    int32_t seconds = group.minimum;
    // The maximum itself is never reached: 5 and 10 give 5 to 9 seconds, so 300 to 540 ticks.
    if (group.maximum > group.minimum)
        seconds += fresh() % (group.maximum - group.minimum);
    // A negative wait becomes 0 before the cast, which would otherwise turn it into an enormous
    // one.
    return uint32_t(seconds < 0 ? 0 : seconds) * kTicksPerSecond;
}

void RCharacter::addFidgetGroup(int32_t groupId, int32_t minimum, int32_t maximum, int32_t noRepeat)
{
    auto group = std::make_unique<FidgetGroup>();
    group->noRepeat = noRepeat;
    group->minimum = minimum;
    group->maximum = maximum;
    group->groupId = groupId;
    // The first wait starts now, so a new group does not fidget at once unless its interval is 0.
    group->due = getTicks() + interval(*group);
    groups_.push_back(std::move(group));
}

void RCharacter::addFidget(int32_t groupId, int16_t animationId, int32_t replacesPose)
{
    FidgetGroup* group = nullptr;
    for (const auto& g : groups_) {
        if (g->groupId == groupId) {
            group = g.get();
            break;
        }
    }
    if (!group)
        return;
    OMAnimation* animation = makeAnimation(animationId, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition);
    if (!animation)
        return;
    // The fidget points back to its group. That pointer stays good when groups_ grows, because the
    // vector holds owning pointers and the groups themselves do not move.
    auto fidget = std::make_unique<Fidget>(Fidget{replacesPose, group, nextFidgetId_++});
    addChild(animation, replacesPose ? 0 : 1, fidget->childId, true);
    animation->hide();
    // It waits, hidden, until the scheduler starts it: a fidget that ran
    // on its own would end the one playing.
    animation->stop();
    // The child id travels with the link, so fidgetFinished can tell which fidget has ended.
    const OMMethodLink<RCharacter> ended(this, &RCharacter::fidgetFinished, fidget->childId);
    animation->setEndLink(&ended, 0);
    // "all" owns the fidgets, while "left" only points to those that may still be picked; both
    // have to be filled.
    group->left.push_back(fidget.get());
    group->all.push_back(std::move(fidget));
}

int32_t RCharacter::getCurrentFidget() const
{
    return currentFidget_ ? currentFidget_->childId : -1;
}

void RCharacter::runFidgets()
{
    const uint32_t now = getTicks();
    FidgetGroup* group = nullptr;
    // At most one group is served per call, the first due one in the order the groups were added.
    for (const auto& g : groups_) {
        if (g->due <= now) {
            group = g.get();
            break;
        }
    }
    if (!group)
        return;
    // A due group that cannot play now gets a whole new wait, so a fidget does not jump in the
    // moment a speech ends.
    if (!isVisible() || isBusy() || currentFidget_ || paused_) {
        group->due = now + interval(*group);
        return;
    }
    if (group->left.empty())
        return;
    const size_t pick = size_t(fresh()) % group->left.size();
    Fidget* fidget = group->left[pick];
    OMAnimation* animation = child(fidget->childId);
    if (!animation)
        return;
    currentFidget_ = fidget;
    // Other fidgets play along with the pose, which then stays visible.
    if (fidget->replacesPose) {
        if (OMAnimation* pose = child(kSettlePose))
            pose->hide();
    }
    animation->show();
    animation->showVisibleFrame(1, true);
    animation->play();
    // Each fidget plays once before any comes again: of A, B and C, picking B leaves A and C, and
    // after the last one all three return. The last of one round may still be the first of the
    // next.
    if (group->noRepeat) {
        group->left.erase(group->left.begin() + std::ptrdiff_t(pick));
        if (group->left.empty())
            for (const auto& f : group->all)
                group->left.push_back(f.get());
    }
}

void RCharacter::fidgetFinished(OMLinkArgument childId)
{
    // An end reported by a fidget that is no longer the current one is ignored, so it cannot cut
    // off its successor.
    if (currentFidget_ && currentFidget_->childId == int32_t(childId))
        endFidget();
}

void RCharacter::endFidget()
{
    Fidget* fidget = currentFidget_;
    if (!fidget)
        return;
    if (OMAnimation* animation = child(fidget->childId)) {
        // Hidden as well as stopped, so it also works for a fidget broken off midway by a speech,
        // an animation or a change of visibility.
        animation->hide();
        animation->stop();
    }
    if (fidget->replacesPose) {
        if (OMAnimation* pose = child(kSettlePose))
            pose->show();
    }
    // The next wait counts from the end of the fidget, so a long one does not use up its own
    // pause.
    fidget->group->due = getTicks() + interval(*fidget->group);
    currentFidget_ = nullptr;
}

void RCharacter::removeGroupAt(size_t index)
{
    FidgetGroup* group = groups_[index].get();
    for (const auto& fidget : group->all) {
        // Ended while its child and group still exist: endFidget looks up the child and writes the
        // group's next due time.
        if (currentFidget_ == fidget.get())
            endFidget();
        removeChild(findChild(fidget->childId));
    }
    // Erasing the group frees its fidgets too, so this comes after the loop over them.
    groups_.erase(groups_.begin() + std::ptrdiff_t(index));
}

void RCharacter::removeFidgetGroup(int32_t groupId)
{
    for (size_t i = 0; i < groups_.size(); ++i) {
        // Ids are not checked for duplicates when groups are added; of several with the same id
        // only the first is removed. An unknown id does nothing.
        if (groups_[i]->groupId == groupId) {
            removeGroupAt(i);
            return;
        }
    }
}

// ---- Script face ----------------------------------------------------------------

void RCharacter::scriptSetAnimateSettled(const char* text)
{
    // Stored even when there is no pose, since pauseTarget reads it as well.
    animateSettled_ = OMScriptNumber(text);
    OMAnimation* pose = child(kSettlePose);
    if (!pose)
        return;
    if (animateSettled_) {
        pose->play();
    } else {
        pose->stop();
        // A stopped pose returns to its first frame and does not freeze wherever it was.
        pose->showVisibleFrame(1, true);
    }
}

void RCharacter::scriptGetAnimateSettled(OMScriptResult& out) { out.setInt(animateSettled_); }
void RCharacter::scriptSetEnabled(const char* text) { setTouchy(OMScriptNumber(text)); }
void RCharacter::scriptGetEnabled(OMScriptResult& out) { out.setInt(isTouchy()); }

void RCharacter::scriptSetSettlePoseID(const char* text)
{
    const int16_t id = int16_t(OMScriptNumber(text));
    OMAnimation* old = child(kSettlePose);
    // The new pose takes over the old one's visibility, so changing it in the middle of a speech
    // does not bring it out beside the speaking child. Without an old pose the character's own
    // state counts.
    const int32_t visible = old ? old->isVisible() : isVisible();
    OMAnimation* pose = makeAnimation(id, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition);
    // If the new pose cannot be made, the old one and its id stay as they were.
    if (!pose)
        return;
    if (old)
        removeChild(old);
    addChild(pose, 0, kSettlePose, true);
    pose->setVisible(visible);
    settlePoseId_ = uint16_t(id);
}

void RCharacter::scriptGetSettlePoseID(OMScriptResult& out) { out.setInt(settlePoseId_); }

void RCharacter::scriptAddFidget()
{
    // The arguments come off OMScriptArgs one by one, so the order of these lines is the order in
    // the script call.
    const int32_t groupId = OMScriptNumber(OMScriptArgs::next());
    const int16_t id = int16_t(OMScriptNumber(OMScriptArgs::next()));
    // Left out, this is 1 and the fidget takes the place of the pose.
    const int32_t replaces = numberOr(OMScriptArgs::next(), 1);
    addFidget(groupId, id, replaces);
}

void RCharacter::scriptAddFidgetGroup()
{
    const int32_t groupId = OMScriptNumber(OMScriptArgs::next());
    const int32_t minimum = OMScriptNumber(OMScriptArgs::next());
    const int32_t maximum = OMScriptNumber(OMScriptArgs::next());
    // Left out, this is 1 and the group goes through all its fidgets before repeating one.
    const int32_t noRepeat = numberOr(OMScriptArgs::next(), 1);
    addFidgetGroup(groupId, minimum, maximum, noRepeat);
}

void RCharacter::scriptAddSpeechAnim() { addSpeechAnim(int16_t(OMScriptNumber(OMScriptArgs::next()))); }

void RCharacter::scriptPlayAnim()
{
    const int16_t id = int16_t(OMScriptNumber(OMScriptArgs::next()));
    const int32_t repeat = numberOr(OMScriptArgs::next(), 1);
    // Left out, this is 1 and the character stays on screen afterwards; a script has to pass 0 to
    // have it vanish.
    const int32_t stay = numberOr(OMScriptArgs::next(), 1);
    playAnimation(id, nullptr, repeat, stay);
}

void RCharacter::scriptPlaySpeech()
{
    const int16_t id = int16_t(OMScriptNumber(OMScriptArgs::next()));
    const int32_t stay = numberOr(OMScriptArgs::next(), 1);
    const int32_t unused = numberOr(OMScriptArgs::next(), 1);
    playSpeech(id, nullptr, stay, unused);
}

void RCharacter::scriptRemoveFidgetGroup() { removeFidgetGroup(OMScriptNumber(OMScriptArgs::next())); }

void RCharacter::scriptSetAOCursor()
{
    // No table maps cursor ids to cursors here: only the cursor under the
    // mouse is looked at again.
    getWorld()->refreshMouseOver(true);
}
