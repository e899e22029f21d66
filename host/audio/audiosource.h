#pragma once
// A second source of sound beside the wave queue: movie soundtracks and
// music. The device pulls it as it plays (on its own thread where it has
// one), whether or not the program's wave output is open, and mixes it with
// the wave buffers. Sources give interleaved stereo 16-bit frames at a rate
// of their own; the device converts them to what it plays.
#include <cstddef>
#include <cstdint>

namespace host {

class AudioSource {
public:
    static constexpr int kChannels = 2;

    virtual ~AudioSource() = default;
    // Frames per second, within the device's rates; fixed while attached.
    virtual uint32_t sampleRate() const = 0;
    // Writes frames * kChannels samples; silence when there is nothing to
    // play. Called under the device lock.
    virtual void render(int16_t* out, size_t frames) = 0;
};

} // namespace host
