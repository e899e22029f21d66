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

} // namespace

std::unique_ptr<SdlWaveInDevice> SdlWaveInDevice::create(std::string& error)
{
    if (!startSdlAudio(error))
        return nullptr;
    // Some drivers list no devices yet open a default one: try it.
    if (SDL_GetNumAudioDevices(1) <= 0) {
        const SDL_AudioDeviceID probe = openCapture(WaveInFormat{22050, 8});
        if (probe == 0) {
            error = "no capture device";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        SDL_CloseAudioDevice(probe);
    }
    return std::unique_ptr<SdlWaveInDevice>(new SdlWaveInDevice());
}

SdlWaveInDevice::~SdlWaveInDevice()
{
    stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlWaveInDevice::deviceCount()
{
    return std::max(1, SDL_GetNumAudioDevices(1));
}

bool SdlWaveInDevice::start(const WaveInFormat& format)
{
    stop();
    if (format.rate == 0 || (format.bits != 8 && format.bits != 16))
        return false;
    device_ = openCapture(format);
    if (device_ == 0)
        return false;
    width_ = format.bits / 8;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlWaveInDevice::stop()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlWaveInDevice::take(std::vector<uint8_t>& out)
{
    if (device_ == 0)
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
