#include "host/audio/sdl/sdlwavedevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "host/audio/sdl/sdlaudio.h"

namespace host {

namespace {

// Frames of the physical device buffer: about 10 ms, so that a done flag is
// set close to the moment its buffer is heard.
constexpr int kDeviceFrames = 512;
// Bytes of a program buffer handed to the stream at a time.
constexpr uint32_t kPiece = 64;

} // namespace

struct SdlWaveOutDevice::State {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
    // The rest is shared with the audio thread, under the device lock.
    SDL_AudioStream* stream = nullptr;
    std::deque<WaveHeader*> queue;
    bool open = false;
    bool paused = false;
    bool flushed = true;
    uint32_t rate = 0;
    // Second sources, each converted by a stream of its own.
    struct Source {
        AudioSource* source;
        SDL_AudioStream* stream;
    };
    std::vector<Source> sources;
    std::vector<int16_t> pulled;
    std::vector<int16_t> converted;

    static void SDLCALL callback(void* user, Uint8* out, int length)
    {
        static_cast<State*>(user)->render(out, length);
    }

    void render(Uint8* out, int length)
    {
        int got = 0;
        while (open && !paused && stream && got < length) {
            const int n = SDL_AudioStreamGet(stream, out + got, length - got);
            if (n < 0)
                break;
            got += n;
            if (got >= length)
                break;
            if (queue.empty()) {
                // Out of buffers: let the resampler give up what it holds.
                if (flushed)
                    break;
                SDL_AudioStreamFlush(stream);
                flushed = true;
                continue;
            }
            WaveHeader& header = *queue.front();
            const uint32_t piece = std::min(header.length - header.played, kPiece);
            if (piece > 0 && SDL_AudioStreamPut(stream, header.data + header.played, static_cast<int>(piece)) == 0)
                flushed = false;
            header.played += piece;
            if (header.played >= header.length) {
                queue.pop_front();
                header.markDone();
            }
        }
        if (got < length)
            std::memset(out + got, obtained.silence, static_cast<size_t>(length - got));
        mixSources(reinterpret_cast<int16_t*>(out), length);
    }

    // Adds every second source to the device's 16-bit samples.
    void mixSources(int16_t* out, int length)
    {
        constexpr size_t kPull = 256;
        const size_t samples = size_t(length) / sizeof(int16_t);
        converted.resize(samples);
        pulled.resize(kPull * AudioSource::kChannels);
        for (Source& s : sources) {
            while (SDL_AudioStreamAvailable(s.stream) < length) {
                s.source->render(pulled.data(), kPull);
                if (SDL_AudioStreamPut(s.stream, pulled.data(), int(pulled.size() * sizeof(int16_t))) != 0)
                    break;
            }
            const int n = SDL_AudioStreamGet(s.stream, converted.data(), length);
            for (size_t i = 0; n > 0 && i < size_t(n) / sizeof(int16_t); ++i)
                out[i] = int16_t(std::clamp(int32_t(out[i]) + converted[i], -32768, 32767));
        }
    }

