// OMAnimation: construction from a block, copies and destruction, the
// selection of sequences and records, and playback on the world's tick.
#include "omanimation.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "formats/aseq.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "omresource.h"
#include "omtworld.h"
#include "omwave.h"

// Plays sequences of pictures and commands held in one block that comes from a stream or a
// resource. parseASEQ() checks the whole block before any member points into it, and placeAt()
// then finds the first picture; a block that fails gives a hidden animation with a single end
// record. During playback tick() waits for dueTime_, runs command records through runCommand() and
// shows the next picture. Links and events fired on the way may delete the animation, so the code
// after them goes on only while sCurrent_ is still this one. Copies share the block, and the last
// user frees it.
static_assert(std::endian::native == std::endian::little, "records are read in place as little-endian words");

namespace {

OMTrinketWorld* worldOrDefault(OMTrinketWorld* world)
{
    return world ? world : OMTrinketWorld::getDefaultWorld();
}

// Without a world or an offscreen canvas the stage counts as not deep.
bool deepStage(OMTrinketWorld* world)
{
    world = worldOrDefault(world);
    return world && world->getOffscreenCanvas() && world->getOffscreenCanvas()->getDepth() > 8;
}

// Deep stages redraw animations exactly where they are damaged.
int32_t streamRedrawMode(OMTrinketWorld* world)
{
    return deepStage(world) ? 2 : 1;
}

// A slot coordinate: above 2048 stands for a negative value.
int32_t slotCoordinate(int32_t value)
{
    // 2048 itself stays positive, 2100 becomes -52, and the largest 12-bit value, 4095, becomes
    // -2047.
    return value > 2048 ? 2048 - value : value;
}

} // namespace

OMAnimationItem::OMAnimationItem(OMWaveSound* sound, OMIStream* stream, int16_t id)
    : sound(sound), stream(stream), id(id)
{
}

// The item owns both objects. The sound goes first, while its stream still exists.
OMAnimationItem::~OMAnimationItem()
{
    delete sound;
    delete stream;
}

OMList<OMAnimation>& OMAnimation::getAnimations()
{
    // Never destroyed: animations that outlive the program's statics still
    // leave it.
    static auto* animations = new OMList<OMAnimation>;
    return *animations;
}

OMAnimation::OMAnimation(OMIStream* stream, int32_t x, int32_t y, OMTrinketWorld* world)
    : OMTrinket(world, streamRedrawMode(world)), sourceStream_(stream)
{
    useStoredPosition_ = sUseStoredPosition_;
    soundOn_ = sDefaultSoundOn_;
    soundSync_ = sDefaultSoundSync_;
    uint8_t* data = nullptr;
    size_t size = 0;
    if (stream) {
        // shareCount holds the users beyond the first, so 0 means this animation alone. Copies
        // raise it, and releaseSource() lowers it or deletes the stream.
        stream->shareCount = 0;
        stream->seek(0);
        const int32_t delivered = stream->deliver();
        // One delivery must hold the whole block.
        if (delivered > 0 && delivered == stream->getLength()) {
            // The const is cast away because parseASEQ() may swap the bytes of the block in place.
            data = const_cast<uint8_t*>(stream->getData());
            size = size_t(delivered);
        }
    }
    init(x, y, data, size);
}

OMAnimation::OMAnimation(OMResource* resource, int32_t x, int32_t y, OMTrinketWorld* world)
    : OMTrinket(world, 1), sourceResource_(resource)
{
    useStoredPosition_ = sUseStoredPosition_;
    soundOn_ = sDefaultSoundOn_;
    soundSync_ = sDefaultSoundSync_;
    uint8_t* data = nullptr;
    size_t size = 0;
    const uint8_t* locked = nullptr;
    // The lock is kept for the life of the animation, since the tables point into the locked data.
    // The lock count therefore also tells how many animations use the resource.
    if (resource && resource->lock(locked) == OMResource::kOk && locked) {
        data = const_cast<uint8_t*>(locked);
        size = size_t(std::max(resource->getSize(), 0));
    }
    init(x, y, data, size);
}

