// RPButton: construction, the press, drag and release, the default method,
// the click sound and the script class "RPButton".
#include "rpbutton.h"

#include "omcomponent.h"
#include "omistreammem.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omtworld.h"
#include "omutil.h"
#include "omwave.h"

// The constructors hand these same two cursors to each button, so the destructor leaves them
// alone.
OMCursor* RPButton::sButtonCursor_ = OMTrinket::getDefaultFlyCursor();
OMCursor* RPButton::sButtonDragCursor_ = OMTrinket::getDefaultDragCursor();

namespace {

OMComponentRegistration buttonClass("RPButton", &RPButton::create);

// The block of an id from the source hook; without the hook or its data an
// empty stream, which makes the empty animation.
OMIStream* sourceOf(int16_t id)
{
    OMIStream* stream = OMAnimation::getSourceHook() ? OMAnimation::getSourceHook()(id) : nullptr;
    return stream ? stream : new OMIStreamMem(0, nullptr);
}

bool isEmptyText(const char* text)
{
    return !text || !*text;
}

} // namespace

RPButton::RPButton(const OMPoint& point, int16_t id, OMTrinketWorld* world)
    : OMAnimation(sourceOf(id), point.x(), point.y(), world)
{
    initialise();
}

RPButton::RPButton(int16_t id, OMTrinketWorld* world)
    : OMAnimation(sourceOf(id), kStoredPosition, kStoredPosition, world)
{
    initialise();
}

RPButton::RPButton(const OMPoint& point, OMIStream* stream, OMTrinketWorld* world)
    : OMAnimation(stream, point.x(), point.y(), world)
{
    initialise();
}

RPButton::RPButton(OMIStream* stream, OMTrinketWorld* world)
    : OMAnimation(stream, kStoredPosition, kStoredPosition, world)
{
    initialise();
}

// Of this class's own members only the play delay is copied. The click sound and its data are
// deleted by the destructor, so two buttons sharing those pointers would free them twice.
RPButton::RPButton(const RPButton& other) : OMAnimation(other), playDelay_(other.playDelay_)
{
    setDragCursor(sButtonDragCursor_);
    setCursor(sButtonCursor_);
}

void RPButton::initialise()
{
    setDragCursor(sButtonDragCursor_);
    setCursor(sButtonCursor_);
    recheckMouse();
}

RPButton::~RPButton()
{
    OMInstallLink(hitLink_, nullptr);
    // The sound plays from the data, so it goes first.
    delete clickSound_;
    delete clickSoundData_;
}

// Takes either x, y and id, or an id alone in the first argument; a non-empty third argument
// decides. With the id alone the button is built with kStoredPosition. All three arguments are
// taken before any check, and each check that can fail comes before the button is built.
OMScriptableObject* RPButton::create()
{
    const char* first = OMScriptArgs::next();
    const char* second = OMScriptArgs::next();
    const char* third = OMScriptArgs::next();
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    if (!world || !getSourceHook())
        return nullptr;
    const bool placed = !isEmptyText(third);
    if (!placed && isEmptyText(first))
        return nullptr;
    const int16_t id = int16_t(OMScriptNumber(placed ? third : first));
    OMIStream* stream = getSourceHook()(id);
    if (!stream)
        return nullptr;
    RPButton* button = placed ? new RPButton(OMPoint(OMScriptCoordinate(first), OMScriptCoordinate(second)), stream, world)
                              : new RPButton(stream, world);
    button->setId(id);
    return button;
}

OMScriptableObject* RPButton::clone()
{
    // The creative program copies a push button as a plain animation.
    if (OMGetProgramProfile() == OMProgramProfile::creative)
        return OMAnimation::clone();
    auto* copy = new RPButton(*this);
    copyInterfaceTo(copy);
    return copy;
}

void RPButton::stateString(OMScriptResult& out)
{
    out.format("%d %d", getX(), getY());
}

void RPButton::declareInterface()
{
    OMAnimation::declareInterface();
    declareEvent("hit");
    declareDefaultMethod(this, &RPButton::scriptPlayDefault);
    declareProperty("enabled", this, &RPButton::scriptSetEnabled, &RPButton::scriptGetEnabled);
    declareProperty("clickSoundID", this, &RPButton::scriptSetClickSoundID, &RPButton::scriptGetClickSoundID);
    declareProperty("playDelay", this, &RPButton::scriptSetPlayDelay, &RPButton::scriptGetPlayDelay);
}

