/*
 * Registers four script-creatable actions that play animations or have a character perform, and
 * runs them. A factory turns script arguments into an action, or gives null when they fall short.
 * start() then hands the animation or character a link back to the action, and that link, once
 * called, ends the run through finish(). With nothing to play, start() calls finish() itself, so a
 * caller can see the end before start() returns. halt() alone ends a run without reporting it.
 */
#include "Assessment/animactions.h"

#include <array>

#include "Assessment/ranimation.h"
#include "Assessment/rcharacter.h"
#include "Assessment/startupdefaults.h"

namespace {

constexpr int32_t kStoredPosition = 11111;

// resource z spare [interruptible] or resource x y z spare [interruptible]
Action* makeAnim(int32_t defaultFlag)
{
    std::array<std::string, 6> a;
    size_t given = 0;
    for (std::string& text : a) {
        text = actionargs::next();
        if (text.empty())
            break;
        ++given;
    }
    if (given < 3)
        return nullptr;
    const auto n = [&](size_t i) { return actionargs::number(a[i]); };
    // The count of texts picks the form: 3 or 4 carry no position, 5 or 6 do. So 7 3 0 1 means
    // resource 7, z 3, spare 0, flag 1, while 7 100 50 3 0 means resource 7 at 100, 50 with z 3,
    // spare 0 and the default flag.
    if (given <= 4)
        return new AnimAction(int16_t(n(0)), kStoredPosition, kStoredPosition, n(1), n(2), actionargs::flag(a[3], defaultFlag));
    return new AnimAction(int16_t(n(0)), n(1), n(2), n(3), n(4), actionargs::flag(a[5], defaultFlag));
}

// animation [interruptible]
Action* makePlayAnim(int32_t defaultFlag)
{
    auto* animation = actionargs::objectOf<OMAnimation>(actionargs::next());
    if (!animation)
        return nullptr;
    return new PlayAnimAction(animation, actionargs::flag(actionargs::next(), defaultFlag));
}

// character animationNumber [repeatCount [stayVisible [interruptible]]]
Action* makeCharacterAnim(int32_t defaultFlag)
{
    auto* character = actionargs::objectOf<RCharacter>(actionargs::next());
    const std::string number = actionargs::next();
    if (!character || number.empty())
        return nullptr;
    const std::string repeat = actionargs::next();
    // An empty text ends the list, and nothing is read after it. With just a character and 4
    // given, animation 4 gets repeat count 1, stay-visible 1 and the default flag.
    const std::string stay = repeat.empty() ? std::string() : actionargs::next();
    const std::string flag = stay.empty() ? std::string() : actionargs::next();
    return new CharacterAction(character, false, int16_t(actionargs::number(number)),
                               repeat.empty() ? 1 : actionargs::number(repeat),
                               stay.empty() ? 1 : actionargs::number(stay), actionargs::flag(flag, defaultFlag));
}

// character speechNumber [interruptible]
Action* makeCharacterSpeech(int32_t defaultFlag)
{
    auto* character = actionargs::objectOf<RCharacter>(actionargs::next());
    const std::string number = actionargs::next();
    if (!character || number.empty())
        return nullptr;
    return new CharacterAction(character, true, int16_t(actionargs::number(number)), 1, 1,
                               actionargs::flag(actionargs::next(), defaultFlag));
}

const ActionTypeRegistration animType("AnimAction", &makeAnim);
const ActionTypeRegistration playAnimType("PlayAnimAction", &makePlayAnim);
const ActionTypeRegistration characterAnimType("CharacterAnimAction", &makeCharacterAnim);
const ActionTypeRegistration characterSpeechType("CharacterSpeechAction", &makeCharacterSpeech);

} // namespace

// ---- AnimAction -----------------------------------------------------------------

AnimAction::AnimAction(int16_t resource, int32_t x, int32_t y, int32_t z, int32_t spare, int32_t interruptible)
    : Action(interruptible), resource_(resource), x_(x), y_(y), z_(z), spare_(spare)
{
}

AnimAction::~AnimAction()
{
    // Done here because in the base destructor the call would no longer reach this class's halt(),
    // and the animation would not be deleted.
    if (running_)
        halt();
}