// The copy shares the block, the image pointers and the image canvases, but gets its own links and
// its own list of sounds. Sequence and position are not in the list; they are set at the end, once
// the tables are in place.
OMAnimation::OMAnimation(const OMAnimation& other)
    : OMTrinket(other),
      palette_(other.palette_),
      imageCanvases_(other.imageCanvases_),
      canvasImage_(other.canvasImage_),
      storedX_(other.storedX_),
      storedY_(other.storedY_),
      storedZ_(other.storedZ_),
      frameDuration_(other.frameDuration_),
      useStoredPosition_(other.useStoredPosition_),
      soundOn_(other.soundOn_),
      soundSync_(other.soundSync_),
      frameNotification_(other.frameNotification_),
      repeatCount_(other.repeatCount_),
      soundLatency_(other.soundLatency_),
      sourceResource_(other.sourceResource_),
      sourceStream_(other.sourceStream_),
      block_(other.block_),
      blockSize_(other.blockSize_),
      numberOfSequences_(other.numberOfSequences_),
      imageCount_(other.imageCount_),
      framesPerSecond_(other.framesPerSecond_),
      imageArea_(other.imageArea_),
      imageOffsets_(other.imageOffsets_),
      images_(other.images_),
      dueTime_(other.dueTime_),
      keepRhythm_(other.keepRhythm_),
      state_(other.state_),
      currentImage_(other.currentImage_),
      areaErase_(other.areaErase_),
      endAfterSounds_(other.endAfterSounds_),
      drawDirection_(other.drawDirection_),
      stopPosition_(other.stopPosition_),
      id_(other.id_),
      empty_(other.empty_)
{
    // Balanced by the release in the destructor.
    if (palette_)
        palette_->addRef();
    OMInstallLink(loopLink_, other.loopLink_);
    OMInstallLink(endLink_, other.endLink_);
    OMInstallLink(frameLink_, other.frameLink_);
    OMInstallLink(specialLink_, other.specialLink_);
    OMInstallLink(soundLink_, other.soundLink_);
    // A frame link that fires the other's own event fires the copy's.
    if (frameLink_ && frameLink_->getTarget() == static_cast<const void*>(&other))
        frameLink_->setTarget(static_cast<OMAnimation*>(this));
    // Registers the copy as a user of the source, by a further lock or by the share count, so that
    // neither the block nor the shared canvases go while one of the two still needs them.
    if (sourceResource_) {
        const uint8_t* data = nullptr;
        sourceResource_->lock(data);
    } else if (sourceStream_) {
        ++sourceStream_->shareCount;
    }
    getAnimations().append(this);
    // Only the list is separate; the items are the same objects in both animations.
    for (OMListIterator<OMAnimationItem> it(other.sounds_); it.item(); it.next())
        sounds_.append(it.item());
    if (empty_) {
        // Each empty animation points at its own record. The other's record would be gone once the
        // other is destroyed.
        sequenceTable_.assign(1, &emptyRecord_);
        sequenceLength_.assign(1, 1);
        owned_.assign(1, 0);
    } else {
        sequenceTable_ = other.sequenceTable_;
        sequenceLength_ = other.sequenceLength_;
        owned_ = other.owned_;
        // Sequences in the block are shared, but owned ones are separate arrays that each
        // destructor deletes, so the copy needs its own.
        for (size_t s = 0; s < owned_.size(); ++s) {
            if (!owned_[s])
                continue;
            // A private copy ends with its first end record.
            const SequenceStruct* from = other.sequenceTable_[s];
            int32_t count = 0;
            // Counts the records before the end record, or before the last one if none is found.
            // With six records and the end at index 3 the copy gets four.
            while (count < other.sequenceLength_[s] - 1 && from[count].Frame != kEnd)
                ++count;
            ++count;
            auto* copy = new SequenceStruct[size_t(count)];
            std::memcpy(copy, from, sizeof(SequenceStruct) * size_t(count));
            sequenceTable_[s] = copy;
            sequenceLength_[s] = count;
        }
    }
    // Forced, because records_ has to be set to this copy's table even if the sequence number is
    // unchanged.
    setSequence(other.sequence_, true);
    setFrame(other.position_, false);
}

OMScriptableObject* OMAnimation::clone()
{
    auto* copy = new OMAnimation(*this);
    copyInterfaceTo(copy);
    return copy;
}

