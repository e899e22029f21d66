/*
 * Simulates playback by the host clock alone. Elapsed milliseconds times the rate become credit,
 * and update spends 1000 credit per byte on the front buffer, marking it done and dropping it once
 * its length is paid. Nothing advances between calls, so the owner must keep calling update.
 * Attached sources keep credit of their own and are pulled even while the device is closed or
 * paused. The queue holds pointers, so a header must stay alive until it is marked done.
 */
#include "host/audio/null/nullwavedevice.h"

#include <algorithm>

#include "host/system/clock.h"

#include <algorithm>

namespace host {

bool NullWaveOutDevice::open(uint32_t rate)
{
    // Runs before the rate check, so even a refused open ends the old session and marks its
    // buffers done.
    close();
    if (rate < kMinRate || rate > kMaxRate)
        return false;
    open_ = true;
    paused_ = false;
    rate_ = rate;
    last_ = clock().milliseconds();
    credit_ = 0;
    return true;
}

void NullWaveOutDevice::close()
{
    reset();
    open_ = false;
    paused_ = false;
    rate_ = 0;
}

void NullWaveOutDevice::write(WaveHeader& header)
{
    header.played = 0;
    // A closed device finishes the buffer at once, so no one waits for it.
    if (!open_) {
        header.markDone();
        return;
    }
    // Counts what played before this buffer came, so that a buffer written
    // to an idle device starts now.
    update();
    header.markQueued();
    queue_.push_back(&header);
}

void NullWaveOutDevice::reset()
{
    for (WaveHeader* header : queue_)
        header->markDone();
    queue_.clear();
    credit_ = 0;
}

void NullWaveOutDevice::pause()
{
    // Counts the time up to the pause first; restart moves last_ to now and would lose it.
    update();
    paused_ = true;
}

void NullWaveOutDevice::restart()
{
    // On a running device, moving last_ would drop time not yet counted.
    if (!paused_)
        return;
    paused_ = false;
    last_ = clock().milliseconds();
}

void NullWaveOutDevice::addSource(AudioSource& source)
{
    // Adding a source twice thus leaves one entry, timed from now.
    removeSource(source);
    sources_.push_back({&source, clock().milliseconds(), 0});
}

void NullWaveOutDevice::removeSource(AudioSource& source)
{
    std::erase_if(sources_, [&](const Source& s) { return s.source == &source; });
}

void NullWaveOutDevice::pullSources()
{
    constexpr size_t kChunk = 4096;
    const uint32_t now = clock().milliseconds();
    for (Source& s : sources_) {
        s.credit += uint64_t(now - s.last) * s.source->sampleRate();
        s.last = now;
        uint64_t frames = s.credit / 1000;
        // The remainder carries over: 10 ms at 22050 gives 220 frames and keeps 500.
        s.credit %= 1000;
        scratch_.resize(kChunk * AudioSource::kChannels);
        while (frames > 0) {
            const size_t n = size_t(std::min<uint64_t>(frames, kChunk));
            s.source->render(scratch_.data(), n);
            frames -= n;
        }
    }
}

void NullWaveOutDevice::update()
{
    pullSources();
    if (!open_ || paused_)
        return;
    const uint32_t now = clock().milliseconds();
    // Unsigned subtraction stays right when the millisecond clock wraps.
    const uint32_t elapsed = now - last_;
    last_ = now;
    if (queue_.empty()) {
        credit_ = 0;
        return;
    }
    credit_ += static_cast<uint64_t>(elapsed) * rate_;
    while (!queue_.empty()) {
        WaveHeader* header = queue_.front();
        const uint64_t rest = static_cast<uint64_t>(header->length - header->played) * 1000;
        if (credit_ < rest) {
            header->played += static_cast<uint32_t>(credit_ / 1000);
            credit_ %= 1000;
            return;
        }
        // What is left goes to the next buffer, so buffers follow each other without a gap.
        credit_ -= rest;
        header->played = header->length;
        header->markDone();
        queue_.pop_front();
    }
    // The device ran dry: time without buffers plays nothing.
    credit_ = 0;
}

} // namespace host

namespace host {

std::optional<uint32_t> NullWaveOutDevice::msUntilNextDone()
{
    if (!open_ || paused_ || queue_.empty() || rate_ == 0)
        return std::nullopt;
    const WaveHeader* header = queue_.front();
    const uint64_t rest = uint64_t(header->length - header->played) * 1000;
    const uint64_t owed = rest > credit_ ? rest - credit_ : 0;
    // Rounds up, so that the buffer is really done after the wait: 100 bytes at 11025 need 10 ms,
    // not 9.
    const uint64_t total = (owed + rate_ - 1) / rate_;
    const uint32_t elapsed = clock().milliseconds() - last_;
    return uint32_t(std::min<uint64_t>(total > elapsed ? total - elapsed : 0, UINT32_MAX));
}

} // namespace host
