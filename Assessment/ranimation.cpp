/*
 * Adds a script face and a per-picture report to the library's animation. A script makes one
 * through the registered factory, and the declared properties and methods then pass their text
 * arguments, turned into numbers where needed, to the base animation. The report hangs on the
 * base's frame link: while it is on, a shown picture leads to reportFrame, which fires the script
 * event and then the stored callback. Both may delete the animation, so the report runs inside a
 * dispatch guard that the destructor informs.
 */
#include "Assessment/ranimation.h"

#include "Assessment/dispatchguard.h"
#include "Assessment/startupdefaults.h"
#include "omcomponent.h"
#include "omregion.h"
#include "ompalurl.h"
#include "omscriptargs.h"
#include "omtworld.h"

namespace {

OMComponentRegistration animationClass("RAnimation", &RAnimation::create);

} // namespace

RAnimation::RAnimation(OMIStream* stream, int32_t x, int32_t y, OMTrinketWorld* world)
    : OMAnimation(stream, x, y, world)
{
    useDefaults();
}

RAnimation::RAnimation(OMResource* resource, int32_t x, int32_t y, OMTrinketWorld* world)
    : OMAnimation(resource, x, y, world)
{
    useDefaults();
}

// The notification mode, the callback and the user data are not copied: they start at their member
// defaults, so a copy reports nothing until it is told to.
RAnimation::RAnimation(const RAnimation& other) : OMAnimation(other)
{
    useDefaults();
}

void RAnimation::useDefaults()
{
    // The report starts off, whatever the copied frame link did.
    setFrameLink(nullptr);
    const StartupDefaults& defaults = startupDefaults();
    // A cursor missing from the startup defaults is replaced by the trinket's default one.
    setCursor(defaults.animationCursor ? defaults.animationCursor : OMTrinket::getDefaultFlyCursor());
    setDragCursor(defaults.animationDownCursor ? defaults.animationDownCursor : OMTrinket::getDefaultDragCursor());
    setCorralled(0);
}

RAnimation::~RAnimation()
{
    if (isFree())
        unstamp();
    userData_.reset();
    callback_.reset();
    // Lets a reportFrame still on the call stack find out that its animation is gone before it
    // touches a member.
    DispatchGuard<RAnimation>::destroyed(this);
}

// The second argument decides the form: "12" alone is ID 12 at the stored position, while "10",
// "20", "12" is ID 12 with X from "10" and Y from "20". Null is returned when there is no source
// hook, no default world, no stream for the ID or no picture in it.
OMScriptableObject* RAnimation::create()
{
    const std::string first = OMScriptArgs::next();
    const std::string second = OMScriptArgs::next();
    const std::string third = OMScriptArgs::next();
    int32_t x = kStoredPosition, y = kStoredPosition;
    int16_t id;
    if (!second.empty()) {
        x = OMScriptCoordinate(first.c_str());
        y = OMScriptCoordinate(second.c_str());
        id = int16_t(OMScriptNumber(third.c_str()));
    } else {
        id = int16_t(OMScriptNumber(first.c_str()));
    }
    OMAnimationStreamHook source = getSourceHook();
    if (!source || !OMTrinketWorld::getDefaultWorld())
        return nullptr;
    OMIStream* stream = source(id);
    if (!stream)
        return nullptr;
    auto* animation = new RAnimation(stream, x, y, nullptr);
    // An animation without content is deleted here, since the script gets null and could not free
    // it.
    if (animation->isEmpty()) {
        delete animation;
        return nullptr;
    }
    animation->setId(id);
    animation->preloadSounds(-1);
    return animation;
}

void RAnimation::declareInterface()
{
    OMAnimation::declareInterface();
    // The read-only properties frameCount, height and width take scriptIgnore as their setter, so
    // a script's assignment to them is accepted and dropped.
    declareProperty("frameCount", this, &RAnimation::scriptIgnore, &RAnimation::scriptGetFrameCount);
    declareProperty("frameNotification", this, &RAnimation::scriptSetNotification,
                    &RAnimation::scriptGetNotification);
    declareProperty("framerate", this, &RAnimation::scriptSetFrameRate, &RAnimation::scriptGetFrameRate);
    declareProperty("height", this, &RAnimation::scriptIgnore, &RAnimation::scriptGetHeight);
    declareProperty("repeatCount", this, &RAnimation::scriptSetRepeatCount, &RAnimation::scriptGetRepeatCount);
    declareProperty("soundSync", this, &RAnimation::scriptSetSoundSync, &RAnimation::scriptGetSoundSync);
    declareProperty("userData", this, &RAnimation::scriptSetUserData, &RAnimation::scriptGetUserData);
    declareProperty("width", this, &RAnimation::scriptIgnore, &RAnimation::scriptGetWidth);
    declareMethod("hide", this, &RAnimation::scriptHide);
    declareMethod("paint", this, &RAnimation::scriptPaint);
    declareMethod("pause", this, &RAnimation::scriptPause);
    declareMethod("play", this, &RAnimation::scriptPlay);
    declareMethod("replacePaletteEntry", this, &RAnimation::scriptReplacePaletteEntry);
    declareMethod("resume", this, &RAnimation::scriptResume);
    declareMethod("setAOCursor", this, &RAnimation::scriptSetAOCursor);
    declareMethod("show", this, &RAnimation::scriptShow);
    declareMethod("suspend", this, &RAnimation::scriptSuspend);
    declareEvent("frameNotify");
}