OMAnimation::~OMAnimation()
{
    // Tells a tick() or other call still running for this animation that it is gone, so that it
    // returns without touching members.
    if (sCurrent_ == this)
        sCurrent_ = nullptr;
    unstamp();
    getAnimations().remove(this);
    disconnectSounds();
    // Must be asked before releaseSource() drops this animation's share, after which the counts no
    // longer include it.
    const bool lastUser = isLastUser();
    releaseSounds();
    OMInstallLink(loopLink_, nullptr);
    OMInstallLink(endLink_, nullptr);
    OMInstallLink(frameLink_, nullptr);
    OMInstallLink(specialLink_, nullptr);
    OMInstallLink(soundLink_, nullptr);
    // Only owned tables are deleted. The others point into the block, or at emptyRecord_ in an
    // empty animation.
    for (size_t s = 0; s < owned_.size(); ++s)
        if (owned_[s])
            delete[] sequenceTable_[s];
    releaseSource();
    if (palette_)
        palette_->release();
    // The canvases are shared with the copies, so only the last user deletes them. Slots that were
    // never filled are null, which delete accepts.
    if (lastUser && imageCanvases_) {
        for (int32_t i = 0; i < imageCount_ * kImageCanvasSlots; ++i)
            delete imageCanvases_[i];
        delete[] imageCanvases_;
    }
    sounds_.removeAll();
}

// With one copy beside the original, shareCount is 1 and the lock count 2, so both say no. An
// animation without a source counts as its own last user.
bool OMAnimation::isLastUser() const
{
    if (sourceStream_)
        return sourceStream_->shareCount == 0;
    if (sourceResource_)
        return sourceResource_->getLockCount() <= 1;
    return true;
}

// Of two users of a stream the first takes the count from 1 to 0, and the second finds 0 and
// deletes it. A resource is deleted when the unlock leaves no locks.
void OMAnimation::releaseSource()
{
    if (sourceStream_) {
        if (sourceStream_->shareCount > 0)
            --sourceStream_->shareCount;
        else
            delete sourceStream_;
        sourceStream_ = nullptr;
    } else if (sourceResource_) {
        sourceResource_->unlock();
        if (sourceResource_->getLockCount() <= 0)
            delete sourceResource_;
        sourceResource_ = nullptr;
    }
}

void OMAnimation::init(int32_t x, int32_t y, uint8_t* block, size_t size)
{
    getAnimations().append(this);
    if (!parseASEQ(block, size)) {
        // A refused block still gives a valid record table, so other methods can use records_
        // without a null test.
        makeEmpty();
        return;
    }
    owned_.assign(size_t(numberOfSequences_), 0);
    // Must come before placeAt(), which reads the records and the end position set here.
    setSequence(0, true);
    placeAt(x, y);
}

bool OMAnimation::parseASEQ(uint8_t* block, size_t size)
{
    if (!block || size < formats::kAseqHeaderSize)
        return false;
    // A nonzero byte 5 marks big-endian data. As a single byte it can be read before the order is
    // known.
    const formats::ByteOrder order = block[5] ? formats::ByteOrder::Big : formats::ByteOrder::Little;
    const auto layout = formats::parseAseq(formats::ByteView{block, size}, order);
    if (!layout)
        return false;
    // Every sequence must end: its first end record is where playback turns.
    for (const formats::AseqSequence& sequence : layout->sequences) {
        bool ended = false;
        // Reads the Frame word, at offset 4 of each record, in the block's own byte order, since
        // nothing has been swapped yet.
        for (size_t r = 0; r < sequence.stepCount && !ended; ++r)
            ended = int16_t(*formats::readU16(formats::ByteView{block, size}, sequence.stepOffset(r) + 4, order)) == kEnd;
        if (!ended)
            return false;
    }
    // The whole block passed: only now is it converted, once.
    if (order == formats::ByteOrder::Big) {
        formats::swapAseqToLittle(block, *layout);
        // Marks the block as little-endian, so that parsing the same memory again does not swap it
        // back.
        block[5] = 0;
    }
    block_ = block;
    blockSize_ = size;
    numberOfSequences_ = layout->sequenceCount;
    imageCount_ = layout->imageCount;
    framesPerSecond_ = block[4];
    imageOffsets_ = block + layout->imageTableOffset;
    imageArea_ = block + layout->imageAreaOffset;
    images_.clear();
    for (const formats::AseqImage& image : layout->images)
        images_.push_back(block + image.offset);
    sequenceTable_.clear();
    sequenceLength_.clear();
    for (const formats::AseqSequence& sequence : layout->sequences) {
        // The records are used in place. A write to one changes the shared block and so every
        // animation on it.
        sequenceTable_.push_back(reinterpret_cast<SequenceStruct*>(block + sequence.stepsOffset()));
        sequenceLength_.push_back(sequence.stepCount);
    }
    const uint8_t* slot = block + layout->slotsOffset;
    // The third byte holds the high four bits of both coordinates. With slot bytes 0x10, 0x05 and
    // 0x21, x is 16 + 1 * 256 = 272 and y is 5 + 32 * 16 = 517.
    storedX_ = slotCoordinate(slot[0] + (slot[2] & 0x0F) * 256);
    storedY_ = slotCoordinate(slot[1] + (slot[2] & 0xF0) * 16);
    storedZ_ = slot[3];
    return true;
}

