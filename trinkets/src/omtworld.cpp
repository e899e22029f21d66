// The trinket world: construction and destruction, the update with its
// damage bookkeeping, the clock, the palette and the flags of all trinkets.
#include "omtworld.h"

#include <cstring>

#include "host/drawing/rop.h"
#include "host/drawing/surface.h"
#include "host/ui/loop_nesting.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omevent.h"
#include "omprofile.h"
#include "omsound.h"
#include "omtrinket.h"
#include "ompalurl.h"
#include "omutil.h"

namespace {

// Applied to each trinket in a tick. The frame rate is noted even for a trinket whose flags keep
// it from ticking.
void tickTrinket(OMTrinket* trinket, OMTrinketWorld* world)
{
    world->noteFrameRate(trinket->getFrameRate());
    if (!(trinket->getFlags() & OMTrinket::kNoTick))
        trinket->tick();
}

// Any depth other than 16, 24 or 32 falls back to 8.
int validDepth(int depth)
{
    return depth == 16 || depth == 24 || depth == 32 ? depth : 8;
}

// The high byte of a channel as the canvas stores an entry of 10 to 245:
// pure black and white are moved off the fixed entries.
void storedEntry(const OMColor& color, uint8_t& r, uint8_t& g, uint8_t& b)
{
    r = uint8_t(color.getRed() >> 8);
    g = uint8_t(color.getGreen() >> 8);
    b = uint8_t(color.getBlue() >> 8);
    if (r == 0 && g == 0 && b == 0)
        r = g = b = 1;
    else if (r == 255 && g == 255 && b == 255)
        r = g = b = 254;
}

} // namespace

OMTrinketWorld::OMTrinketWorld(const OMRect& rect, OMPaletteURL* backdrop, int windowStyle, int32_t width,
                               int32_t height, int depth, int doubleBuffer, OMWindow* parent)
    : OMWindow(rect, windowStyle, 1, parent), backdrop_(backdrop)
{
    // The first world becomes the default, which trinkets constructed without a world join.
    if (!sDefaultWorld_)
        sDefaultWorld_ = this;
    // A negative width or height means the size of the window rectangle.
    if (width < 0)
        width = rect.width();
    if (height < 0)
        height = rect.height();
    offscreen_ = new OMMemCanvas(width, height, validDepth(depth), 1 | (doubleBuffer ? 2 : 0));
    // No page flipping here: the world stays single-buffered.
    trinkets_.setCompare(&OMTrinket::compareZ);
    // The pre-assessment's stage redraws and copies the whole picture.
    wholeUpdate_ = OMGetProgramProfile() == OMProgramProfile::assessment ? 1 : 0;
    redrawAll();
    idleHook_ = new OMIdleHook(OMMethodLink<OMTrinketWorld>(this, &OMTrinketWorld::update), 0);
    timeLink_ = new OMMethodLink<OMTrinketWorld>(this, &OMTrinketWorld::addPausedTime, 0);
    OMSound::addTimingListener(timeLink_);
    // Hooked in last, since from here on the idle loop may call update, which uses everything made
    // above.
    OMApp::getApp()->addIdleHook(idleHook_);
}

OMTrinketWorld::~OMTrinketWorld()
{
    // Neither its window's procedure nor a link into it may be running.
    host::checkNotRunning(static_cast<OMWindow*>(this), "world");
    host::checkNotRunning(this, "world");
    // Takes the idle hook out of the application before the hook is deleted below.
    pause();
    OMSound::removeTimingListener(timeLink_);
    delete timeLink_;
    delete idleHook_;
    for (OMLink** link : {&flushLink_, &beforeTickHooks_[0], &beforeTickHooks_[1], &afterTickHook_,
                          &beforeDrawHook_, &afterDrawHook_, &endOfUpdateHook_}) {
        delete *link;
        *link = nullptr;
    }
    getCanvas()->setCursor(nullptr);
    // The trinkets go with the world: none of them is under the mouse any
    // more, and none of them becomes so.
    if (OMTrinket* over = OMTrinket::getFlyOverTrinket(); over && over->getWorld() == this)
        OMTrinket::setFlyOverTrinket(nullptr);
    // The trinkets' destructors still call into the world for its regions, its list and its hit
    // trinket, so they must run while the world is whole.
    trinkets_.clear(true);
    pressed_ = nullptr;
    delete inputHook_;
    delete moveHook_;
    inputHook_ = moveHook_ = nullptr;
    delete offscreen_;
    offscreen_ = nullptr;
    // The world owns its backdrop, here as in setBackdrop.
    delete backdrop_;
    backdrop_ = nullptr;
    if (sDefaultWorld_ == this)
        sDefaultWorld_ = nullptr;
    if (sUpdating_ == this)
        sUpdating_ = nullptr;
}