    void dropQueue()
    {
        for (WaveHeader* header : queue)
            header->markDone();
        queue.clear();
        if (stream)
            SDL_AudioStreamClear(stream);
        flushed = true;
    }
};

std::unique_ptr<SdlWaveOutDevice> SdlWaveOutDevice::create(std::string& error)
{
    if (!startSdlAudio(error))
        return nullptr;
    auto state = std::make_unique<State>();
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceFrames;
    want.callback = &State::callback;
    want.userdata = state.get();
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, &state->obtained,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (state->device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlWaveOutDevice>(new SdlWaveOutDevice(std::move(state)));
}

SdlWaveOutDevice::SdlWaveOutDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlWaveOutDevice::~SdlWaveOutDevice()
{
    close();
    SDL_CloseAudioDevice(state_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlWaveOutDevice::deviceCount()
{
    // Some drivers cannot list their devices; the open one counts.
    return std::max(1, SDL_GetNumAudioDevices(0));
}

bool SdlWaveOutDevice::open(uint32_t rate)
{
    close();
    if (rate < kMinRate || rate > kMaxRate)
        return false;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_U8, 1, static_cast<int>(rate), state_->obtained.format,
                                                 state_->obtained.channels, state_->obtained.freq);
    if (!stream)
        return false;
    {
        Lock guard(*this);
        state_->stream = stream;
        state_->rate = rate;
        state_->open = true;
        state_->paused = false;
        state_->flushed = true;
    }
    SDL_PauseAudioDevice(state_->device, 0);
    return true;
}

void SdlWaveOutDevice::close()
{
    SDL_AudioStream* stream = nullptr;
    {
        Lock guard(*this);
        state_->dropQueue();
        stream = state_->stream;
        state_->stream = nullptr;
        state_->open = false;
        state_->paused = false;
        state_->rate = 0;
    }
    // Logically closed: the physical device stays open and stops asking,
    // unless a second source still plays.
    if (state_->sources.empty())
        SDL_PauseAudioDevice(state_->device, 1);
    if (stream)
        SDL_FreeAudioStream(stream);
}

bool SdlWaveOutDevice::isOpen() const
{
    return state_->open;
}

uint32_t SdlWaveOutDevice::rate() const
{
    return state_->rate;
}

void SdlWaveOutDevice::write(WaveHeader& header)
{
    Lock guard(*this);
    header.played = 0;
    if (!state_->open) {
        header.markDone();
        return;
    }
    header.markQueued();
    state_->queue.push_back(&header);
}

void SdlWaveOutDevice::reset()
{
    Lock guard(*this);
    state_->dropQueue();
}

void SdlWaveOutDevice::pause()
{
    Lock guard(*this);
    state_->paused = true;
}

void SdlWaveOutDevice::restart()
{
    Lock guard(*this);
    state_->paused = false;
}

bool SdlWaveOutDevice::isPaused() const
{
    return state_->paused;
}

void SdlWaveOutDevice::addSource(AudioSource& source)
{
    removeSource(source);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, AudioSource::kChannels, int(source.sampleRate()),
                                                 state_->obtained.format, state_->obtained.channels,
                                                 state_->obtained.freq);
    if (!stream)
        return;
    {
        Lock guard(*this);
        state_->sources.push_back({&source, stream});
    }
    SDL_PauseAudioDevice(state_->device, 0);
}

void SdlWaveOutDevice::removeSource(AudioSource& source)
{
    SDL_AudioStream* stream = nullptr;
    bool idle = false;
    {
        Lock guard(*this);
        auto& sources = state_->sources;
        auto it = std::find_if(sources.begin(), sources.end(), [&](const State::Source& s) { return s.source == &source; });
        if (it != sources.end()) {
            stream = it->stream;
            sources.erase(it);
        }
        idle = sources.empty() && !state_->open;
    }
    if (stream)
        SDL_FreeAudioStream(stream);
    if (idle)
        SDL_PauseAudioDevice(state_->device, 1);
}

std::optional<uint32_t> SdlWaveOutDevice::msUntilNextDone()
{
    Lock held(*this);
    if (!state_->open || state_->paused || state_->queue.empty() || state_->rate == 0)
        return std::nullopt;
    const WaveHeader& header = *state_->queue.front();
    const uint64_t rest = header.length > header.played ? header.length - header.played : 0;
    return uint32_t(std::min<uint64_t>(rest * 1000 / state_->rate, UINT32_MAX));
}

void SdlWaveOutDevice::lock()
{
    SDL_LockAudioDevice(state_->device);
}

void SdlWaveOutDevice::unlock()
{
    SDL_UnlockAudioDevice(state_->device);
}

int SdlWaveOutDevice::physicalRate() const
{
    return state_->obtained.freq;
}

int SdlWaveOutDevice::physicalBufferFrames() const
{
    return state_->obtained.samples;
}

} // namespace host