void OMAnimation::makeEmpty()
{
    empty_ = true;
    block_ = nullptr;
    blockSize_ = 0;
    numberOfSequences_ = 1;
    imageCount_ = 0;
    images_.clear();
    sequenceTable_.assign(1, &emptyRecord_);
    sequenceLength_.assign(1, 1);
    owned_.assign(1, 0);
    // Needs the one-entry tables set above. It also writes kEnd into emptyRecord_, which leaves a
    // sequence with no pictures.
    setSequence(0, true);
    currentImage_ = nullptr;
    state_ = kIdle;
    setVisible(0);
    setDrawState(kClean);
    setBounds(OMEmptyRect);
}

void OMAnimation::placeAt(int32_t x, int32_t y)
{
    // Each axis can ask for the stored position on its own. If stored positions are off, the
    // request means 0.
    if (x == kStoredPosition)
        x = useStoredPosition_ ? storedX_ : 0;
    if (y == kStoredPosition)
        y = useStoredPosition_ ? storedY_ : 0;
    if (useStoredPosition_)
        setZ(storedZ_);
    // Skips leading commands to find the first picture. position_ itself does not move, so those
    // commands still run when playback starts.
    int32_t p = position_;
    while (p < lastSeqPos_ && records_[p].Frame < 0)
        ++p;
    if (p >= lastSeqPos_) {
        // Nothing to show: the animation stays idle and hidden.
        currentImage_ = nullptr;
        state_ = kIdle;
        setBounds(x, y, x, y);
        setVisible(0);
        setDrawState(kClean);
        return;
    }
    const SequenceStruct& record = records_[p];
    currentImage_ = getImageHeader(record.Frame);
    // showFrame() measures each move from this record, so it must be the one the bounds below are
    // made from.
    lastShown_ = p;
    const int32_t left = x + record.DeltaX;
    const int32_t top = y + record.DeltaY;
    setBounds(left, top, left + getImageWidth(record.Frame), top + getImageHeight(record.Frame));
    // Image canvases and a palette are set up only for stages deeper than 8 bits. The depth is
    // looked at here, when the animation is placed.
    if (!deepStage(getWorld())) {
        palette_ = nullptr;
        canvasImage_ = -1;
        imageCanvases_ = nullptr;
    } else {
        palette_ = OMPalette::latest();
        if (palette_)
            palette_->addRef();
        // The slots start as null. The array has room for at least one image, so its size is not
        // zero.
        imageCanvases_ = new OMMemCanvas*[size_t(std::max(imageCount_, 1) * kImageCanvasSlots)]();
        canvasImage_ = record.Frame;
        prepareImageCanvas();
    }
    // Moves on to the first picture, past the leading pause point, so that a later play() does not
    // halt there at once.
    if (records_[0].Frame == kPausePoint)
        showVisibleFrame(1, false);
}

// ---- Selection ----------------------------------------------------------

