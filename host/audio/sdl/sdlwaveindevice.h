#pragma once
// The SDL2 wave input: a capture device opened in queue mode for each
// recording, in the recording's format (SDL converts from what the device
// captures); the program takes the queued samples as it polls. The
// driver's start and each open and close wait on the sound system at
// most kSoundSystemWaitSeconds (host/audio/sdl/sdlaudio.h): one that does
// not answer records nothing.
#include <memory>
#include <string>

#include "host/audio/wavein.h"

namespace host {

class SdlWaveInDevice : public WaveInDevice {
public:
    // Null, with the reason in error, when SDL2 has no capture device.
    static std::unique_ptr<SdlWaveInDevice> create(std::string& error);
    ~SdlWaveInDevice() override;

    const char* name() const override { return "sdl"; }
    int deviceCount() override;
    bool start(const WaveInFormat& format) override;
    void stop() override;
    bool isStarted() const override { return device_ != 0; }
    void take(std::vector<uint8_t>& out) override;

private:
    SdlWaveInDevice() = default;
    uint32_t device_ = 0;
    int width_ = 1;
};

} // namespace host
