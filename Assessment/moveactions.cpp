/*
 * Moves a trinket along one or both axes, one step for each frame notification of an animation.
 * The makers parse the objects and axis values; start saves the animation's notification mode,
 * links step to it and places the trinket at its start. Each step advances the values until the
 * chosen axes have passed their ends, then halts and finishes. A halt from any cause restores the
 * saved mode, stops the animation and puts the trinket at its end position.
 */
#include "Assessment/moveactions.h"

#include <algorithm>
#include <cstdint>

#include "Assessment/ranimation.h"
#include "omtrinket.h"

namespace {

// A move that never ends keeps adding: held at the 32-bit range.
int32_t held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// animation trinket then, per axis, start speed acceleration end; then
// [interruptible].
Action* makeMove(int32_t defaultFlag, MoveAction::Axes axes)
{
    OMScriptableObject* animation = actionargs::objectOf<RAnimation>(actionargs::next());
    OMScriptableObject* trinket = actionargs::objectOf<OMTrinket>(actionargs::next());
    MoveAction::Axis axis[2];
    // A single-axis move reads four numbers and a two-axis move eight, the x group first; an empty
    // text among them gives up the whole action.
    const int count = axes == MoveAction::kBoth ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        int32_t* fields[] = {&axis[i].start, &axis[i].speed, &axis[i].acceleration, &axis[i].end};
        for (int32_t* field : fields) {
            const std::string text = actionargs::next();
            if (text.empty())
                return nullptr;
            *field = actionargs::number(text);
        }
    }
    if (!animation || !trinket)
        return nullptr;
    const int32_t flag = actionargs::flag(actionargs::next(), defaultFlag);
    // With one axis its values go into both slots, and the axes bits later pick the slot that
    // counts. That is how a y move finds its numbers although they were read into axis[0].
    const MoveAction::Axis& y = axes == MoveAction::kBoth ? axis[1] : axis[0];
    return new MoveAction(animation, trinket, axes, axis[0], y, flag);
}

Action* makeMoveX(int32_t defaultFlag) { return makeMove(defaultFlag, MoveAction::kX); }
Action* makeMoveY(int32_t defaultFlag) { return makeMove(defaultFlag, MoveAction::kY); }
Action* makeMoveXY(int32_t defaultFlag) { return makeMove(defaultFlag, MoveAction::kBoth); }

const ActionTypeRegistration moveXType("MoveXAction", &makeMoveX);
const ActionTypeRegistration moveYType("MoveYAction", &makeMoveY);
const ActionTypeRegistration moveXYType("MoveXYAction", &makeMoveXY);

} // namespace

MoveAction::MoveAction(OMScriptableObject* animation, OMScriptableObject* trinket, Axes axes, Axis x, Axis y,
                       int32_t interruptible)
    : Action(interruptible), axes_(axes), x_(x), y_(y)
{
    animation_.hold(animation, this);
    trinket_.hold(trinket, this);
}

MoveAction::~MoveAction()
{
    // Deleting a running move must halt it, or the animation would keep a link to an object that
    // is gone.
    if (running_)
        halt();
}

void MoveAction::start()
{
    running_ = 1;
    auto* animation = animation_.as<RAnimation>();
    // Without both objects no frames could drive the move, so it finishes at once and leaves the
    // animation's notification alone.
    if (!animation || !trinket_.get()) {
        finish();
        return;
    }
    // Must be read before the mode is changed below, since halt writes this value back.
    savedMode_ = animation->frameNotification();
    const OMMethodLink<MoveAction> stepper(this, &MoveAction::step);
    animation->setFrameNotification(1, &stepper);
    animation->resume();
    x_.current = x_.start;
    y_.current = y_.start;
    place(false);
}

void MoveAction::step()
{
    if (!running_)
        return;
    // The trinket may vanish during the move. Halting still frees the animation, and the final
    // placement then does nothing.
    if (!trinket_.get()) {
        halt();
        finish();
        return;
    }
    // Both axes of a two-axis move must count as passed in the same step, so an axis that gets
    // there early keeps moving until the other does.
    bool passed = true;
    for (Axis* axis : {&x_, &y_}) {
        if (!(axes_ & (axis == &x_ ? kX : kY)))
            continue;
        // The position uses the speed from before this step's acceleration: start 0, speed 5 and
        // acceleration 2 give 5, 12, 21.
        axis->current = held(int64_t(axis->current) + axis->speed);
        axis->speed = held(int64_t(axis->speed) + axis->acceleration);
        passed = passed && axis->passed();
    }
    if (passed) {
        // Halting first means the trinket is at its end and the animation released before finish
        // is called; nothing here runs after it.
        halt();
        finish();
        return;
    }
    place(false);
}

void MoveAction::place(bool atEnd)
{
    auto* trinket = trinket_.as<OMTrinket>();
    if (!trinket)
        return;
    // Uses the exact end, not the last sum: with an end of 20, a step that lands on 21 and counts
    // as passed leaves the trinket at 20.
    const int32_t x = atEnd ? x_.end : x_.current;
    const int32_t y = atEnd ? y_.end : y_.current;
    if (axes_ == kBoth)
        trinket->setPosition(x, y);
    else if (axes_ == kX)
        trinket->setX(x);
    else
        trinket->setY(y);
}

void MoveAction::halt()
{
    // Cleared first, so a step that arrives while the animation is being stopped returns at once.
    running_ = 0;
    if (auto* animation = animation_.as<RAnimation>()) {
        // The step may be running from this very callback: the engine allows it.
        animation->setFrameNotification(savedMode_, nullptr);
        animation->stop();
    }
    place(true);
}

// Pausing the animation is enough to hold the move, as steps come only from its frames; running_
// and the axis values stay as they are.
void MoveAction::pause()
{
    if (auto* animation = animation_.as<RAnimation>())
        animation->pause();
}

void MoveAction::resume()
{
    // Calls continuePlay and not start, which would put both axes back to their start values.
    if (auto* animation = animation_.as<RAnimation>())
        animation->continuePlay();
}