void OMAnimation::findLastSeqPos()
{
    const int32_t length = sequenceLength_[size_t(sequence_)];
    int32_t p = 0;
    // The limit keeps the search inside the table even if no end record is left. With eight
    // records and kEnd at index 5, lastSeqPos_ becomes 5 and the rest is not played.
    while (p < length - 1 && records_[p].Frame != kEnd)
        ++p;
    // An end record overwritten in place is put back where the records end.
    records_[p].Frame = kEnd;
    lastSeqPos_ = p;
}

// Goes back to the first record but shows nothing; the old picture stays until the next
// showFrame(). Numbers out of range are clamped.
void OMAnimation::setSequence(int32_t n, bool forced)
{
    n = std::clamp(n, 0, numberOfSequences_ - 1);
    if (!forced && n == sequence_)
        return;
    sequence_ = n;
    records_ = sequenceTable_[size_t(n)];
    lastShown_ = 0;
    position_ = 0;
    findLastSeqPos();
}

// Moving to a command record only sets the position: the command is not run and the picture stays.
// The end record is the highest position allowed.
void OMAnimation::setFrame(int32_t n, bool forced)
{
    n = std::clamp(n, 0, lastSeqPos_);
    if (!forced && n == position_)
        return;
    position_ = n;
    if (records_[n].Frame >= 0)
        showFrame(forced);
}

void OMAnimation::playFromStart()
{
    setFrame(0, true);
    play();
}

void OMAnimation::showFrame(bool forced)
{
    const SequenceStruct& record = records_[position_];
    const SequenceStruct& last = records_[lastShown_];
    // The move is the difference between two records, not an absolute place, so a trinket moved
    // elsewhere stays there. With x = 200, a last DeltaX of 4 and a new one of 10, the left edge
    // goes to 206.
    const int32_t dx = record.DeltaX - last.DeltaX;
    const int32_t dy = record.DeltaY - last.DeltaY;
    const int32_t img = record.Frame;
    if (!forced && dx == 0 && dy == 0 && img == last.Frame)
        return;
    lastShown_ = position_;
    // Must come before setBounds(), so that the old area is the one marked for redrawing.
    erase();
    currentImage_ = getImageHeader(img);
    int32_t left = getX() + dx;
    int32_t top = getY() + dy;
    int32_t w = getImageWidth(img);
    int32_t h = getImageHeight(img);
    if (drawDirection_ & 4)
        std::swap(w, h);
    // When mirrored, the picture hangs from its right edge and moves the other way. With right =
    // 300, dx = 6 and w = 40, left is 254 and the new right edge 294. Bit 2 does the same for the
    // bottom edge.
    if (drawDirection_ & 1)
        left = getBounds().right() - dx - w;
    if (drawDirection_ & 2)
        top = getBounds().bottom() - dy - h;
    setBounds(left, top, left + w, top + h);
    if (imageCanvases_) {
        canvasImage_ = img;
        prepareImageCanvas();
    }
}

void OMAnimation::showVisibleFrame(int32_t n, bool forced)
{
    if (n <= 0)
        return;
    // Pictures count from 1. If n is too large the search gives the end record, and stepping back
    // from there reaches the last picture.
    int32_t p = findPicture(n);
    while (p > 0 && records_[p].Frame < 0)
        --p;
    setFrame(p, forced);
    stop();
}

void OMAnimation::setDrawDirection(int32_t direction)
{
    direction &= 0xFF;
    if (direction == drawDirection_)
        return;
    erase();
    // True only if the axis swap itself changes: going from 1 to 5 trades width and height, going
    // from 4 to 6 does not. The top left corner stays.
    if ((direction ^ drawDirection_) & 4) {
        const OMRect& b = getBounds();
        setBounds(b.left(), b.top(), b.left() + b.height(), b.top() + b.width());
    }
    drawDirection_ = uint8_t(direction);
}

// ---- Queries --------------------------------------------------------------

const SequenceStruct* OMAnimation::getFrameRecord(int32_t pos) const
{
    if (pos == -1)
        pos = position_;
    // The end record can be asked for as well; beyond it the result is null.
    if (pos < 0 || pos > lastSeqPos_)
        return nullptr;
    return &records_[pos];
}

const uint8_t* OMAnimation::getImageHeader(int32_t index) const
{
    if (index < 0 || index >= int32_t(images_.size()))
        return nullptr;
    return images_[size_t(index)];
}

