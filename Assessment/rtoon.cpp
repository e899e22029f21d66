/*
 * Plays a range of animation records forward or backward under script control, and can paint its
 * frames into the stage background. startToon and stopToon set up the run through the frame
 * fields, status_ and nextStep_; tick then does the stepping whenever nextStep_ has come due.
 * currentFrame_ is the record the next step will show, while shownFrame_ is the one scripts read
 * back. Records, unlike the count in frames_, include pause and loop markers.
 */
#include "Assessment/rtoon.h"

#include "Assessment/dispatchguard.h"
#include "omcomponent.h"
#include "omevent.h"
#include "ompalurl.h"
#include "omregion.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "omutil.h"

namespace {

OMComponentRegistration toonClass("RToon", &RToon::create);

constexpr int32_t kTicksPerSecond = 60;

} // namespace

// The id is the stream's resource, already opened by the caller.
RToon::RToon(OMIStream* stream, int32_t x, int32_t y, int32_t /*id*/, int32_t visible, int32_t startFrame,
             int32_t stampFlag)
    : OMAnimation(stream, x, y, nullptr)
{
    setTouchy(0);
    currentFrame_ = shownFrame_ = startFrame;
    stampFlag_ = stampFlag;
    play();
    showRecord(startFrame);
    setVisible(visible);
    countFrames();
    // The rate has to be set before nextStep_ is worked out below, because that uses
    // ticksPerFrame_.
    setRate(getFramesPerSecond());
    if (stampFlag_)
        stampIntoBackground();
    nextStep_ = getTicks() + uint32_t(ticksPerFrame_);
    status_ = kStopped;
}

RToon::~RToon()
{
    DispatchGuard<RToon>::destroyed(this);
}

OMScriptableObject* RToon::create()
{
    // Each argument is read in its own statement because C++ does not fix the order in which call
    // arguments are evaluated, and every next() depends on the one before.
    const int32_t x = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t y = OMScriptCoordinate(OMScriptArgs::next());
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    const int32_t visible = OMScriptNumber(OMScriptArgs::next());
    const int32_t start = OMScriptNumber(OMScriptArgs::next());
    const int32_t stampFlag = OMScriptNumber(OMScriptArgs::next());
    OMAnimationStreamHook source = getSourceHook();
    if (!source || !OMTrinketWorld::getDefaultWorld())
        return nullptr;
    OMIStream* stream = source(int16_t(id));
    if (!stream)
        return nullptr;
    auto* toon = new RToon(stream, x, y, id, visible != 0, start, stampFlag);
    // Emptiness can only be judged once the object exists, so a toon without content is deleted
    // again and the script gets none.
    if (toon->isEmpty()) {
        delete toon;
        return nullptr;
    }
    return toon;
}

// Scripts depend on these strings, so changing one breaks its callers, while the C++ methods can
// be renamed freely. Properties with scriptIgnore have only a working getter, those with
// scriptNothing only a working setter.
void RToon::declareInterface()
{
    declareEvent("finished");
    declareEvent("hit");
    declareEvent("rectHit");
    declareEvent("dblClick");
    declareMethod("startToon", this, &RToon::scriptStartToon);
    declareMethod("stopToon", this, &RToon::scriptStopToon);
    declareMethod("stamp", this, &RToon::scriptStamp);
    declareProperty("visible", this, &RToon::scriptSetVisible, &RToon::scriptGetVisible);
    declareProperty("rate", this, &RToon::scriptSetRate, &RToon::scriptGetRate);
    declareProperty("frame", this, &RToon::scriptSetFrame, &RToon::scriptGetFrame);
    declareProperty("status", this, &RToon::scriptIgnore, &RToon::scriptGetStatus);
    declareProperty("movable", this, &RToon::scriptSetMovable, &RToon::scriptNothing);
    declareProperty("offset", this, &RToon::scriptSetOffset, &RToon::scriptNothing);
    declareProperty("frames", this, &RToon::scriptIgnore, &RToon::scriptGetFrames);
    declareProperty("width", this, &RToon::scriptIgnore, &RToon::scriptGetWidth);
    declareProperty("height", this, &RToon::scriptIgnore, &RToon::scriptGetHeight);
    declareProperty("hot", this, &RToon::scriptSetHot, &RToon::scriptNothing);
    declareProperty("touchy", this, &RToon::scriptSetTouchy, &RToon::scriptNothing);
}

// ---- Frames and runs ----------------------------------------------------------

void RToon::countFrames()
{
    frames_ = 0;
    for (int32_t pos = 0;; ++pos) {
        const SequenceStruct* record = getFrameRecord(pos);
        if (!record || record->Frame == kEnd)
            break;
        if (record->Frame != kPausePoint && record->Frame != kLoop)
            ++frames_;
    }
}

void RToon::showRecord(int32_t n)
{
    const SequenceStruct* record = getFrameRecord(n);
    // A position outside the sequence leaves the current picture alone, and so does one already
    // showing.
    if (!record || n == getPosition())
        return;
    setFrame(n, false);
    if (record->Frame < 0)
        markDirty();
}

// Whole-number division sets the pace: 12 gives 5 ticks a frame, 25 gives 2, and above 60 gives 0,
// which makes a step due on every tick call. rate_ keeps the given value even when the stepping
// ignores it.
void RToon::setRate(int32_t rate)
{
    rate_ = rate;
    // No division by 0: a rate below 1 leaves the stepping as it was.
    if (rate > 0)
        ticksPerFrame_ = kTicksPerSecond / rate;
}

// status_ is left alone, so a run in progress stays on n while its remaining repeats count down.
void RToon::setShownFrame(int32_t n)
{
    firstFrame_ = lastFrame_ = currentFrame_ = shownFrame_ = n;
    showRecord(n);
}

