#include "host/audio/sdl/sdlwaveindevice.h"

#include <SDL.h>

#include <algorithm>

#include "host/audio/sdl/sdlaudio.h"

namespace host {

namespace {

SDL_AudioDeviceID openCapture(const WaveInFormat& format)
{
    SDL_AudioSpec want{};
    want.freq = int(format.rate);
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 1024;
    want.callback = nullptr;
    SDL_AudioSpec obtained{};
    return SDL_OpenAudioDevice(nullptr, 1, &want, &obtained, 0);
}

// The driver's start, and a probe of the default capture device where
// the driver lists none.
struct StartCapture : SoundSystemCall {
    void run() override
    {
        if (!startSdlAudio(error) || !soundSystemAnswers())
            return;
        // Some drivers list no devices yet open a default one: try it.
        // (Each call only while this one is still waited for.)
        if (SDL_GetNumAudioDevices(1) <= 0) {
            if (!soundSystemAnswers())
                return;
            const SDL_AudioDeviceID probe = openCapture(WaveInFormat{22050, 8});
            if (!soundSystemAnswers())
                return;
            if (probe == 0) {
                error = "no capture device";
                stopSdlAudio();
                return;
            }
            SDL_CloseAudioDevice(probe);
        }
        started = true;
    }
    std::string error;
    bool started = false;
};

struct OpenCapture : SoundSystemCall {
    explicit OpenCapture(const WaveInFormat& f) : format(f) {}
    void run() override { device = openCapture(format); }
    WaveInFormat format;
    SDL_AudioDeviceID device = 0;
};

// A device's close (SDL waits for the device's thread).
struct CloseCapture : SoundSystemCall {
    explicit CloseCapture(SDL_AudioDeviceID d) : device(d) {}
    void run() override { SDL_CloseAudioDevice(device); }
    SDL_AudioDeviceID device;
};

// The driver's end for the capture, the last one's stopping it.
struct QuitAudio : SoundSystemCall {
    void run() override { stopSdlAudio(); }
};

} // namespace

std::unique_ptr<SdlWaveInDevice> SdlWaveInDevice::create(std::string& error)
{
    auto start = std::make_shared<StartCapture>();
    if (!callSoundSystem(start, error))
        return nullptr;
    if (!start->started) {
        error = start->error;
        return nullptr;
    }
    return std::unique_ptr<SdlWaveInDevice>(new SdlWaveInDevice());
}

SdlWaveInDevice::~SdlWaveInDevice()
{
    stop();
    std::string reason;
    callSoundSystem(std::make_shared<QuitAudio>(), reason);
}

int SdlWaveInDevice::deviceCount()
{
    // After a give-up the device is still there, recording nothing.
    if (!soundSystemAnswers())
        return 1;
    return std::max(1, SDL_GetNumAudioDevices(1));
}

bool SdlWaveInDevice::start(const WaveInFormat& format)
{
    stop();
    if (format.rate == 0 || (format.bits != 8 && format.bits != 16))
        return false;
    auto open = std::make_shared<OpenCapture>(format);
    std::string reason;
    if (!callSoundSystem(open, reason) || open->device == 0)
        return false;
    device_ = open->device;
    width_ = format.bits / 8;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlWaveInDevice::stop()
{
    if (device_ == 0)
        return;
    std::string reason;
    callSoundSystem(std::make_shared<CloseCapture>(device_), reason);
    device_ = 0;
}

void SdlWaveInDevice::take(std::vector<uint8_t>& out)
{
    if (device_ == 0 || !soundSystemAnswers())
        return;
    uint8_t buffer[4096];
    for (;;) {
        const Uint32 queued = SDL_GetQueuedAudioSize(device_);
        const Uint32 whole = std::min<Uint32>(queued, sizeof buffer) / Uint32(width_) * Uint32(width_);
        if (whole == 0)
            return;
        const Uint32 got = SDL_DequeueAudio(device_, buffer, whole);
        out.insert(out.end(), buffer, buffer + got);
        if (got < whole)
            return;
    }
}

} // namespace host