int32_t OMAnimation::getImageWidth(int32_t index) const
{
    const uint8_t* image = getImageHeader(index);
    // A missing image has width 0. The bytes form a signed little-endian word.
    return image ? int16_t(uint16_t(image[2] | (image[3] << 8))) : 0;
}

int32_t OMAnimation::getImageHeight(int32_t index) const
{
    const uint8_t* image = getImageHeader(index);
    return image ? int16_t(uint16_t(image[4] | (image[5] << 8))) : 0;
}

// Gives the position of the n-th picture, counted from 1, or lastSeqPos_ if there is none, which
// includes n of 0 or less.
int32_t OMAnimation::findPicture(int32_t n) const
{
    int32_t seen = 0;
    for (int32_t p = 0; p < lastSeqPos_; ++p)
        if (records_[p].Frame >= 0 && ++seen == n)
            return p;
    return lastSeqPos_;
}

int32_t OMAnimation::getVisibleFrame() const
{
    int32_t count = 0;
    // Counts the pictures up to and including the current position, so the result is 0 before the
    // first one.
    for (int32_t p = 0; p <= position_ && p < lastSeqPos_; ++p)
        if (records_[p].Frame >= 0)
            ++count;
    return count;
}

int32_t OMAnimation::countVisibleFrames() const
{
    int32_t count = 0;
    for (int32_t p = 0; p < lastSeqPos_; ++p)
        if (records_[p].Frame >= 0)
            ++count;
    return count;
}

int32_t OMAnimation::getFrameDuration() const
{
    if (framesPerSecond_) {
        // A negative value means not yet worked out. The result is kept and rounds down: 15 frames
        // a second give 66 milliseconds.
        if (frameDuration_ < 0)
            frameDuration_ = 1000 / framesPerSecond_;
        return frameDuration_;
    }
    const SequenceStruct& record = records_[position_];
    return record.Frame >= 0 ? record.Pad : 0;
}

// Needs both a stopped state and silent sounds. An idle animation is not stopped in this sense,
// and isPlaying() also returns false for it if no sound is waiting.
bool OMAnimation::isStopped(bool* stopped, bool* soundsDone) const
{
    bool done = true;
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next())
        if (it.item()->waits != 0)
            done = false;
    const bool isStop = state_ == kStopped;
    if (stopped)
        *stopped = isStop;
    if (soundsDone)
        *soundsDone = done;
    return isStop && done;
}

bool OMAnimation::isPlaying(bool* playing, bool* soundsBusy) const
{
    bool busy = false;
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next())
        if (it.item()->waits != 0)
            busy = true;
    const bool isPlay = state_ == kPlaying || state_ == kResuming;
    if (playing)
        *playing = isPlay;
    if (soundsBusy)
        *soundsBusy = busy;
    // Either one is enough, so an animation at rest still counts as playing while a sound is
    // waited for.
    return isPlay || busy;
}

// ---- Trinket operations -----------------------------------------------------

int32_t OMAnimation::getFrameRate()
{
    return state_ == kPlaying ? framesPerSecond_ : 1;
}

void OMAnimation::invalidateRect(const OMRegion& region)
{
    // Without area erase the given region is ignored and the whole trinket is marked for
    // redrawing.
    if (areaErase_)
        OMTrinket::invalidateRect(region);
    else
        markDirty();
}

void OMAnimation::erase()
{
    if (areaErase_)
        OMTrinket::erase();
    else
        markDirty();
}

// ---- Playback ---------------------------------------------------------------

void OMAnimation::play()
{
    // Zero makes the next tick due at once and starts a fresh rhythm. The position is kept;
    // playFromStart() is the call that resets it.
    dueTime_ = 0;
    state_ = kPlaying;
    markDirty();
}

void OMAnimation::rewind()
{
    stop();
    position_ = 0;
    // Skips leading commands without running them. If the sequence has no picture this ends on the
    // end record and nothing is shown.
    while (position_ < lastSeqPos_ && records_[position_].Frame < 0)
        ++position_;
    if (records_[position_].Frame >= 0)
        showFrame(false);
}

void OMAnimation::resume()
{
    // Unlike play() this does not start an idle animation, and the sounds are left as they are.
    if (state_ == kStopped) {
        state_ = kPlaying;
        dueTime_ = 0;
    }
}

