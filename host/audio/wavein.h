#pragma once
// Wave input: the microphone as the programs record it, mono PCM of 8 or 16
// bits at a rate, captured from the moment a recording starts and taken by
// the program as it polls (the device never calls into the program).
//
// Host setting read here:
//   audio-in   sdl | null | file:PATH   (default sdl; null when the display
//                                        is headless and the setting is not
//                                        given)
// sdl captures through SDL2; with no capture device there is no wave input
// at all (logged once in the host event log as "audio-in"), so a recording
// fails as it would on a machine without a microphone. null gives silence at
// the rate on the host clock, for headless runs. file:PATH plays the WAVE
// file at host path PATH in as the microphone, from its first sample each
// time a recording starts, at the recording's rate on the host clock, and
// silence after its end.
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

struct WaveInFormat {
    uint32_t rate = 0;
    // 8 (unsigned) or 16 (signed, little-endian).
    int bits = 8;

    uint32_t bytesPerSecond() const { return rate * uint32_t(bits / 8); }
};

class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;

    // "sdl", "null", "file" or "test".
    virtual const char* name() const = 0;
    // How many capture devices the system has.
    virtual int deviceCount() = 0;
    // Starts capturing mono samples in the format (a running capture is
    // stopped first); false when it cannot.
    virtual bool start(const WaveInFormat& format) = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
    // Appends the samples captured since the start or the last take, whole
    // samples only.
    virtual void take(std::vector<uint8_t>& out) = 0;
};

// The device chosen from the host settings at its first use; null when the
// system has no wave input.
WaveInDevice* waveInDevice();
// Replaces the chosen device (tests); null chooses again from the settings
// at the next use. Returns the previous one.
std::unique_ptr<WaveInDevice> useWaveInDevice(std::unique_ptr<WaveInDevice> device);
// The back-end the settings name; null when there is none.
std::unique_ptr<WaveInDevice> makeWaveInDevice();

} // namespace host
