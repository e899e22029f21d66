// Wave sounds: the header, the sound's data as the mixer takes it block by
// block, and the operations programs call.
#include "omwave.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omdebug.h"
#include "omistream.h"
#include "omsndout.h"
#include "omwavefmt.h"

namespace {

// How long past its length a waiting sound still waits for the device.
constexpr uint32_t kWaitMargin = 2000;
// The host-clock step of a wait.
constexpr uint32_t kWaitStep = 5;

} // namespace

OMWaveSound::OMWaveSound(OMIStream* stream, int32_t preload) : stream_(stream)
{
    if (!OMApp::isInitialized()) {
        OMDebugError("OMWaveSound made before the library is initialised");
        stream_ = nullptr;
        return;
    }
    counted_ = true;
    OMWaveMixer::soundCreated();
    if (stream_) {
        uint8_t header[kOMWaveHeaderBytes];
        int32_t got = 0;
        stream_->seek(0);
        if (!stream_->isWhole())
            stream_->setBufferSize(kOMWaveHeaderBytes);
        const int32_t delivered = stream_->deliver();
        if (delivered > 0 && stream_->getData()) {
            got = std::min(delivered, kOMWaveHeaderBytes);
            std::memcpy(header, stream_->getData(), static_cast<size_t>(got));
        }
        const OMWaveFormat format = OMReadWaveFormat(header, got, stream_->getLength());
        dataOffset_ = format.dataOffset;
        dataLength_ = format.dataLength;
        sampleRate_ = format.sampleRate;
        startOffset_ = 0;
        endOffset_ = dataLength_ - 1;
    }
    if (preload)
        open();
}

OMWaveSound::~OMWaveSound()
{
    if (!counted_)
        return;
    close();
    OMWaveMixer::forget(this);
    OMWaveMixer::soundDeleted();
}

bool OMWaveSound::isBlockStream() const
{
    return stream_ && !stream_->isWhole();
}

int32_t OMWaveSound::open()
{
    if (!stop())
        return 0;
    if (!stream_)
        return 1;
    const int32_t size = OMWaveMixer::bufferSize();
    const int32_t count = OMWaveMixer::bufferCount();
    if (opened_) {
        stream_->seek(count * size + dataOffset_ + startOffset_);
        return 1;
    }
    preloadedBytes_ = 0;
    opened_ = 1;
    stream_->seek(dataOffset_ + startOffset_);
    if (!isBlockStream()) {
        stream_->deliver();
        return 1;
    }
    // The first (buffer count) blocks stay in memory, so that starting or
    // repeating the sound reads nothing.
    stream_->setBufferSize(size);
    preload_ = std::make_unique<uint8_t[]>(static_cast<size_t>(count) * size);
    std::memset(preload_.get(), 128, static_cast<size_t>(count) * size);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = stream_->deliver();
        if (n <= 0 || !stream_->getData())
            break;
        std::memcpy(preload_.get() + static_cast<size_t>(i) * size, stream_->getData(),
                    static_cast<size_t>(std::min(n, size)));
        preloadedBytes_ += n;
    }
    return 1;
}

int32_t OMWaveSound::close()
{
    const int32_t result = stop();
    if (!result)
        return 0;
    if (opened_) {
        opened_ = 0;
        preload_.reset();
    }
    return result;
}

int32_t OMWaveSound::play(int32_t async)
{
    // Nothing to play, or nothing the device can play: refused, so that no
    // buffer waits for data that never comes.
    if (!counted_ || !stream_ || dataLength_ <= 0 || sampleRate_ <= 0)
        return 0;
    if (!OMSound::openDevice(OMWaveMixer::keepOpen() ? 1 : 0))
        return 0;
    if (!open())
        return 0;
    if (!OMWaveMixer::anyActiveOrPaused() && !OMWaveMixer::openAt(static_cast<uint32_t>(sampleRate_)))
        return 0;

    playsDone_ = 0;
    allocatePlayMemory();
    firstEntry_ = -1;
    lastEntry_ = -1;
    bytesPlayed_ = 0;
    currentOffset_ = startOffset_;
    preloadUsed_ = 0;
    readAheadFill_ = 0;
    readAheadUse_ = 0;
    readAheadNext_ = OMWaveMixer::bufferCount();
    resumePending_ = false;
    setVolume(volume_);

    if (paused_)
        OMWaveMixer::addPaused(this);
    else if (!OMWaveMixer::start(this, false))
        return 1;  // queued, and deleted by a callback meanwhile
    if (!async)
        wait();
    return 1;
}

int32_t OMWaveSound::stop()
{
    if (!counted_)
        return 1;
    return OMWaveMixer::stopSound(this) ? 1 : 0;
}

int32_t OMWaveSound::pause()
{
    if (!counted_)
        return 0;
    return OMWaveMixer::pauseSound(this);
}

int32_t OMWaveSound::resume()
{
    if (!counted_)
        return 0;
    return OMWaveMixer::resumeSound(this);
}

void OMWaveSound::setVolume(int32_t volume)
{
    volume_ = std::clamp(volume, 0, 100);
    if (volumeTable_) {
        fillVolumeTable();
        OMWaveMixer::volumeChanged(this);
    }
}

int32_t OMWaveSound::getLength() const
{
    if (sampleRate_ <= 0 || dataLength_ <= 0)
        return 0;
    const int64_t ms = static_cast<int64_t>(dataLength_) * 1000 / sampleRate_;
    return static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
}