void OMAnimation::stop()
{
    if (state_ != kIdle)
        state_ = kStopped;
    endDeferred_ = 0;
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next()) {
        // The link goes before the sound is stopped, so that a late report of its start cannot
        // call back into the stopped animation.
        it.item()->sound->setStartedLink(nullptr);
        it.item()->sound->stop();
    }
}

// Keeps the sounds' links and a deferred end, both of which stop() drops, so that continuePlay()
// can pick up from here.
void OMAnimation::pause()
{
    if (state_ != kIdle)
        state_ = kStopped;
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next())
        it.item()->sound->pause();
}

void OMAnimation::continuePlay()
{
    // With a deferred end the sequence has already finished and only its sounds are left, so the
    // pictures must not start again.
    if (state_ == kStopped && !endDeferred_) {
        state_ = kPlaying;
        dueTime_ = 0;
    }
    for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next())
        it.item()->sound->resume();
}

void OMAnimation::setEndLink(const OMLink* link, int32_t afterSounds)
{
    OMInstallLink(endLink_, link);
    endAfterSounds_ = afterSounds;
}

// Fires the links while position_ is still on the record being left, then moves on if asked. False
// means a handler took over or deleted the animation, and the caller must return without touching
// it. The position cannot pass the end record.
bool OMAnimation::step(bool advance)
{
    if (position_ < lastSeqPos_) {
        OMFireLink(frameLink_);
        if (sCurrent_ != this)
            return false;
        if (soundOn_) {
            OMFireLink(soundLink_);
            if (sCurrent_ != this)
                return false;
        }
        if (advance)
            ++position_;
    }
    return true;
}

void OMAnimation::notifyEnd()
{
    // With sounds still waiting, the first call only notes the end. A call made while that note is
    // set goes on to fire it.
    if (endAfterSounds_ && !endDeferred_) {
        for (OMListIterator<OMAnimationItem> it(sounds_); it.item(); it.next()) {
            if (it.item()->waits != 0) {
                endDeferred_ = 1;
                return;
            }
        }
    }
    endDeferred_ = 0;
    sCurrent_ = this;
    OMFireLink(endLink_);
    if (sCurrent_ != this)
        return;
    fireEvent("paused");
    if (sCurrent_ == this)
        fireCompletion();
}

// Runs the command at the current position. False tells tick() to return at once; advancing set to
// false means that no further record is handled in this pass.
bool OMAnimation::runCommand(bool& advancing)
{
    // A copy, because links fired below may change the table or delete the animation.
    const SequenceStruct record = records_[position_];
    int16_t code = record.Frame;
    if (code == kEnd && repeatCount_ == 0) {
        state_ = kIdle;
        setVisible(0);
        setDrawState(kClean);
        if (!step(false))
            return false;
        position_ = 0;
        advancing = false;
        return true;
    }
    if (code == kEnd)
        code = kLoop;
    bool lastLoop = false;
    if (code == kLoop) {
        // A count of 1 is the last pass, and a loop record with 0 or a negative count repeats
        // without limit. A count of 3 goes to 2 and 1 at the first two loops and ends at the
        // third, so three passes are played.
        if (repeatCount_ != 1) {
            if (!step(false))
                return false;
            position_ = 0;
            if (repeatCount_ > 0)
                --repeatCount_;
            OMFireLink(loopLink_);
            return sCurrent_ == this;
        }
        repeatCount_ = 0;
        lastLoop = true;
        code = kPausePoint;
    }
    if (code == kPausePoint) {
        // With repeats left a pause point is passed over. Otherwise the end is reported and
        // position_ moves beyond the pause point, so that resume() carries on behind it.
        if (repeatCount_ == 0) {
            state_ = kStopped;
            notifyEnd();
            if (sCurrent_ != this)
                return false;
            if (lastLoop) {
                if (!step(false))
                    return false;
                // After the last loop the position goes back to the last picture, so that the
                // animation rests on a picture instead of a command.
                do
                    --position_;
                while (position_ > 0 && records_[position_].Frame < 0);
                position_ = std::max(position_, 0);
                advancing = false;
                return true;
            }
        }
        return step(true);
    }
    if (code == kSound) {
        OMWaveSound* sound = soundOn_ && sSoundHook_ ? getSound(record.Pad) : nullptr;
        if (sound) {
            if (soundSync_) {
                // Playback waits here for the sound to start. The state is set before play(), so a
                // start reported during that call finds it in place.
                state_ = kStopped;
                advancing = false;
                const OMMethodLink<OMAnimation> started(this, &OMAnimation::soundStartedSync, record.Pad);
                sound->setStartedLink(&started);
                // Holds the time of the request for now; tick() turns it into the measured delay
                // when playback resumes.
                soundLatency_ = int32_t(worldTime());
            } else {
                const OMMethodLink<OMAnimation> started(this, &OMAnimation::soundStarted, record.Pad);
                sound->setStartedLink(&started);
            }
            const OMMethodLink<OMAnimation> stopped(this, &OMAnimation::soundStopped, record.Pad);
            sound->setStoppedLink(&stopped);
            sound->play(1);
            if (sCurrent_ != this)
                return false;
        }
        // Moves past the sound record even while waiting, so that the sound is not started again
        // on resuming.
        return step(true);
    }
    if (code <= kSpecialLimit) {
        OMFireLink(specialLink_, record.Frame);
        if (sCurrent_ != this)
            return false;
        fireEvent("special");
        if (sCurrent_ != this)
            return false;
    }
    if (!step(true))
        return false;
    // If a handler stopped the animation, the next picture is not shown in this pass.
    advancing = state_ == kPlaying;
    return true;
}

