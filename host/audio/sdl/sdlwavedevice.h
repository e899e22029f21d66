#pragma once
// The SDL2 wave device. One physical output device stays open for the life
// of this object; opening, closing and the sample rate are the program's
// logical view of it. The program's rate is converted to the physical one by
// an SDL audio stream, so a change of rate never reopens the sound server.
// The audio thread takes a queued buffer's bytes in small pieces as it plays
// them, under the device lock, and sets the buffer's done flag once its last
// byte has gone to the stream.
//
// The sound system is outside the process: its start and the device's open
// and close wait at most kSoundSystemWaitSeconds (host/audio/sdl/sdlaudio.h),
// and a device whose audio thread asks for no data for as long while it runs
// and the program looks on (a sound server that stopped answering, a device
// file nobody reads; a process stopped and let go, or a machine woken from
// sleep, does not count) has stalled: from then on the device plays on the
// null device, what was queued
// included, and the event log says "audio no sound output (the sound device
// took no data for 3 seconds): sounds play on the null device". The program's
// thread finds it out as it looks at the device (update, msUntilNextDone).
//
// Once the sound system did not answer a call (soundSystemAnswers), the
// device makes no call into SDL's audio again: at its next use it plays on
// the null device as a stalled one does, and the event log says "audio no
// sound output (the sound system did not answer earlier): sounds play on
// the null device".
#include <memory>
#include <string>
#include <vector>

#include "host/audio/wavedevice.h"

namespace host {

class NullWaveOutDevice;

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
    void update() override;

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
    explicit SdlWaveOutDevice(std::shared_ptr<State> state);
    // Runs or pauses the physical device.
    void runPhysical(bool run);
    // True once the device has stalled (found so now, or before).
    bool stalled();
    // True once the device plays on the null device: it has stalled, or
    // the sound system did not answer (it falls back now).
    bool onNull();
    // Hands what plays over to the null device, the reason into the event
    // log (none: said by no one).
    void fallBack(const char* reason);

    // Shared with a call to the sound system that may outlive the device.
    std::shared_ptr<State> state_;
    // The physical device runs (the audio thread asks for data).
    bool running_ = false;
    // The audio thread's last ask as last seen, since when none came, and
    // when the program last looked (steady clock milliseconds).
    int64_t seenAsked_ = 0;
    int64_t quietSince_ = 0;
    int64_t lastLook_ = 0;
    // Where the program plays once the device has stalled.
    std::unique_ptr<NullWaveOutDevice> null_;
    // For each lock held, whether SDL's lock was taken with it.
    std::vector<bool> sdlLocks_;
};

} // namespace host
