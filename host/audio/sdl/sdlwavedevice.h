#pragma once
// The SDL2 wave device. One physical output device stays open for the life
// of this object; opening, closing and the sample rate are the program's
// logical view of it. The program's rate is converted to the physical one by
// an SDL audio stream, so a change of rate never reopens the sound server.
// The audio thread takes a queued buffer's bytes in small pieces as it plays
// them, under the device lock, and sets the buffer's done flag once its last
// byte has gone to the stream.
#include <memory>
#include <string>

#include "host/audio/wavedevice.h"

namespace host {

class SdlWaveOutDevice : public WaveOutDevice {
public:
    // Opens the physical device (paused until a logical open); null, with
    // SDL's reason in error, when there is no sound output.
    static std::unique_ptr<SdlWaveOutDevice> create(std::string& error);
    ~SdlWaveOutDevice() override;

    const char* name() const override { return "sdl"; }
    int deviceCount() override;

    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override;
    uint32_t rate() const override;

    void write(WaveHeader& header) override;
    void reset() override;
    void pause() override;
    void restart() override;
    bool isPaused() const override;

    void addSource(AudioSource& source) override;
    void removeSource(AudioSource& source) override;
    std::optional<uint32_t> msUntilNextDone() override;

    void lock() override;
    void unlock() override;

    // The physical device's sample rate and device buffer, in frames.
    int physicalRate() const;
    int physicalBufferFrames() const;

    struct State;

private:
    explicit SdlWaveOutDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace host