int32_t OMWaveSound::wait()
{
    if (!OMWaveMixer::isActive(this))
        return 1;
    // Waits for this sound's own end, repeats included, and gives up when
    // the device stops reporting buffers done, or, for a sound with an end,
    // once its length has passed by a margin.
    host::Clock& clock = host::clock();
    const uint32_t begin = clock.milliseconds();
    const int64_t plays = repeat_ > 0 ? repeat_ : 0;
    const int64_t limit = plays * getLength() + kWaitMargin;
    const int64_t ringTime = static_cast<int64_t>(OMWaveMixer::bufferCount()) * OMWaveMixer::bufferSize() * 1000 /
                             std::max(sampleRate_, 1);
    const int64_t stallLimit = ringTime + kWaitMargin;
    uint32_t lastProgress = begin;
    uint32_t reaped = OMWaveMixer::reapedCount();
    const OMWaveSound* self = this;
    for (;;) {
        OMWaveMixer::pump();
        // The sound may have been deleted by its own callback: only its
        // address is looked at from here on.
        if (!OMWaveMixer::isActive(self))
            return 1;
        const uint32_t now = clock.milliseconds();
        if (OMWaveMixer::reapedCount() != reaped) {
            reaped = OMWaveMixer::reapedCount();
            lastProgress = now;
        }
        if (now - lastProgress > stallLimit || (plays > 0 && now - begin > limit))
            return 1;
        clock.wait(kWaitStep);
    }
}

void OMWaveSound::allocatePlayMemory()
{
    const int32_t count = OMWaveMixer::bufferCount();
    const int32_t size = OMWaveMixer::bufferSize();
    entries_ = std::make_unique<OMWaveQueueEntry[]>(static_cast<size_t>(count));
    volumeTable_ = std::make_unique<uint8_t[]>(256);
    if (isBlockStream()) {
        const size_t bytes = static_cast<size_t>(2 * count) * size;
        readAhead_ = std::make_unique<uint8_t[]>(bytes);
        std::memset(readAhead_.get(), 128, bytes);
    }
}

void OMWaveSound::freePlayMemory()
{
    volumeTable_.reset();
    readAhead_.reset();
    entries_.reset();
    firstEntry_ = -1;
    lastEntry_ = -1;
}

void OMWaveSound::fillVolumeTable()
{
    for (int32_t i = 0; i < 256; ++i)
        volumeTable_[i] = static_cast<uint8_t>(128 + (i - 128) * volume_ / 100);
}

const uint8_t* OMWaveSound::nextBlock(int32_t& available)
{
    available = 0;
    if (!stream_)
        return nullptr;
    const int32_t size = OMWaveMixer::bufferSize();
    if (!isBlockStream()) {
        stream_->seek(dataOffset_ + currentOffset_);
        const int32_t n = stream_->deliver();
        if (n <= 0 || !stream_->getData())
            return nullptr;
        available = n;
        return stream_->getData();
    }
    const int32_t count = OMWaveMixer::bufferCount();
    if (preloadUsed_ < count && preload_) {
        available = size;
        return preload_.get() + static_cast<size_t>(preloadUsed_++) * size;
    }
    if (readAheadFilled() == 0)
        readAhead();
    if (readAheadFilled() == 0 || !readAhead_)
        return nullptr;
    const int32_t slot = readAheadUse_++ % (2 * count);
    available = size;
    return readAhead_.get() + static_cast<size_t>(slot) * size;
}

bool OMWaveSound::hasReadAll() const
{
    const int64_t size = OMWaveMixer::bufferSize();
    return static_cast<int64_t>(readAheadNext_) * size >= static_cast<int64_t>(dataLength_) - startOffset_;
}

bool OMWaveSound::readAhead()
{
    const int32_t count = OMWaveMixer::bufferCount();
    if (!readAhead_ || !stream_ || hasReadAll() || readAheadFilled() >= count)
        return false;
    const int32_t size = OMWaveMixer::bufferSize();
    uint8_t* slot = readAhead_.get() + static_cast<size_t>(readAheadFill_ % (2 * count)) * size;
    const int32_t n = stream_->deliver();
    // A short block keeps the rest of the slot as it was; the sound still
    // moves on by a whole block.
    if (n > 0 && stream_->getData())
        std::memcpy(slot, stream_->getData(), static_cast<size_t>(std::min(n, size)));
    ++readAheadFill_;
    ++readAheadNext_;
    return true;
}

void OMWaveSound::rewind()
{
    currentOffset_ = startOffset_;
    preloadUsed_ = 0;
    // Blocks still queued from the pass that ended keep their slots: the
    // ring goes on from where it is.
    readAheadUse_ = readAheadFill_;
    readAheadNext_ = OMWaveMixer::bufferCount();
    seekSource();
}

void OMWaveSound::restore(const OMWaveQueueEntry& entry)
{
    bytesPlayed_ = entry.bytesPlayed;
    currentOffset_ = entry.currentOffset;
    playsDone_ = entry.playsDone;
    if (!isBlockStream())
        return;
    // The blocks read ahead past this point are read again as needed.
    const int32_t count = OMWaveMixer::bufferCount();
    const int32_t block = (currentOffset_ - startOffset_) / OMWaveMixer::bufferSize();
    preloadUsed_ = std::min(block, count);
    readAheadUse_ = readAheadFill_;
    readAheadNext_ = std::max(block, count);
    seekSource();
}

void OMWaveSound::seekSource()
{
    if (isBlockStream())
        stream_->seek(dataOffset_ + startOffset_ + readAheadNext_ * OMWaveMixer::bufferSize());
}
