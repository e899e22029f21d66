/*
 * Plays a movie file on the trinket stage in one of two ways. Played directly, it pauses the
 * world, steps itself from an idle hook and copies changed rectangles straight to the world's
 * canvas. While collecting, it decodes into a picture of its own, which draw copies to the stage
 * as the world redraws. tick carries a run from frame to frame, and setCollecting swaps the two
 * ways even in mid-play. Signals fire from a sorted list with a cursor. A link or event handler
 * may delete the movie, so the code either fires last or checks a shared alive flag afterwards.
 */
#include "rsmkmovie.h"

#include <algorithm>
#include <cstdio>

#include "host/drawing/rop.h"
#include "host/system/paths.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omprofile.h"
#include "omsearch.h"
#include "omsound.h"
#include "omtworld.h"
#include "omutil.h"

namespace {

// Converts a rectangle of decoded indexes (rows of pitch bytes, in the
// target's coordinates) into the target's pixels through the colours.
void convertIndexes(const std::vector<uint8_t>& indexes, int32_t pitch, host::PixelBuffer& target,
                    const host::MovieRect& rect, const OMColor* colors)
{
    const OMRect area = OMRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height) &
                        OMRect(0, 0, target.width(), target.height());
    if (!area.isSet() || area.width() <= 0 || area.height() <= 0)
        return;
    // The buffer must cover all rows down to the bottom of the area, or the loop would read past
    // its end.
    if (size_t(pitch) * size_t(area.bottom()) > indexes.size())
        return;
    // Colours become pixel values once per call, so each pixel costs one look-up. The shift keeps
    // the upper 8 of 16 bits: 0xC000 gives 0xC0.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = target.pixelValue(uint8_t(colors[i].getRed() >> 8), uint8_t(colors[i].getGreen() >> 8),
                                     uint8_t(colors[i].getBlue() >> 8));
    std::vector<uint32_t> values(size_t(area.width()));
    for (int32_t y = area.top(); y < area.bottom(); ++y) {
        const uint8_t* row = indexes.data() + size_t(y) * size_t(pitch) + size_t(area.left());
        for (int32_t x = 0; x < area.width(); ++x)
            values[size_t(x)] = table[row[x]];
        host::writePixels(target, area.left(), y, area.width(), values.data());
    }
}

} // namespace

// A file that cannot be found or opened leaves movie_ empty and fires the finish link from inside
// the constructor. start, stop and tick then do nothing.
RSmackerMovie::RSmackerMovie(const char* fileName, int32_t, int32_t, const OMLink* finishLink,
                             int32_t extraBufferSize, int32_t usePalette, int32_t preload)
    : OMTrinket(nullptr, 2), preload_(preload), usePalette_(usePalette), extraBufferSize_(extraBufferSize),
      fileName_(fileName ? fileName : ""), alive_(std::make_shared<bool>(true))
{
    setTopLayer(0);
    setMovable(0);
    OMInstallLink(finishLink_, finishLink);
    OMTrinketWorld* world = getWorld();
    // The reporter's engine draws movies on 8 and 16-bit screens only.
    const int depth = getColorDepth();
    if (depth < 8 || depth > 16) {
        char text[64];
        std::snprintf(text, sizeof text, "RSmackerMovie cannot draw to canvas of %d bits.", depth);
        OMReporterWarning(text);
    }
    // The movie's soundtrack takes the wave output over while movies exist.
    if (sCount_++ == 0) {
        OMSound::pauseAll();
        OMSound::closeDevice();
    }
    OMMemCanvas* canvas = world->getOffscreenCanvas();
    if (usePalette_)
        canvas->getPalette(sSavedPalette_);
    uint32_t flags = kOpenFlags;
    if (sOpenSwitch_)
        flags |= kTrackFlags;
    if (preload_)
        flags |= kPreloadFlag;
    if (const std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName_.c_str())) {
        if (const std::optional<std::string> path = host::paths().toHost(resolved.get()))
            movie_ = host::movieLibrary().open(*path, flags, extraBufferSize_);
    }
    if (movie_)
        setBounds(0, 0, canvas->getWidth(), canvas->getHeight());
    else
        OMFireLink(finishLink_);
    setDrawState(kClean);
    // Names the movie that holds the stage directly; leaveCollecting refuses while it is set.
    sCurrent_ = this;
}

