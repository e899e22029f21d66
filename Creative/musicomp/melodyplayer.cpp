/*
 * Plays single notes and a whole melody over one music channel. start() queues the key of slot 0,
 * step() sounds the queued key through the listener or directly, and a timer then ends the note,
 * moves the cursor and queues the next key, so playback alternates between step() and
 * timerFired(). The queue holds one key, with -1 for none, and lastPitch_ is 0 when there is no
 * note to stop.
 */
#include "Creative/musicomp/melodyplayer.h"

#include <algorithm>
#include <cstdlib>

#include "Creative/delayedlink.h"
#include "Creative/musicomp/melody.h"
#include "omlink.h"
#include "omqtmusic.h"

bool StepPacer::due(uint32_t now)
{
    // The signed difference stays right when the millisecond counter wraps.
    if (int32_t(now - deadline_) < 0)
        return false;
    // With a deadline of 1000, a call at 1040 makes the next one 1125 and keeps the beat; a call
    // at 1063 is 63 late and gives 1188.
    deadline_ = int32_t(now - deadline_) > 62 ? now + kPeriod : deadline_ + kPeriod;
    return true;
}

MelodyPlayer::MelodyPlayer(Melody& melody) : melody_(melody) {}

MelodyPlayer::~MelodyPlayer()
{
    timer_.reset();
    closeMusic();
}

void MelodyPlayer::setTempo(int32_t tempo) { tempo_ = std::clamp(tempo, 0, 2); }

bool MelodyPlayer::playing() const { return melody_.playing(); }

void MelodyPlayer::start()
{
    melody_.setPlaying(true);
    melody_.setCursor(0);
    queuedKey_ = melody_.slot(0).pitch - lowestKey(melody_.grand());
}

void MelodyPlayer::stop()
{
    const bool wasPlaying = melody_.playing();
    melody_.setPlaying(false);
    queuedKey_ = -1;
    if (timer_) {
        timer_.reset();
        stopSounding();
    }
    if (wasPlaying) {
        // The listener is told while the cursor is still on the slot that was playing.
        if (listener_)
            listener_->noteEnded();
        melody_.setCursor(0);
    }
}

void MelodyPlayer::step()
{
    if (queuedKey_ < 0)
        return;
    const int32_t key = queuedKey_;
    queuedKey_ = -1;
    if (listener_)
        listener_->playQueuedKey(key);
    else
        playKey(key);
}

void MelodyPlayer::playKey(int32_t key)
{
    // A negative duration is a rest: velocity 0, but the timer still runs for its length, so -2
    // lasts two beats.
    const int32_t duration = melody_.slot(melody_.cursor()).duration;
    sound(lowestKey(melody_.grand()) + key, duration > 0 ? kVelocity : 0);
    endNoteAfter(std::abs(duration));
}

void MelodyPlayer::sound(int32_t pitch, int32_t velocity)
{
    if (!musicOpen_) {
        qtOpenMusic();
        musicOpen_ = true;
    }
    if (!channel_ || channel_->instrument() != instrument_ || channel_->channel() < 0) {
        channel_.reset();
        lastPitch_ = 0;
        channel_ = std::make_unique<OMQTNoteChannel>();
        channel_->open(instrument_, kPolyphony);
    }
    if (lastPitch_ != 0 && lastPitch_ != pitch)
        channel_->stopNote(lastPitch_);
    channel_->playNote(pitch, velocity);
    lastPitch_ = pitch;
}

void MelodyPlayer::endNoteAfter(int32_t beats)
{
    const OMMethodLink<MelodyPlayer> fired(this, &MelodyPlayer::timerFired);
    timer_ = std::make_unique<DelayedLink>(beatTicks[tempo_] * beats, &fired);
}

void MelodyPlayer::stopSounding()
{
    if (channel_ && lastPitch_ != 0)
        channel_->stopNote(lastPitch_);
    lastPitch_ = 0;
}

void MelodyPlayer::timerFired()
{
    // The timer has fired its link: nothing of it is touched again.
    std::unique_ptr<DelayedLink> spent = std::move(timer_);
    stopSounding();
    if (!melody_.playing())
        return;
    if (listener_)
        listener_->noteEnded();
    if (melody_.advanceCursor()) {
        melody_.setPlaying(false);
        melody_.setCursor(0);
        return;
    }
    queuedKey_ = melody_.slot(melody_.cursor()).pitch - lowestKey(melody_.grand());
}

void MelodyPlayer::closeMusic()
{
    // The channel goes before the music system it plays on.
    channel_.reset();
    lastPitch_ = 0;
    if (musicOpen_)
        qtCloseMusic();
    musicOpen_ = false;
}