// ---- The frame report ---------------------------------------------------------

void RAnimation::setFrameNotification(int32_t mode, const OMLink* callback)
{
    // The base's frame link is set in mode 1 alone; any other mode removes it, although the mode
    // number is still stored and can be read back.
    if (mode == 1) {
        const OMMethodLink<RAnimation> reporter(this, &RAnimation::reportFrame);
        setFrameLink(&reporter);
    } else {
        setFrameLink(nullptr);
    }
    mode_ = mode;
    // The clone lets a caller pass a link that lives on its stack. Null drops the earlier
    // callback, which is also what happens when a script sets frameNotification.
    callback_.reset(callback ? callback->clone() : nullptr);
}

void RAnimation::reportFrame()
{
    const SequenceStruct* record = getFrameRecord(-1);
    // Without a record, or with a negative frame, no picture is on show and nothing is reported.
    // This return comes before the guard is entered, so that enter and leave stay paired.
    if (!record || record->Frame < 0)
        return;
    DispatchGuard<RAnimation>::enter();
    fireEvent("frameNotify");
    // After the event the object may no longer exist, so the guard is asked before any member is
    // used.
    if (!DispatchGuard<RAnimation>::isDestroyed(this)) {
        // The record is fetched again because the handler may have moved the animation to another
        // frame or emptied it.
        record = getFrameRecord(-1);
        if (record && record->Frame >= 0 && callback_)
            callback_->fire(reinterpret_cast<OMLinkArgument>(this));
    }
    DispatchGuard<RAnimation>::leave(this);
}

// ---- Script face ----------------------------------------------------------------

void RAnimation::scriptGetFrameCount(OMScriptResult& out) { out.setInt(countVisibleFrames()); }
void RAnimation::scriptSetNotification(const char* text) { setFrameNotification(OMScriptNumber(text), nullptr); }
void RAnimation::scriptGetNotification(OMScriptResult& out) { out.setInt(mode_); }
void RAnimation::scriptSetFrameRate(const char* text) { setFramesPerSecond(OMScriptNumber(text)); }
void RAnimation::scriptGetFrameRate(OMScriptResult& out) { out.setInt(getFramesPerSecond()); }
void RAnimation::scriptGetHeight(OMScriptResult& out) { out.setInt(getBounds().height()); }
void RAnimation::scriptGetWidth(OMScriptResult& out) { out.setInt(getBounds().width()); }
void RAnimation::scriptSetRepeatCount(const char* text) { setRepeatCount(OMScriptNumber(text)); }
void RAnimation::scriptGetRepeatCount(OMScriptResult& out) { out.setInt(getRepeatCount()); }
void RAnimation::scriptSetSoundSync(const char* text) { setSoundSync(OMScriptNumber(text)); }
void RAnimation::scriptGetSoundSync(OMScriptResult& out) { out.setInt(getSoundSync()); }
void RAnimation::scriptSetUserData(const char* text) { userData_ = std::make_unique<std::string>(text); }
// Reads as empty text when nothing was set, so a script cannot tell unset from empty.
void RAnimation::scriptGetUserData(OMScriptResult& out) { out.set(userData_ ? userData_->c_str() : ""); }
void RAnimation::scriptHide() { setVisible(0); }
void RAnimation::scriptShow() { setVisible(1); }
// The script's words differ from the base's: "pause" calls stop(), "suspend" calls pause() and
// "resume" calls continuePlay().
void RAnimation::scriptPause() { stop(); }
void RAnimation::scriptPlay() { play(); }
void RAnimation::scriptResume() { continuePlay(); }
void RAnimation::scriptSuspend() { pause(); }

void RAnimation::scriptPaint()
{
    const std::string first = OMScriptArgs::next();
    const std::string second = OMScriptArgs::next();
    OMPaletteURL* backdrop = getWorld()->getBackdrop();
    if (!backdrop || !backdrop->getBackgroundCanvas())
        return;
    // Without arguments the picture is painted where the animation stands. With 100 and 50 as the
    // resulting position and a picture of 40 by 30, the region to restore runs from 100,50 to
    // 140,80.
    int32_t x = getX(), y = getY();
    if (!first.empty()) {
        x = OMScriptCoordinate(first.c_str());
        y = OMScriptCoordinate(second.c_str());
    }
    drawImageAt(x, y, backdrop->getBackgroundCanvas());
    // The stage shows the painted background at its next update.
    getWorld()->addRestoreRegion(OMRegion(OMRect(x, y, x + getBounds().width(), y + getBounds().height())));
    getWorld()->setNeedsUpdate(1);
}

void RAnimation::scriptReplacePaletteEntry()
{
    // The two arguments are read in separate statements because C++ does not fix the order in
    // which the arguments of one call are evaluated.
    const int32_t from = OMScriptNumber(OMScriptArgs::next());
    const int32_t to = OMScriptNumber(OMScriptArgs::next());
    replaceColor(uint8_t(from), uint8_t(to), -2);
}