RSmackerMovie::~RSmackerMovie()
{
    if (sCurrent_ == this)
        sCurrent_ = nullptr;
    // The script handlers go before release, whose stop would otherwise call them on a movie being
    // destroyed. finishLink_ is deleted only afterwards, so an installed link still hears of the
    // end.
    setEventHandler("finished", nullptr, nullptr);
    setEventHandler("signal", nullptr, nullptr);
    // Comes before the alive flag is cleared, because release drops movie_ only while that flag is
    // true.
    release();
    *alive_ = false;
    delete finishLink_;
    finishLink_ = nullptr;
    picture_.reset();
    // A direct movie that was not playing (it left collecting while stopped)
    // still holds the world paused and the cursor hidden: give them back.
    if (idleTask_) {
        getWorld()->resume();
        getWorld()->redrawAll();
        if (sHideCursor_)
            OMCursor::showCursor();
        removeIdleTask();
    }
    if (--sCount_ == 0) {
        // The last movie to go gives back the wave device that the first one closed.
        OMSound::openDevice(1);
        OMSound::resumeAll();
    }
}

void RSmackerMovie::stateString(OMScriptResult& out)
{
    out.format("%s %d %d %ld %d %d", fileName_.c_str(), getBounds().left(), getBounds().top(),
               long(extraBufferSize_), usePalette_, isCollecting() ? 1 : 0);
}

void RSmackerMovie::showDragCursor()
{
    if (isCollecting())
        OMTrinket::showDragCursor();
}

void RSmackerMovie::showFlyCursor()
{
    if (isCollecting())
        OMTrinket::showFlyCursor();
}

void RSmackerMovie::addIdleTask()
{
    // There is at most one hook, so tick is not run twice in a round.
    removeIdleTask();
    const OMMethodLink<RSmackerMovie> step(this, &RSmackerMovie::tick);
    idleTask_ = new OMIdleHook(&step, 0);
    OMApp::getApp()->addIdleHook(idleTask_);
}

void RSmackerMovie::removeIdleTask()
{
    // The hook leaves the application's list as it is deleted; it may be
    // the one running now, which its link allows.
    delete idleTask_;
    idleTask_ = nullptr;
}

void RSmackerMovie::start()
{
    if (!movie_ || playing_)
        return;
    if (!isCollecting()) {
        if (sHideCursor_)
            OMCursor::hideCursor();
        // With the world paused, the idle hook below is what calls tick. A collecting movie leaves
        // the world running and needs none of this.
        getWorld()->pause();
        getWorld()->setNeedsUpdate(0);
        addIdleTask();
    }
    signalCursor_ = 0;
    playing_ = 1;
}

void RSmackerMovie::stop()
{
    if (!movie_ || !playing_)
        return;
    // Cleared first, so a second stop, such as the one in release, finds nothing to do and each
    // run reports its end once.
    playing_ = 0;
    OMTrinketWorld* world = getWorld();
    if (!isCollecting()) {
        world->resume();
        world->redrawAll();
        removeIdleTask();
        if (sHideCursor_)
            OMCursor::showCursor();
    }
    // The stage goes black as its colours change: it is drawn again in them
    // (a collecting movie's stage would otherwise stay black).
    if (restorePalette_ && usePalette_) {
        world->setPalette(sSavedPalette_, true);
        world->redrawAll();
    }
    // Comes last because the handler may delete the movie; no member is used after it.
    fireFinished();
}

void RSmackerMovie::release()
{
    // This copy of the pointer outlives the object. If a finish handler deletes the movie during
    // stop, the flag reads false and movie_ is not touched.
    const std::shared_ptr<bool> alive = alive_;
    stop();
    if (*alive)
        movie_.reset();
}

void RSmackerMovie::fireFinished()
{
    if (finishLink_)
        finishLink_->fire();
    else
        fireEvent("finished");
}

// A picture of 320 by 200 on a canvas of 640 by 480 gives 160 and 140.
void RSmackerMovie::centringOffset(int32_t& dx, int32_t& dy)
{
    OMMemCanvas* canvas = getWorld()->getOffscreenCanvas();
    dx = (canvas->getWidth() - (picture_ ? picture_->getWidth() : 0)) / 2;
    dy = (canvas->getHeight() - (picture_ ? picture_->getHeight() : 0)) / 2;
}

