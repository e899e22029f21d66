/*
 * Plays a fixed block of stereo samples, with atomics in place of a lock for the start flag and
 * the position.
 */
#include "host/media/soundtrack.h"

#include <algorithm>
#include <cstring>

namespace host {

Soundtrack::Soundtrack(uint32_t rate, std::vector<int16_t> samples) : rate_(rate), samples_(std::move(samples)) {}

void Soundtrack::render(int16_t* out, size_t frames)
{
    std::memset(out, 0, frames * kChannels * sizeof(int16_t));
    if (!started_.load())
        return;
    const uint64_t at = position_.load();
    const uint64_t total = this->frames();
    if (at < total) {
        const size_t n = size_t(std::min<uint64_t>(frames, total - at));
        std::memcpy(out, samples_.data() + at * kChannels, n * kChannels * sizeof(int16_t));
    }
    // Counts what was asked for, not what was copied: with 100 frames left, a call for 256 adds
    // 256.
    position_.store(at + frames);
}

} // namespace host
