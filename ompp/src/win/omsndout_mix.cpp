// Mixing: the sounds' blocks into the ring's buffers.
#include "omsndout_state.h"

#include <algorithm>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "omlink.h"
#include "omsound.h"
#include "omwave.h"

using namespace omsndout;

namespace omsndout {

// A block into a buffer on its own: copied at volume 100, else mapped.
void mapBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    // Without a table the block is copied unscaled, whatever the volume says.
    if (volume == 100 || !table) {
        std::memcpy(out, entry.data, static_cast<size_t>(entry.count));
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        out[i] = table[entry.data[i]];
}

// Samples are unsigned with silence at 128, so 128 comes off before summing and render puts it
// back: 200 and 100 sum to 72 - 28 = 44 and come out as 172. A sound moves a sum by at most 128,
// so 16 bits have room for 256 sounds.
void accumulateBlock(int16_t* accumulator, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    if (volume == 0)
        return;
    const uint8_t* data = entry.data;
    if (volume == 100 || !table) {
        for (int32_t i = 0; i < entry.count; ++i)
            accumulator[i] = static_cast<int16_t>(accumulator[i] + data[i] - 128);
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        accumulator[i] = static_cast<int16_t>(accumulator[i] + table[data[i]] - 128);
}

// A block added into a buffer that is already queued.
void addBlock(uint8_t* out, const OMWaveQueueEntry& entry, const uint8_t* table, int32_t volume)
{
    const uint8_t* data = entry.data;
    if (volume == 100 || !table) {
        // The buffer already holds a finished mix, so each addition is clamped on its own: 250 and
        // 200 give 322, stored as 255.
        for (int32_t i = 0; i < entry.count; ++i)
            out[i] = clampSample(out[i] + data[i] - 128);
        return;
    }
    for (int32_t i = 0; i < entry.count; ++i)
        out[i] = clampSample(out[i] + table[data[i]] - 128);
}

} // namespace omsndout

// ---- mixing --------------------------------------------------------------

// Takes the sound's next block for the buffer: records its queue entry and
// the pass's start and end, and rewinds or retires the sound at its end.
OMWaveQueueEntry& OMWaveMixer::takeBlock(OMWaveSound* sound, OMWaveBuffer& buffer)
{
    MixerState& m = mixer();
    // endOffset_ is the offset of the last byte itself, hence the + 1: from 2048 to an end of 2500
    // there are 453 bytes left.
    const int32_t count = std::min(m.bufferSize, sound->endOffset_ - sound->currentOffset_ + 1);
    // A sound's entries form a ring as long as the mixer's own, and a lastEntry_ of -1 means that
    // none is queued.
    const int32_t slot = sound->lastEntry_ < 0 ? 0 : (sound->lastEntry_ + 1) % m.bufferCount;
    OMWaveQueueEntry& entry = sound->entries_[slot];
    // The position is saved before nextBlock moves it, because pauseSound goes back to the first
    // unplayed entry with these values.
    entry.bytesPlayed = sound->bytesPlayed_;
    entry.currentOffset = sound->currentOffset_;
    entry.playsDone = sound->playsDone_;
    entry.preloadUsed = sound->preloadUsed_;
    entry.readAheadUse = sound->readAheadUse_;
    entry.sound = sound;
    if (sound->currentOffset_ == sound->startOffset_)
        buffer.starters.push_back(sound);
    if (sound->resumePending_) {
        buffer.resumers.push_back(sound);
        sound->resumePending_ = false;
    }
    int32_t available = 0;
    entry.data = sound->nextBlock(available);
    entry.count = entry.data ? std::clamp(available, 0, count) : 0;
    // The offset moves on by the full count even if nextBlock gave less or nothing. The sound
    // keeps its timing, and the missing bytes are simply not mixed in.
    sound->currentOffset_ += count;
    buffer.contributions.push_back(&entry);
    sound->lastEntry_ = slot;
    if (sound->firstEntry_ < 0)
        sound->firstEntry_ = slot;

    if (sound->currentOffset_ > sound->endOffset_) {
        buffer.enders.push_back(sound);
        ++sound->playsDone_;
        // A repeat_ of -1 goes on without end. With 3, the first two passes rewind and the third
        // moves the sound to the draining list, where it waits until its queued buffers have
        // played.
        if (sound->repeat_ == -1 || sound->playsDone_ < sound->repeat_) {
            sound->rewind();
        } else {
            removeAllOf(m.feeding, sound);
            m.draining.push_back(sound);
        }
    }
    return entry;
}

// The buffer's bytes from its contributions; the tail past the longest
// block is silence.
void OMWaveMixer::render(OMWaveBuffer& buffer, uint8_t* out)
{
    MixerState& m = mixer();
    int32_t longest = 0;
    if (buffer.contributions.size() == 1) {
        const OMWaveQueueEntry& entry = *buffer.contributions.front();
        mapBlock(out, entry, entry.sound->volumeTable_.get(), entry.sound->volume_);
        longest = entry.count;
    } else if (!buffer.contributions.empty()) {
        int16_t* accumulator = m.accumulator.get();
        std::fill(accumulator, accumulator + m.bufferSize, static_cast<int16_t>(0));
        // The sums are clamped only after the last block is in, so a loud sound and an opposite
        // one can still cancel out.
        for (const OMWaveQueueEntry* entry : buffer.contributions) {
            accumulateBlock(accumulator, *entry, entry->sound->volumeTable_.get(), entry->sound->volume_);
            longest = std::max(longest, entry->count);
        }
        for (int32_t i = 0; i < longest; ++i)
            out[i] = clampSample(accumulator[i] + 128);
    }
    std::memset(out + longest, 128, static_cast<size_t>(m.bufferSize - longest));
}

// Writes the buffer after the write index from every feeding sound.
void OMWaveMixer::feed()
{
    MixerState& m = mixer();
    const int32_t previous = m.writeIndex;
    if (m.writeIndex < 0) {
        m.writeIndex = 0;
        m.underrunCountdown = 0;
    } else {
        m.writeIndex = nextIndex(m.writeIndex);
    }
    OMWaveBuffer& buffer = m.buffers[m.writeIndex];
    // takeBlock may take a sound off the feeding list, so the loop walks a copy.
    m.feedScratch.assign(m.feeding.begin(), m.feeding.end());
    for (OMWaveSound* sound : m.feedScratch) {
        if (!sound->paused_)
            takeBlock(sound, buffer);
    }
    uint8_t* out = bufferMemory(m.writeIndex);
    render(buffer, out);

    // The output ran dry when the buffer before this one had already played.
    const uint32_t now = host::clock().milliseconds();
    bool underrun = false;
    int64_t gap = 0;
    if (m.underrunCountdown == 0 && previous >= 0 && m.buffers[previous].header.isDone()) {
        underrun = true;
        // The refill after an underrun is not reported as further underruns: with a prefill of 6,
        // the next five writes only count down.
        m.underrunCountdown = m.prefillCount - 1;
        const uint32_t rate = std::max<uint32_t>(device().rate(), 1);
        // The silence is the time since the last write less the playing time of one buffer. At
        // 11025, 1024 bytes last 92 ms, so a write 150 ms after the last one gives a gap of 58.
        gap = static_cast<int64_t>(now - m.lastWriteTime) - static_cast<int64_t>(m.bufferSize) * 1000 / rate;
        gap = std::max<int64_t>(gap, 0);
    } else if (m.underrunCountdown > 0) {
        --m.underrunCountdown;
    }
    m.lastWriteTime = now;
    buffer.header.data = out;
    buffer.header.length = static_cast<uint32_t>(m.bufferSize);
    buffer.header.prepare();
    device().write(buffer.header);
    // Told last, because a listener may delete sounds and with them the ring, which is no longer
    // used from here on.
    if (underrun)
        tellTimingListeners(gap);
}

void OMWaveMixer::feedAtOnce(OMWaveSound* sound)
{
    MixerState& m = mixer();
    // Fills at most one whole ring. The live flag is tested on each turn because a listener called
    // from feed may have torn the mixer down.
    for (int32_t n = 0; n < m.bufferCount && m.live; ++n) {
        if (!contains(m.feeding, sound))
            break;
        // A streaming sound reads no file here.
        if (sound->isBlockStream() && sound->preloadUsed_ >= m.bufferCount && sound->readAheadFilled() == 0)
            break;
        // On an empty ring both indexes are -1. The read index is set here and feed sets the write
        // index.
        if (m.readIndex < 0) {
            m.readIndex = 0;
        } else if (!m.buffers[nextIndex(m.writeIndex)].header.isFree()) {
            break;
        }
        feed();
    }
}

int32_t OMWaveMixer::notDoneQueued()
{
    MixerState& m = mixer();
    if (m.readIndex < 0)
        return 0;
    int32_t count = 0;
    // Both ends are counted, so the test for the write index comes after the count: equal indexes
    // mean one queued buffer, not none. From 14 to 1 in a ring of 16, the walk visits 14, 15, 0
    // and 1.
    for (int32_t i = m.readIndex;; i = nextIndex(i)) {
        if (!m.buffers[i].header.isDone())
            ++count;
        if (i == m.writeIndex)
            break;
    }
    return count;
}