void RSmackerMovie::tick()
{
    if (!playing_ || !movie_ || movie_->wait())
        return;
    host::MovieRecord& record = movie_->record();
    OMTrinketWorld* world = getWorld();
    // New colours are taken over before the frame is shown, since deeper canvases convert its
    // indexes through colors_.
    if (record.newPalette) {
        convertPalette(record, colors_);
        if (usePalette_) {
            if (sPaletteHook_)
                sPaletteHook_(colors_, 0);
            world->setPalette(colors_, true);
            if (picture_)
                picture_->setPalette(colors_);
        }
        record.newPalette = 0;
    }
    // A collecting movie decodes at the corner of its own picture, a direct one at its bounds on
    // the offscreen canvas.
    OMMemCanvas* target = picture_ ? picture_.get() : world->getOffscreenCanvas();
    const int32_t left = picture_ ? 0 : getBounds().left();
    const int32_t top = picture_ ? 0 : getBounds().top();
    decodeFrame(target, left, top);
    while (movie_->toBufferRect())
        showChangedRect(target, record.lastRect);
    // The last frame stays on show: playing stops without moving past it.
    if (record.frames == 0 || record.frameNumber + 1 >= record.frames) {
        // With 10 frames this is reached at frameNumber 9, ahead of fireSignals. The finish
        // handler may delete the movie, hence the return straight after it.
        stop();
        return;
    }
    // False means that a handler deleted this movie, so no member may be used any more. A handler
    // may also have released it, which is why movie_ is tested again below.
    if (!fireSignals(record.frameNumber))
        return;
    if (movie_)
        movie_->nextFrame();
}

void RSmackerMovie::decodeFrame(OMMemCanvas* target, int32_t left, int32_t top)
{
    const int32_t height = target->getHeight() - top;
    if (target->getDepth() == 8) {
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        if (!target->lockBits(&bits, &pitch))
            return;
        // toBuffer only names the destination and doFrame fills it, so the bits must stay locked
        // until doFrame is done.
        movie_->toBuffer(left, top, pitch, height, bits, !OMMemCanvas::isTopDown());
        movie_->doFrame();
        target->unlockBits();
        return;
    }
    // Deeper canvases get the indexes in a buffer of their size first.
    indexPitch_ = host::PixelBuffer::rowPitch(target->getWidth(), 8);
    // The buffer is as large as the whole canvas, not the movie, so the changed rectangles fit
    // both without a shift.
    indexes_.resize(size_t(indexPitch_) * size_t(target->getHeight() > 0 ? target->getHeight() : 0));
    if (indexes_.empty())
        return;
    movie_->toBuffer(left, top, indexPitch_, height, indexes_.data(), false);
    movie_->doFrame();
}

// The rectangle is in the target's coordinates. A collecting movie shifts it to the centred place
// and marks it for the world to redraw; a direct one copies it out itself, because the world is
// paused.
void RSmackerMovie::showChangedRect(OMMemCanvas* target, const host::MovieRect& rect)
{
    if (target->getDepth() != 8)
        convertIndexes(indexes_, indexPitch_, target->getPixels(), rect, colors_);
    if (picture_) {
        int32_t dx = 0, dy = 0;
        centringOffset(dx, dy);
        const OMRect moved(rect.x + dx, rect.y + dy, rect.x + dx + rect.width, rect.y + dy + rect.height);
        addInvalidRegion(OMRegion(moved));
    } else {
        getWorld()->getCanvas()->blt(target, rect.x, rect.y, rect.width, rect.height, rect.x, rect.y,
                                     host::SRCCOPY, nullptr);
    }
}

bool RSmackerMovie::fireSignals(uint32_t frame)
{
    const std::shared_ptr<bool> alive = alive_;
    // Fires once for each signal passed: with signals at 5 and 7 and none fired yet, frame 7 fires
    // twice.
    while (signalCursor_ < signals_.size() && int64_t(signals_[signalCursor_]) <= int64_t(frame)) {
        // Moved on before the event, so a handler that adds or removes signals finds the cursor
        // already past this one.
        ++signalCursor_;
        fireEvent("signal");
        if (!*alive)
            return false;
    }
    return true;
}

void RSmackerMovie::setCollecting(bool on)
{
    if (on)
        enterCollecting();
    else
        leaveCollecting();
}

void RSmackerMovie::enterCollecting()
{
    if (!movie_ || picture_)
        return;
    if (sCurrent_ == this)
        sCurrent_ = nullptr;
    OMTrinketWorld* world = getWorld();
    world->resume();
    world->redrawAll();
    removeIdleTask();
    OMMemCanvas* canvas = world->getOffscreenCanvas();
    const host::MovieRecord& record = movie_->record();
    // Once picture_ is set, tick decodes into it. It has the movie's size but the stage's depth.
    picture_ = std::make_unique<OMMemCanvas>(int32_t(record.width), int32_t(record.height), canvas->getDepth());
    OMColor colors[256];
    canvas->getPalette(colors);
    picture_->setPalette(colors);
    const OMRect& bounds = getBounds();
    // Takes over what the stage shows now, so the picture is not blank until the next frame.
    picture_->blt(canvas, bounds.left(), bounds.top(), bounds.width(), bounds.height(), 0, 0, host::SRCCOPY,
                  nullptr);
    markDirty();
    if (sHideCursor_)
        OMCursor::showCursor();
}