void OMAnimation::tick()
{
    const uint32_t now = worldTime();
    if (state_ == kResuming) {
        // Replaces the request time with the time passed since: a sound asked for at 5000 and
        // resumed at 5120 gives 120.
        soundLatency_ = int32_t(now - uint32_t(soundLatency_));
        dueTime_ = now;
        state_ = kPlaying;
    } else if (state_ != kPlaying || now < dueTime_) {
        return;
    }
    // With a kept rhythm the next time counts from when this tick was due, so lateness does not
    // add up. Due at 1000, run at 1020 and 100 long, the next is at 1100, not 1120.
    const uint32_t base = keepRhythm_ && dueTime_ != 0 ? dueTime_ : now;
    auto schedule = [&](int32_t duration) {
        dueTime_ = base + uint32_t(duration);
        // When the tick comes too late the rhythm starts anew. Due at 1000, run at 1200 and 100
        // long, 1100 + 50 is below 1200, so the next is at 1300.
        if (dueTime_ + uint32_t(duration / 2) < now)
            dueTime_ = now + uint32_t(duration);
    };
    schedule(getFrameDuration());
    sCurrent_ = this;
    bool advancing = true;
    // Command records run without a picture between them at most once each
    // a pass; more means the sequence loops without showing anything.
    int32_t commandsRun = 0;
    for (;;) {
        if (advancing && records_[position_].Frame < 0) {
            if (++commandsRun > lastSeqPos_ + 2) {
                state_ = kIdle;
                setVisible(0);
                setDrawState(kClean);
                position_ = 0;
                return;
            }
            if (!runCommand(advancing))
                return;
            continue;
        }
        if (advancing) {
            // Without a frame rate each picture shows for its own Pad, also
            // when command records stood before it in this pass.
            if (!framesPerSecond_)
                schedule(records_[position_].Pad);
            showFrame(false);
            if (sCurrent_ != this)
                return;
            // When a pause point stopped playback in this pass, the position stays on the picture
            // just shown.
            if (state_ != kStopped && !step(true))
                return;
        }
        // Compared after the step, so playback stops before the record at that position is
        // handled. It works once and is then cleared.
        if (stopPosition_ != -1 && stopPosition_ == position_) {
            stop();
            stopPosition_ = -1;
            return;
        }
        if (soundOn_ && soundSync_ && sSoundHook_) {
            const int16_t code = records_[position_].Frame;
            // If a sound comes next, directly or by looping to the start, the tick is moved
            // forward by the measured delay so that the sound is heard on time. Due at 2000 with a
            // delay of 120, it runs at 1880.
            if (code == kSound || (code == kLoop && records_[0].Frame == kSound))
                dueTime_ -= uint32_t(soundLatency_);
        }
        return;
    }
}