// One round of the idle loop: hooks and ticks first, then restoring the background, drawing the
// trinkets and copying to the window. The drawing half is skipped when nothing asked for it.
void OMTrinketWorld::update()
{
    // A link or a tick may run a loop that calls update again; with the guard on, the nested call
    // for the same world returns at once.
    if (reentryGuard_) {
        if (sUpdating_ == this)
            return;
        sUpdating_ = this;
    }
    OMFireLink(beforeTickHooks_[0]);
    OMFireLink(beforeTickHooks_[1]);
    tick();
    OMFireLink(afterTickHook_);
    // Since the last renewal, when nothing was drawn outside the update and
    // nothing else shown changed, the picture is the last renewal plus the
    // trinkets' damage: the damage alone is redrawn and copied, and at rest
    // nothing is.
    const bool kept = wholeUpdate_ && skipUnchanged_ && renewed_ && currentRenewal() == renewal_;
    const bool whole = wholeUpdate_ && !kept;
    if (whole) {
        const OMRegion all(OMRect(0, 0, offscreen_->getWidth(), offscreen_->getHeight()));
        addRestoreRegion(all);
        needsUpdate_ = 1;
    }
    if (needsUpdate_) {
        // Cleared before the drawing, so that a request made while drawing leads to another
        // update.
        needsUpdate_ = 0;
        // The background goes first, as the trinkets are drawn over it. It may also enlarge the
        // restore region, which drawTrinkets reads next.
        restoreDamage();
        OMFireLink(beforeDrawHook_);
        drawTrinkets();
        OMFireLink(afterDrawHook_);
        const bool flushed = flushEnabled_ || dialogFlush_;
        if (flushed)
            flush();
        // Drawing marks the trinkets it redraws, which asks for an update;
        // after a renewal only damage still waiting does. Hooks around the
        // drawing may draw anything: with one set, every update renews.
        renewed_ = (whole || kept) && flushed && !doubleBuffered_ && !getRestoreRegion().boundingBox().isSet() &&
                   allTrinketsClean() && !beforeDrawHook_ && !afterDrawHook_ && !flushLink_;
        if (renewed_) {
            needsUpdate_ = 0;
            // Taken after drawing and flushing; otherwise this update's own drawing would count as
            // a change and the next one would renew everything again.
            renewal_ = currentRenewal();
        }
    }
    // Fires on every completed update, even when nothing was drawn.
    OMFireLink(endOfUpdateHook_);
    sUpdating_ = nullptr;
}

bool OMTrinketWorld::allTrinketsClean()
{
    // A trinket that is not drawn (hidden, or below the minimum z) keeps its
    // damage for when it is drawn again; it shows nothing now.
    for (OMListIterator<OMTrinket> it(trinkets_); it.item(); it.next()) {
        OMTrinket* t = it.item();
        if (!t->isClean() && t->isVisible() && t->getZ() >= minimumZ_)
            return false;
    }
    return true;
}

// Gathers what can alter the picture without marking any trinket. Two equal snapshots let update
// redraw the damage alone, so new state that changes the picture in this way needs a field here.
OMTrinketWorld::Renewal OMTrinketWorld::currentRenewal()
{
    return Renewal{OMCanvas::getDrawingCount(),
                   host::Surface::changeCount(),
                   scrollX_,
                   scrollY_,
                   minimumZ_,
                   trinkets_.count(),
                   getCanvas()->getWidth(),
                   getCanvas()->getHeight(),
                   backdrop_};
}

void OMTrinketWorld::tick()
{
    // Starts again at 1 for each tick, before the trinkets report their rates through tickTrinket.
    frameRate_ = 1;
    // Time spent paused does not count: a clock of 10000 with 2500 paused gives 7500. It is set
    // before the trinkets tick, so they all start from the same time.
    worldTime_ = getMilliseconds() - pausedTotal_;
    trinkets_.apply(&tickTrinket, this);
}

