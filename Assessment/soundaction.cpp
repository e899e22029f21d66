#include "Assessment/soundaction.h"

#include "Assessment/soundlog.h"
#include "Assessment/startupdefaults.h"
#include "omistream.h"
#include "omwave.h"

namespace {

// soundNumber [flag [interruptible]]
Action* makeSound(int32_t defaultFlag)
{
    const std::string number = actionargs::next();
    if (number.empty())
        return nullptr;
    const std::string flag = actionargs::next();
    const std::string interruptible = flag.empty() ? std::string() : actionargs::next();
    return new SoundAction(int16_t(actionargs::number(number)), actionargs::number(flag),
                           actionargs::flag(interruptible, defaultFlag));
}

const ActionTypeRegistration soundType("SoundAction", &makeSound);

} // namespace

SoundAction::~SoundAction()
{
    if (running_)
        halt();
    freeSound();
}

void SoundAction::start()
{
    running_ = 1;
    freeSound();
    const auto loader = startupDefaults().soundActionLoader;
    stream_ = number_ == -1 || !loader ? nullptr : loader(number_, flag_ != 0 ? 0 : -1);
    if (!stream_) {
        finish();
        return;
    }
    sound_ = new OMWaveSound(stream_, 1);
    const OMMethodLink<SoundAction> end(this, &SoundAction::stopped);
    sound_->setStoppedLink(&end);
    // A sound the device refuses never stops: it counts as ended. When it
    // plays, its end may come (and delete this action) before play returns.
    if (!playLogged(sound_, number_)) {
        freeSound();
        finish();
    }
}

void SoundAction::stopped()
{
    halt();
    finish();
}

void SoundAction::halt()
{
    running_ = 0;
    freeSound();
}

void SoundAction::freeSound()
{
    // Deleting a playing sound fires its stop link: taken off first, so a
    // halt never finishes the action.
    if (sound_)
        sound_->setStoppedLink(nullptr);
    delete sound_;
    sound_ = nullptr;
    delete stream_;
    stream_ = nullptr;
}

void SoundAction::pause()
{
    if (sound_)
        sound_->pause();
}

void SoundAction::resume()
{
    if (sound_)
        sound_->resume();
}
