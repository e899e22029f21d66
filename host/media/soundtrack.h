#pragma once
// A movie's soundtrack: its samples, mixed from the chosen audio tracks,
// played as a second source on the wave output device. It stays silent
// until started; from then on its clock (frames played, silence after the
// end included) paces the movie.
#include <atomic>
#include <cstdint>
#include <vector>

#include "host/audio/audiosource.h"

namespace host {

class Soundtrack : public AudioSource {
public:
    // Interleaved stereo samples at rate.
    Soundtrack(uint32_t rate, std::vector<int16_t> samples);

    uint32_t sampleRate() const override { return rate_; }
    void render(int16_t* out, size_t frames) override;

    void start() { started_.store(true); }
    bool started() const { return started_.load(); }
    // Frames played from the start of the track.
    uint64_t position() const { return position_.load(); }
    void seek(uint64_t frame) { position_.store(frame); }
    uint64_t frames() const { return samples_.size() / kChannels; }

private:
    const uint32_t rate_;
    const std::vector<int16_t> samples_;
    std::atomic<bool> started_{false};
    std::atomic<uint64_t> position_{0};
};

} // namespace host