void OMTrinketWorld::drawTrinkets()
{
    // The restored background has wiped whatever trinkets stood there. Starting the update region
    // from it makes render redraw them, and gets the area copied to the window.
    updateRegion_[currentBuffer_] = restoreRegion_[currentBuffer_];
    trinkets_.apply(&OMTrinket::render);
    restoreRegion_[currentBuffer_].clear();
}

void OMTrinketWorld::restoreDamage()
{
    restoreBackground(restoreRegion_[currentBuffer_]);
}

void OMTrinketWorld::restoreBackground(const OMRegion& region)
{
    if (!backdrop_)
        return;
    OMRect drawn;
    // The backdrop may draw more than it was asked to; that area then also needs its trinkets
    // redrawn and has to be copied.
    if (backdrop_->drawBackground(offscreen_, region, drawn)) {
        const OMRegion more(drawn);
        addRestoreRegion(more);
        addUpdateRegion(more);
    }
}

void OMTrinketWorld::flush()
{
    OMRegion& update = updateRegion_[currentBuffer_];
    const OMRect box = update.boundingBox();
    // With nothing to copy, flushLink_ does not fire either.
    if (!box.isSet())
        return;
    if (doubleBuffered_) {
        // Cleared before the switch, because update refers to the buffer that is current now.
        update.clear();
        currentBuffer_ = 1 - currentBuffer_;
        getCanvas()->flip();
    } else {
        // The clip region has to move from world to window coordinates along with the target. With
        // scrollX_ at 100, world x 150 lands at window x 50. The box was taken before the shift
        // and still gives the source position.
        if (scrollX_ != 0 || scrollY_ != 0)
            update.handle()->offset(-scrollX_, -scrollY_);
        getCanvas()->blt(offscreen_, box.left(), box.top(), box.width(), box.height(), box.left() - scrollX_,
                         box.top() - scrollY_, host::SRCCOPY, &update);
        update.clear();
    }
    OMFireLink(flushLink_);
}

void OMTrinketWorld::paint()
{
    if (!flushEnabled_ && !dialogFlush_)
        return;
    // The window is not copied to directly here; the redraw is left to the next update.
    if (doubleBuffered_) {
        redrawAll();
        return;
    }
    OMWndCanvas* canvas = getCanvas();
    canvas->blt(offscreen_, scrollX_, scrollY_, canvas->getWidth(), canvas->getHeight(), 0, 0, host::SRCCOPY,
                nullptr);
}

void OMTrinketWorld::captureBackground()
{
    OMCanvas* background = backdrop_ ? backdrop_->getBackgroundCanvas() : nullptr;
    if (!background)
        return;
    // Copies from the offscreen canvas into the backdrop's canvas, so trinkets drawn at that
    // moment become part of the background.
    background->blt(offscreen_, 0, 0, background->getWidth(), background->getHeight(), 0, 0, host::SRCCOPY, nullptr);
}

void OMTrinketWorld::setBackdrop(OMPaletteURL* backdrop)
{
    // Handing in the present backdrop again keeps it and only asks for a redraw. A different one
    // replaces it, and the old one is deleted.
    if (backdrop != backdrop_) {
        delete backdrop_;
        backdrop_ = backdrop;
    }
    redrawAll();
}

void OMTrinketWorld::redrawAll()
{
    if (!backdrop_)
        return;
    const OMRegion whole(OMRect(0, 0, offscreen_->getWidth(), offscreen_->getHeight()));
    addRestoreRegion(whole);
    addUpdateRegion(whole);
    needsUpdate_ = 1;
}

// With double buffering the other buffer gets the region too, since it still shows the old picture
// there.
void OMTrinketWorld::addUpdateRegion(const OMRegion& region)
{
    updateRegion_[currentBuffer_] |= region;
    if (doubleBuffered_)
        updateRegion_[1 - currentBuffer_] |= region;
}

void OMTrinketWorld::addRestoreRegion(const OMRegion& region)
{
    restoreRegion_[currentBuffer_] |= region;
    if (doubleBuffered_)
        restoreRegion_[1 - currentBuffer_] |= region;
}

void OMTrinketWorld::clearRegions()
{
    updateRegion_[currentBuffer_].clear();
    restoreRegion_[currentBuffer_].clear();
}

void OMTrinketWorld::setScrollOffset(int32_t x, int32_t y)
{
    scrollX_ = x;
    scrollY_ = y;
    OMEvent::setPointHook(&OMTrinketWorld::scrollPointHook);
}