bool RPButton::pointerOver()
{
    return hitTest(OMTrinketWorld::getInputRecord().point);
}

void RPButton::press()
{
    showPicture(kPressed);
    // The capture keeps drag and release coming to this button when the pointer leaves it, until
    // release gives it up.
    captureMouse(true, false);
    playClickSound();
}

void RPButton::drag()
{
    const bool inside = pointerOver();
    if (!inside) {
        showDefaultCursor();
    } else {
        showDragCursor();
        // The pointer has just come back over the button.
        if (getVisibleFrame() == kUp)
            playClickSound();
    }
    // This must stay last. The visible picture is the record of whether the pointer was inside at
    // the previous call, and the test above reads it to play the sound once per return.
    showPicture(inside ? kPressed : kUp);
}

// Letting go outside the button cancels the click: the picture and the capture are put back, but
// nothing is fired. An installed link takes the place of the "hit" event.
void RPButton::release()
{
    showPicture(kUp);
    captureMouse(false, false);
    if (!pointerOver())
        return;
    if (hitLink_)
        hitLink_->fire();
    else
        fireEvent("hit");
}

// Returns at once with the button shown pressed; tick raises it later. Neither the link nor "hit"
// is fired on this path.
void RPButton::playDefault()
{
    showPicture(kPressed);
    pressTime_ = getMilliseconds();
    playClickSound();
}

void RPButton::tick()
{
    OMAnimation::tick();
    // Zero in pressTime_ means that no timed press is running. The delay must be exceeded, not
    // just reached: pressed at 1000 with a delay of 50, the button comes up at the first tick from
    // 1051 on.
    if (pressTime_ != 0 && pressTime_ + uint32_t(playDelay_) < getMilliseconds()) {
        showPicture(kUp);
        pressTime_ = 0;
    }
}

// Id -1 is silent. An installed click hook gets the id and replaces the button's own playing.
// Otherwise the sound is loaded at the first click and kept; if the source gives no data, the next
// click asks again.
void RPButton::playClickSound()
{
    if (clickSoundId_ == -1)
        return;
    if (sClickSoundHook_) {
        sClickSoundHook_(clickSoundId_);
        return;
    }
    if (!clickSound_ && getSoundHook()) {
        clickSoundData_ = getSoundHook()(clickSoundId_);
        if (clickSoundData_) {
            clickSound_ = new OMWaveSound(clickSoundData_, 1);
            clickSound_->setRepeat(1);
        }
    }
    if (clickSound_) {
        // Ends a sound still running from an earlier click, so that each click is heard from its
        // start.
        clickSound_->stop();
        clickSound_->play(1);
    }
}

// Only drops the old sound; playClickSound loads the new one when it is first needed. Setting the
// same id again keeps the loaded sound.
void RPButton::setClickSoundID(int16_t id)
{
    if (id == clickSoundId_)
        return;
    delete clickSound_;
    delete clickSoundData_;
    clickSound_ = nullptr;
    clickSoundData_ = nullptr;
    clickSoundId_ = id;
}

// Any number but 0 enables. Touch and picture change together, so a button that takes no clicks
// also shows it.
void RPButton::scriptSetEnabled(const char* text)
{
    const int32_t on = OMScriptNumber(text);
    setTouchy(on);
    showPicture(on ? kUp : kDisabled);
}

void RPButton::scriptGetEnabled(OMScriptResult& out)
{
    out.format("%d", isTouchy());
}

void RPButton::scriptSetClickSoundID(const char* text)
{
    // The number is cut to 16 bits, so 65535 becomes -1, the silent id.
    setClickSoundID(int16_t(OMScriptNumber(text)));
}

void RPButton::scriptGetClickSoundID(OMScriptResult& out)
{
    out.format("%d", int32_t(clickSoundId_));
}

void RPButton::scriptSetPlayDelay(const char* text)
{
    const int32_t delay = OMScriptNumber(text);
    // The floor is 50: zero and negative numbers are raised to it, and 51 is the first value taken
    // from the script as it is.
    playDelay_ = delay < 51 ? 50 : delay;
}

void RPButton::scriptGetPlayDelay(OMScriptResult& out)
{
    out.format("%ld", long(playDelay_));
}
