/*
 * Repeated calls to step() carry the music from opening the resource, through reading it chunk by
 * chunk into buffer_, to looped playback. loading_ marks that opening is done, loaded_ and size_
 * tell how far reading has come, and playing_ keeps the start from happening twice. With preload
 * the reading is skipped, since both sizes stay 0 and count as complete.
 */
#include "Creative/backgroundmusic.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Creative/studiosounds.h"
#include "omistream.h"
#include "omresfile.h"
#include "omwave.h"

namespace {

// The music always plays under this owner key.
constexpr int32_t kMusicOwner = 1;

} // namespace

BackgroundMusic::BackgroundMusic(int32_t id, int32_t volume, int32_t chunkSize, bool preload)
    : id_(id), volume_(volume), chunkSize_(chunkSize)
{
    if (isMusicOn() && preload) {
        preloadSound(int16_t(id_), currentSoundOwner);
        // Loaded without a buffer: the next step starts it from the resource.
        loading_ = 1;
    }
}

BackgroundMusic::~BackgroundMusic()
{
    // The sound goes first, since it may be playing from buffer_.
    stop();
    delete[] buffer_;
    delete stream_;
}

void BackgroundMusic::step(int32_t waitFlag)
{
    if (!isMusicOn())
        return;
    if (!loading_) {
        stream_ = OMResFile::openResource(int16_t(id_), "WAVE", -1);
        // A resource that did not open has size 0 and so counts as fully read: the start below
        // follows in this same step.
        size_ = stream_ ? stream_->getLength() : 0;
        buffer_ = new (std::nothrow) uint8_t[size_ > 0 ? size_ : 1];
        loading_ = 1;
    } else if (buffer_ && !waitFlag && loaded_ < size_) {
        // At least one byte, so a chunk size of 0 still advances. 10000 bytes in chunks of 4096
        // are read as 4096, 4096 and 1808.
        const int32_t want = std::min(std::max(chunkSize_, 1), size_ - loaded_);
        uint8_t* into = buffer_ + loaded_;
        stream_->seek(loaded_);
        stream_->setBufferSize(want, into, want);
        const int32_t got = std::min(stream_->deliver(), want);
        if (got > 0) {
            // A stream that holds the resource in memory hands its own bytes.
            if (stream_->getData() != into)
                std::memcpy(into, stream_->getData(), size_t(got));
            loaded_ += got;
        } else {
            size_ = loaded_;
        }
        if (loaded_ == size_) {
            delete stream_;
            stream_ = new OMIStreamMem(size_, buffer_);
        }
    }
    if (loading_ && loaded_ >= size_ && !playing_) {
        // The override is set only around getSound(), so that later sound requests do not receive
        // this stream.
        setMusicOverride(stream_);
        OMWaveSound* sound = getSound(int16_t(id_), kMusicOwner);
        setMusicOverride(nullptr);
        if (sound)
            sound->setVolume(volume_);
        playLooped(int16_t(id_), kMusicOwner);
        playing_ = 1;
    }
}

void BackgroundMusic::setVolume(int32_t volume)
{
    volume_ = volume;
    if (!playing_)
        return;
    if (StudioSoundEntry* entry = findSoundEntry(int16_t(id_), kMusicOwner))
        entry->sound->setVolume(volume_);
}

void BackgroundMusic::stop()
{
    if (!playing_)
        return;
    // The entry as it is: a sound removed meanwhile is not loaded again.
    if (StudioSoundEntry* entry = findSoundEntry(int16_t(id_), kMusicOwner)) {
        entry->sound->stop();
        removeSound(int16_t(id_), kMusicOwner);
    }
    // loaded_ and size_ are kept, so a later step() can start the music again without reading.
    playing_ = 0;
}
