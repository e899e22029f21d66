// The reporter's sound object.
#include "rsound.h"

#include <cstdlib>
#include <string>

#include "host/system/eventlog.h"

#include "omanimation.h"
#include "omcomponent.h"
#include "omdebug.h"
#include "omistream.h"
#include "omwave.h"

namespace {

// An empty first creation text makes nothing.
OMScriptableObject* makeRSound()
{
    const char* id = OMScriptArgs::next();
    if (!id || !*id)
        return nullptr;
    // Text that does not begin with a number gives id 0, and "12abc" gives 12, since atoi stops at
    // the first character that is no digit.
    return new RSound(int16_t(std::atoi(id)));
}

OMComponentRegistration soundClass("RSound", makeRSound);

} // namespace

RSound::~RSound()
{
    release();
}

void RSound::declareInterface()
{
    declareProperty("cached", this, &RSound::setCachedText, &RSound::getCachedText);
    declareProperty("repeat", this, &RSound::setRepeatText, &RSound::getRepeatText);
    declareEvent("soundFinished");
    declareEvent("soundStarted");
    // No setter is passed: the id is fixed when the object is made.
    declareProperty("clickSoundID", this, nullptr, &RSound::getSoundIdText);
    declareDefaultMethod(this, &RSound::play);
    declareMethod("stop", this, &RSound::stop);
}

void RSound::cache()
{
    if (sound_)
        return;
    load();
    // A missing resource leaves sound_ null, so the flag becomes 0 and a later call tries the load
    // again.
    cached_ = sound_ ? 1 : 0;
}

void RSound::uncache()
{
    if (!sound_)
        return;
    sound_->close();
    release();
}

void RSound::play()
{
    if (!sound_)
        load();
    if (!sound_)
        return;
    // Set before each play, because load() leaves the count at 1 and a script may have changed
    // repeat_ since the last one.
    sound_->setRepeat(repeat_ ? -1 : 1);
    // Stopping fires the finished event, whose handler may delete this
    // object and with it the sound.
    if (!sound_->stop())
        return;
    announced_ = false;
    sound_->play(1);
}

void RSound::stop()
{
    if (sound_)
        sound_->stop();
}

void RSound::load()
{
    // The hook is fetched at each load, so it must be installed before the first cache or play,
    // not before the object is made.
    const OMAnimationStreamHook url = OMAnimation::getWaveSourceHook();
    if (!url)
        OMDebug::fatal("!url", "Sound URL has to be installed in OMAnimation", "source/rsound", __LINE__);
    release();
    stream_ = url(soundId_);
    if (!stream_)
        return;
    sound_ = new OMWaveSound(stream_, 0);
    const OMMethodLink<RSound> started(this, &RSound::soundStarted);
    const OMMethodLink<RSound> finished(this, &RSound::soundFinished);
    sound_->setStartedLink(&started);
    sound_->setStoppedLink(&finished);
    sound_->open();
    sound_->setVolume(kVolume);
    sound_->setRepeat(1);
}

void RSound::release()
{
    if (sound_) {
        sound_->setStartedLink(nullptr);
        sound_->setStoppedLink(nullptr);
    }
    // The sound goes before its stream, as it was built over it. Both pointers end null, so a
    // second release does nothing.
    delete sound_;
    sound_ = nullptr;
    delete stream_;
    stream_ = nullptr;
}

void RSound::setCachedText(const char* text)
{
    if (std::atoi(text) != 1)
        uncache();
    cache();
}

void RSound::getCachedText(OMScriptResult& out)
{
    out.setInt(cached_);
}

void RSound::setRepeatText(const char* text)
{
    // Any value but 0 repeats, and a change counts from the next play() on.
    repeat_ = std::atoi(text);
}

void RSound::getRepeatText(OMScriptResult& out)
{
    out.setInt(repeat_);
}

void RSound::getSoundIdText(OMScriptResult& out)
{
    out.setInt(soundId_);
}

void RSound::soundStarted()
{
    // A sound that repeats starts again each pass: the log tells the play.
    if (!announced_)
        host::logEvent("sound", std::to_string(soundId_));
    announced_ = true;
    fireEventAfterCall("soundStarted");
}

void RSound::soundFinished()
{
    fireEventAfterCall("soundFinished");
}