void AnimAction::start()
{
    running_ = 1;
    const auto loader = startupDefaults().actionPictureLoader;
    OMIStream* stream = resource_ == -1 || !loader ? nullptr : loader(resource_);
    if (!stream) {
        // Listeners of finish() may delete this action, so return without touching a member again.
        finish();
        return;
    }
    delete animation_;
    animation_ = new RAnimation(stream, x_, y_, nullptr);
    if (animation_->isEmpty()) {
        delete animation_;
        animation_ = nullptr;
        finish();
        return;
    }
    animation_->setZ(z_);
    const OMMethodLink<AnimAction> end(this, &AnimAction::ended);
    animation_->setEndLink(&end);
    animation_->setMovable(0);
    animation_->setTouchy(0);
    animation_->play();
    animation_->resume();
}

void AnimAction::ended()
{
    // The animation may be deleted from its own end link.
    halt();
    // finish() comes last: a listener may start the action again, and a halt after that would
    // delete the new run's animation.
    finish();
}

void AnimAction::halt()
{
    running_ = 0;
    delete animation_;
    animation_ = nullptr;
}

void AnimAction::pause()
{
    if (animation_)
        animation_->pause();
}

void AnimAction::resume()
{
    if (animation_)
        animation_->continuePlay();
}

// ---- PlayAnimAction -------------------------------------------------------------

PlayAnimAction::PlayAnimAction(OMScriptableObject* animation, int32_t interruptible) : Action(interruptible)
{
    // The action does not own the animation. If it is destroyed during a run, the hold clears the
    // pointer and the run ends on the next idle pass.
    animation_.hold(animation, this);
}

PlayAnimAction::~PlayAnimAction()
{
    // The animation can outlive the action, so its end link must go before the action does.
    if (running_)
        halt();
}

void PlayAnimAction::start()
{
    running_ = 1;
    auto* animation = animation_.as<OMAnimation>();
    if (!animation) {
        finish();
        return;
    }
    const OMMethodLink<PlayAnimAction> end(this, &PlayAnimAction::ended);
    animation->setEndLink(&end);
    animation->resume();
}

void PlayAnimAction::ended()
{
    // The link goes before finish(), which may delete this action or start it again; clearing it
    // afterwards would touch a dead object or strip the new run's link.
    if (auto* animation = animation_.as<OMAnimation>())
        animation->setEndLink(nullptr);
    finish();
}

void PlayAnimAction::halt()
{
    running_ = 0;
    if (auto* animation = animation_.as<OMAnimation>()) {
        // Unlinked before stop(), so that stopping cannot come back through ended() and report a
        // halted run as finished.
        animation->setEndLink(nullptr);
        animation->stop();
    }
}

void PlayAnimAction::pause()
{
    if (auto* animation = animation_.as<OMAnimation>())
        animation->pause();
}

void PlayAnimAction::resume()
{
    if (auto* animation = animation_.as<OMAnimation>())
        animation->continuePlay();
}

// ---- Character actions ------------------------------------------------------------

CharacterAction::CharacterAction(OMScriptableObject* character, bool speech, int16_t number, int32_t repeatCount,
                                 int32_t stayVisible, int32_t interruptible)
    : Action(interruptible), speech_(speech), number_(number), repeatCount_(repeatCount), stayVisible_(stayVisible)
{
    character_.hold(character, this);
}

CharacterAction::~CharacterAction()
{
    if (running_)
        halt();
}

void CharacterAction::start()
{
    running_ = 1;
    auto* character = character_.as<RCharacter>();
    if (!character) {
        finish();
        return;
    }
    // Called also at once when the character refuses the request.
    const OMMethodLink<CharacterAction> done(this, &CharacterAction::completed);
    // A refused request runs completed() inside this call, and its listeners may delete the
    // action, so no member is used afterwards.
    if (speech_)
        character->playSpeech(number_, &done, 1, 1);
    else
        character->playAnimation(number_, &done, repeatCount_, stayVisible_);
}

void CharacterAction::completed() { finish(); }

void CharacterAction::halt()
{
    running_ = 0;
    // The character drops the callback without calling it.
    if (auto* character = character_.as<RCharacter>())
        character->stop();
}

void CharacterAction::pause()
{
    if (auto* character = character_.as<RCharacter>())
        character->pause();
}

void CharacterAction::resume()
{
    if (auto* character = character_.as<RCharacter>())
        character->resume();
}
