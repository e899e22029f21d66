// OMAnimation: the sounds that sequences name, their entries shared by the
// copies of an animation, and the callbacks of the sounds they play.
#include "omanimation.h"

#include "omistream.h"
#include "omwave.h"

// Keeps the sounds of an animation in the list sounds_, one entry per sound id, found by a linear
// search that gives null for an unknown id. getSound fills the list on demand, and the preload
// methods do so ahead of time by walking the sound records. records_ and lastSeqPos_ describe the
// selected sequence, so methods working on another one select it and then go back. Started and
// stopped callbacks count the sounds in play, and an end held back by endDeferred_ is reported
// when that count returns to zero.
OMAnimationItem* OMAnimation::findItem(int16_t id) const
{
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next())
        if (it.item()->id == id)
            return it.item();
    return nullptr;
}

OMWaveSound* OMAnimation::getSound(int16_t id)
{
    // A known id returns the existing sound without asking the hook. A failed load leaves no entry
    // behind, so the next request tries again.
    if (OMAnimationItem* item = findItem(id))
        return item->sound;
    if (!sSoundHook_)
        return nullptr;
    OMIStream* stream = sSoundHook_(id);
    if (!stream)
        return nullptr;
    auto* item = new OMAnimationItem(new OMWaveSound(stream, 1), stream, id);
    sounds_.append(item);
    return item->sound;
}

void OMAnimation::preloadSounds(int32_t n)
{
    // With sound off nothing is loaded.
    if (!soundOn_)
        return;
    const int32_t current = sequence_;
    n = resolveSequence(n);
    setSequence(n, false);
    // In a sound record Pad holds the sound's id. An id named twice is loaded once, because
    // getSound finds the first entry.
    for (int32_t p = 0; p < lastSeqPos_; ++p)
        if (records_[p].Frame == kSound)
            getSound(records_[p].Pad);
    setSequence(current, false);
}

void OMAnimation::preloadAllSounds()
{
    if (!soundOn_)
        return;
    const int32_t current = sequence_;
    for (int32_t s = 0; s < numberOfSequences_; ++s) {
        setSequence(s, false);
        // Here -1 stands for the sequence selected just before.
        preloadSounds(-1);
    }
    setSequence(current, false);
}

void OMAnimation::releaseSequenceSounds(int32_t n)
{
    // Entries may be in use by other copies, so they are deleted only for the last user. Otherwise
    // they just leave this list.
    const bool lastUser = isLastUser();
    const int32_t current = sequence_;
    setSequence(resolveSequence(n), false);
    for (int32_t p = 0; p < lastSeqPos_; ++p) {
        if (records_[p].Frame != kSound)
            continue;
        while (OMAnimationItem* item = findItem(records_[p].Pad)) {
            sounds_.remove(item);
            if (lastUser)
                delete item;
        }
    }
    setSequence(current, false);
}

void OMAnimation::releaseSounds()
{
    sounds_.clear(isLastUser());
}

void OMAnimation::disconnectSounds()
{
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next()) {
        OMWaveSound* sound = it.item()->sound;
        // Other copies may have put their own links on a shared sound, so only links that point to
        // this animation are removed.
        if (sound->getStartedLink() && sound->getStartedLink()->getTarget() == this)
            sound->setStartedLink(nullptr);
        if (sound->getStoppedLink() && sound->getStoppedLink()->getTarget() == this)
            sound->setStoppedLink(nullptr);
    }
}

OMWaveSound* OMAnimation::findFirstSoundRecord(int16_t* id, int32_t* frame)
{
    // The next search starts one past the cursor, so -1 makes it begin at record 0.
    sSoundCursor_ = -1;
    return findNextSoundRecord(id, frame);
}

OMWaveSound* OMAnimation::findNextSoundRecord(int16_t* id, int32_t* frame)
{
    for (int32_t p = sSoundCursor_ + 1; p < lastSeqPos_; ++p) {
        if (records_[p].Frame != kSound)
            continue;
        sSoundCursor_ = p;
        // The frame number is one more than the pictures before the sound: picture, picture, sound
        // gives 3. A null result with a frame above 0 means the sound is named but not loaded,
        // while frame 0 marks the end of the search.
        int32_t pictures = 0;
        for (int32_t q = 0; q < p; ++q)
            if (records_[q].Frame >= 0)
                ++pictures;
        if (id)
            *id = records_[p].Pad;
        if (frame)
            *frame = pictures + 1;
        OMAnimationItem* item = findItem(records_[p].Pad);
        return item ? item->sound : nullptr;
    }
    // Leaves the cursor at the end, so further calls keep reporting the end until
    // findFirstSoundRecord starts again.
    sSoundCursor_ = lastSeqPos_;
    if (id)
        *id = 0;
    if (frame)
        *frame = 0;
    return nullptr;
}

void OMAnimation::setSoundOn(int32_t flag)
{
    if (flag == soundOn_)
        return;
    soundOn_ = flag;
    if (flag)
        return;
    // Cleared before the sounds are stopped, so that a stop callback does not report the held-back
    // end. The started links go first for a similar reason: a sound being silenced should not be
    // counted as starting.
    endDeferred_ = 0;
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next()) {
        it.item()->sound->setStartedLink(nullptr);
        it.item()->sound->stop();
    }
}

void OMAnimation::soundStarted(OMLinkArgument id)
{
    sCurrent_ = this;
    if (OMAnimationItem* item = findItem(int16_t(id))) {
        // Taking the link off deletes the link that is calling: nothing of
        // it is used afterwards.
        item->sound->setStartedLink(nullptr);
        ++item->waits;
        ++playingSounds_;
    }
}

void OMAnimation::soundStartedSync(OMLinkArgument id)
{
    // Set before the sound is counted, so soundStopped will not report an end while the animation
    // is resuming.
    state_ = kResuming;
    soundStarted(id);
}

void OMAnimation::soundStopped(OMLinkArgument id)
{
    if (OMAnimationItem* item = findItem(int16_t(id)))
        if (item->waits > 0)
            --item->waits;
    // With two sounds in play the first stop takes the count from 2 to 1 and nothing follows. The
    // second takes it to 0 and reports the end, if one is held back and the animation is neither
    // playing nor resuming. The test for a positive count keeps it from going below zero.
    if (playingSounds_ > 0 && --playingSounds_ == 0) {
        sCurrent_ = this;
        if (endDeferred_ && state_ != kPlaying && state_ != kResuming)
            notifyEnd();
    }
}