// The first record shows at once and the delay, in ticks, holds it there. With 2, 4, 2, 30 the
// steps begin after 30 ticks and go 2, 3, 4, 2, 3, 4 before "finished". A repeat of 0 counts as 1,
// and -1 runs without end. Equal first and last take the one-frame path, which ignores repeat and
// fires no event.
void RToon::startToon(int32_t first, int32_t last, int32_t repeat, int32_t delay)
{
    firstFrame_ = currentFrame_ = first;
    lastFrame_ = last;
    repeatCount_ = repeat == 0 ? 1 : repeat;
    status_ = first < last ? kForward : first > last ? kBackward : kOneFrame;
    nextStep_ = getTicks() + uint32_t(delay != 0 ? delay : ticksPerFrame_);
    showRecord(currentFrame_);
    setVisible(1);
}

void RToon::stopToon(int32_t frame)
{
    currentFrame_ = frame;
    status_ = kOneFrame;
    nextStep_ = getTicks() + uint32_t(ticksPerFrame_);
    setVisible(1);
}

void RToon::tick()
{
    const uint32_t now = getTicks();
    // The signed difference survives the wrap of the unsigned tick counter: with nextStep_ at
    // 0xFFFFFFFE and now at 5 it is 7, so the step is due.
    if (int32_t(now - nextStep_) < 0)
        return;
    // Counting from now rather than from the old due time means a late call does not cause a burst
    // of catch-up steps.
    nextStep_ = now + uint32_t(ticksPerFrame_);
    if (status_ == kStopped)
        return;
    showRecord(currentFrame_);
    shownFrame_ = currentFrame_;
    if (status_ == kOneFrame) {
        status_ = kStopped;
        return;
    }
    if (stampFlag_) {
        stampIntoBackground();
        setVisible(1);
    }
    if (currentFrame_ != lastFrame_) {
        currentFrame_ += status_ == kForward ? 1 : -1;
        return;
    }
    // Rewinding before the repeat check readies the next pass; the last frame stays on show until
    // the next step.
    currentFrame_ = firstFrame_;
    if (repeatCount_ != -1 && --repeatCount_ == 0) {
        status_ = kStopped;
        // Firing comes last, after status_ is settled, so a handler may start a new run without
        // having it overwritten, and no member is touched afterwards.
        DispatchGuard<RToon>::fire(this, "finished");
    }
}

void RToon::stampIntoBackground()
{
    OMPaletteURL* backdrop = getWorld()->getBackdrop();
    if (!backdrop || !backdrop->getBackgroundCanvas())
        return;
    drawImageAt(getX(), getY(), backdrop->getBackgroundCanvas());
    // The stage shows the painted background at its next update.
    getWorld()->addRestoreRegion(OMRegion(getBounds()));
    getWorld()->setNeedsUpdate(1);
}

// ---- Mouse ----------------------------------------------------------------------

void RToon::showFlyCursor()
{
    if (hot_)
        OMAnimation::showFlyCursor();
    else
        showDefaultCursor();
}

void RToon::onMouseUp()
{
    // The world fires the trinket's own "dblClick" after a double click
    // that passed this hit test, so only the release is judged here.
    DispatchGuard<RToon>::fire(this, hitTest(OMEvent::getMousePoint()) ? "hit" : "rectHit");
}

// ---- Script face ----------------------------------------------------------------

void RToon::scriptStartToon()
{
    const int32_t first = OMScriptNumber(OMScriptArgs::next());
    const int32_t last = OMScriptNumber(OMScriptArgs::next());
    const int32_t repeat = OMScriptNumber(OMScriptArgs::next());
    const int32_t delay = OMScriptNumber(OMScriptArgs::next());
    startToon(first, last, repeat, delay);
}

void RToon::scriptStopToon() { stopToon(OMScriptNumber(OMScriptArgs::next())); }
void RToon::scriptSetVisible(const char* text) { setVisible(OMScriptNumber(text) != 0); }
void RToon::scriptGetVisible(OMScriptResult& out) { out.setInt(isVisible()); }
void RToon::scriptSetRate(const char* text) { setRate(OMScriptNumber(text)); }
void RToon::scriptGetRate(OMScriptResult& out) { out.setInt(rate_); }
void RToon::scriptSetFrame(const char* text) { setShownFrame(OMScriptNumber(text)); }
void RToon::scriptGetFrame(OMScriptResult& out) { out.setInt(shownFrame_); }
void RToon::scriptGetStatus(OMScriptResult& out) { out.setInt(status_); }
void RToon::scriptSetMovable(const char* text) { setMovable(OMScriptNumber(text) != 0); }
void RToon::scriptGetFrames(OMScriptResult& out) { out.setInt(frames_); }
void RToon::scriptGetWidth(OMScriptResult& out) { out.setInt(getBounds().width()); }
void RToon::scriptGetHeight(OMScriptResult& out) { out.setInt(getBounds().height()); }
void RToon::scriptSetTouchy(const char* text) { setTouchy(OMScriptNumber(text) != 0); }

// The horizontal step comes from the argument list and the vertical one from the setter's own
// text.
void RToon::scriptSetOffset(const char* text)
{
    int32_t dx = OMScriptCoordinate(OMScriptArgs::next());
    int32_t dy = OMScriptCoordinate(text);
    offsetBy(dx, dy);
}

void RToon::scriptSetHot(const char* text)
{
    hot_ = OMScriptNumber(text) != 0;
    // Setting "hot" overrides "touchy", but setting "touchy" later leaves hot_, and with it the
    // cursor choice, unchanged.
    setTouchy(hot_);
}