void OMTrinketWorld::scrollPointHook(OMPoint& point)
{
    // The reverse of the shift in flush: with a scroll of 100, window x 50 becomes world x 150.
    // Only the default world's offset is used.
    if (sDefaultWorld_)
        point.set(point.x() + sDefaultWorld_->scrollX_, point.y() + sDefaultWorld_->scrollY_);
}

void OMTrinketWorld::pause()
{
    // A second pause must not move stopTime_, or the time since the first would be lost to resume.
    if (paused_)
        return;
    if (OMApp* app = OMApp::getApp())
        app->removeIdleHook(idleHook_);
    stopTime_ = getMilliseconds();
    paused_ = true;
}

void OMTrinketWorld::resume()
{
    if (paused_) {
        OMApp::getApp()->addIdleHook(idleHook_);
        // Paused at 4000 and resumed at 6500, the world adds 2500, so its clock goes on from where
        // it stopped.
        pausedTotal_ += getMilliseconds() - stopTime_;
        stopTime_ = 0;
        paused_ = false;
    }
    // Set only when suspend itself stopped the input; input that was already suspended before
    // stays so.
    if (suspendedInput_) {
        suspendedInput_ = 0;
        resumeInput();
    }
}

void OMTrinketWorld::suspend()
{
    pause();
    if (!inputSuspended_) {
        suspendInput();
        suspendedInput_ = 1;
    }
}

void OMTrinketWorld::addPausedTime(OMLinkArgument milliseconds)
{
    // While the world has no trinkets, the reported time is not taken off its clock.
    if (trinkets_.count() > 0)
        pausedTotal_ += uint32_t(milliseconds);
}

void OMTrinketWorld::setMinimumZ(int32_t z)
{
    minimumZ_ = z < kLowestMinimumZ ? kLowestMinimumZ : (z > OMTrinket::kMaxZ ? OMTrinket::kMaxZ : z);
}

void OMTrinketWorld::setTrinketFlags(int32_t bits, const char* name)
{
    if (bits == 0)
        return;
    // Trinkets constructed later take their flags from here; the loop below reaches those that
    // already exist. A null name matches every class, and a trinket without a class name matches
    // only a null name.
    defaultTrinketFlags_ |= bits;
    for (OMListIterator<OMTrinket> it(trinkets_); it.item(); it.next()) {
        const char* className = it.item()->getClassName();
        if (!name || (className && std::strcmp(className, name) == 0))
            it.item()->setFlags(bits);
    }
}

void OMTrinketWorld::clearTrinketFlags(int32_t bits, const char* name)
{
    if (bits == 0)
        return;
    defaultTrinketFlags_ &= ~bits;
    for (OMListIterator<OMTrinket> it(trinkets_); it.item(); it.next()) {
        const char* className = it.item()->getClassName();
        if (!name || (className && std::strcmp(className, name) == 0))
            it.item()->clearFlags(bits);
    }
}

void OMTrinketWorld::setPalette(const OMColor* colors, bool clearIfChanged)
{
    OMWndCanvas* window = getCanvas();
    // Only an 8-bit window shows its pixels through the palette, so only there would the old
    // picture change colour.
    if (clearIfChanged && window->getDepth() == 8) {
        OMColor current[256];
        window->getPalette(current);
        bool changed = false;
        for (int i = 10; i < 246 && !changed; ++i) {
            uint8_t r, g, b;
            // The new colours go through the same adjustment as the stored ones. Otherwise a black
            // entry, read back as 1, 1, 1, would look changed every time.
            storedEntry(colors[i], r, g, b);
            changed = uint8_t(current[i].getRed() >> 8) != r || uint8_t(current[i].getGreen() >> 8) != g ||
                      uint8_t(current[i].getBlue() >> 8) != b;
        }
        if (changed) {
            // Black before the colours change, so that the old picture never
            // shows in the new colours.
            const int filled = window->getFilled(), framed = window->getFramed();
            const OMColor fill = window->getFillColor();
            // The drawing settings belong to the window's canvas and are put back once the black
            // rectangle is drawn.
            window->setFilled(1);
            window->setFramed(0);
            window->setFillColor(OMColor(0, 0, 0));
            window->drawRect(OMRect(0, 0, window->getWidth(), window->getHeight()));
            window->setFillColor(fill);
            window->setFilled(filled);
            window->setFramed(framed);
        }
    }
    offscreen_->setPalette(colors);
    if (backdrop_)
        backdrop_->setPalette(colors);
    window->setPalette(colors);
}