void RSmackerMovie::leaveCollecting()
{
    // Only one movie at a time may hold the stage directly, so the request is dropped while
    // sCurrent_ names one.
    if (!movie_ || !picture_ || sCurrent_)
        return;
    OMTrinketWorld* world = getWorld();
    const OMRect& bounds = getBounds();
    const int32_t width = picture_->getWidth(), height = picture_->getHeight();
    // The picture goes to both canvases: later frames are decoded on top of the offscreen one, and
    // the paused world would not bring the other up to date.
    world->getOffscreenCanvas()->blt(picture_.get(), 0, 0, width, height, bounds.left(), bounds.top(),
                                     host::SRCCOPY, nullptr);
    world->getCanvas()->blt(picture_.get(), 0, 0, width, height, bounds.left(), bounds.top(), host::SRCCOPY,
                            nullptr);
    picture_.reset();
    if (sHideCursor_)
        OMCursor::hideCursor();
    world->pause();
    world->setNeedsUpdate(0);
    addIdleTask();
    sCurrent_ = this;
}

void RSmackerMovie::draw()
{
    if (!picture_)
        return;
    OMMemCanvas* canvas = getWorld()->getOffscreenCanvas();
    const OMRect& bounds = getBounds();
    int32_t x = bounds.left(), y = bounds.top();
    // A picture as wide as the stage but less tall is centred too, where the
    // tick puts its changed rectangles.
    if (picture_->getWidth() != canvas->getWidth() || picture_->getHeight() != canvas->getHeight()) {
        // Other drawing shares this canvas, so the settings changed for the black background are
        // noted here and put back.
        const int filled = canvas->getFilled(), framed = canvas->getFramed();
        const OMColor fill = canvas->getFillColor();
        canvas->setFilled(1);
        canvas->setFramed(0);
        canvas->setFillColor(OMColor(0, 0, 0));
        canvas->drawRect(bounds);
        canvas->setFillColor(fill);
        canvas->setFilled(filled);
        canvas->setFramed(framed);
        centringOffset(x, y);
    }
    OMRect box = redrawRegion().boundingBox();
    if (!box.isSet())
        box = bounds;
    // Turns stage coordinates into the picture's own before clipping. For a picture of 320 by 200
    // at 160, 140, the box 100 100 200 200 becomes -60 -40 40 60, is clipped to 0 0 40 60 and is
    // copied to 160, 140.
    box.offset(-x, -y);
    box &= OMRect(0, 0, picture_->getWidth(), picture_->getHeight());
    if (!box.isSet() || box.width() <= 0 || box.height() <= 0)
        return;
    canvas->blt(picture_.get(), box.left(), box.top(), box.width(), box.height(), box.left() + x, box.top() + y,
                host::SRCCOPY, nullptr);
}

// Keeps the list sorted and free of duplicates, which fireSignals and removeSignal rely on. With
// signals 5 and 9 and the cursor at 1, adding 3 moves the cursor to 2, still on 9; adding 7
// instead leaves it at 1, now on 7.
void RSmackerMovie::addSignal(int32_t frame)
{
    if (frame < 0)
        return;
    const auto at = std::lower_bound(signals_.begin(), signals_.end(), frame);
    if (at != signals_.end() && *at == frame)
        return;
    // The cursor stays on its frame: frames before it were passed, a frame
    // added at the cursor is the next to fire.
    const size_t position = size_t(at - signals_.begin());
    signals_.insert(at, frame);
    if (position < signalCursor_)
        ++signalCursor_;
}

// The list holds a frame once at most, so the search ends at the first match. With 3, 5 and 9 and
// the cursor on 9, removing 3 takes the cursor from 2 to 1, still on 9.
void RSmackerMovie::removeSignal(int32_t frame)
{
    for (size_t i = 0; i < signals_.size(); ++i) {
        if (signals_[i] != frame)
            continue;
        signals_.erase(signals_.begin() + std::ptrdiff_t(i));
        // On the removed frame the cursor moves to the next one, which now
        // sits at the same position.
        if (i < signalCursor_)
            --signalCursor_;
        return;
    }
}

void RSmackerMovie::removeAllSignals()
{
    signals_.clear();
    // Left where it was, the cursor would stand past the signals added later and they would not
    // fire.
    signalCursor_ = 0;
}
