#include "host/audio/sdl/sdlwavedevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "host/audio/null/nullwavedevice.h"
#include "host/audio/sdl/sdlaudio.h"
#include "host/system/eventlog.h"

namespace host {

namespace {

// Frames of the physical device buffer: about 10 ms, so that a done flag is
// set close to the moment its buffer is heard.
constexpr int kDeviceFrames = 512;
// Bytes of a program buffer handed to the stream at a time.
constexpr uint32_t kPiece = 64;

// Looks at a running device further apart than this leave its quiet
// uncounted.
constexpr int64_t kLookGapMs = 1000;

// Milliseconds on the steady clock, which the audio thread reads too.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct SdlWaveOutDevice::State {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
    // When the audio thread last asked for data; it asks every few
    // milliseconds while the device runs.
    std::atomic<int64_t> lastAsked{0};
    // The device's own lock, which the audio thread holds over each ask
    // (inside SDL's, which the program takes too while the sound system
    // answers): after a give-up it alone keeps the audio thread off what
    // the program hands over to the null device.
    std::recursive_mutex lock;
    // The rest is shared with the audio thread, under the device lock.
    // Stalled: the device took no data for a while, and the program no
    // longer plays through it.
    bool stalled = false;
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
        State& state = *static_cast<State*>(user);
        std::lock_guard<std::recursive_mutex> held(state.lock);
        state.render(out, length);
    }

    void render(Uint8* out, int length)
    {
        lastAsked = steadyMs();
        if (stalled) {
            std::memset(out, obtained.silence, size_t(length));
            return;
        }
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

namespace {

// The driver's start and the physical device's open: the sound server's
// connection, a device file to open.
struct OpenOutput : SoundSystemCall {
    explicit OpenOutput(std::shared_ptr<SdlWaveOutDevice::State> s) : state(std::move(s)) {}
    void run() override;
    std::shared_ptr<SdlWaveOutDevice::State> state;
    std::string error;
    bool opened = false;
};

// The physical device's close (SDL waits for its audio thread).
struct CloseOutput : SoundSystemCall {
    explicit CloseOutput(std::shared_ptr<SdlWaveOutDevice::State> s) : state(std::move(s)) {}
    void run() override
    {
        SDL_CloseAudioDevice(state->device);
        if (soundSystemAnswers())
            stopSdlAudio();
    }
    std::shared_ptr<SdlWaveOutDevice::State> state;
};

} // namespace

std::unique_ptr<SdlWaveOutDevice> SdlWaveOutDevice::create(std::string& error)
{
    auto open = std::make_shared<OpenOutput>(std::make_shared<State>());
    if (!callSoundSystem(open, error))
        return nullptr;
    if (!open->opened) {
        error = open->error;
        return nullptr;
    }
    return std::unique_ptr<SdlWaveOutDevice>(new SdlWaveOutDevice(open->state));
}

void OpenOutput::run()
{
    if (!startSdlAudio(error) || !soundSystemAnswers())
        return;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceFrames;
    want.callback = &SdlWaveOutDevice::State::callback;
    want.userdata = state.get();
    // Opened paused: the audio thread asks for nothing until the program
    // plays.
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, &state->obtained,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (state->device == 0) {
        error = SDL_GetError();
        if (soundSystemAnswers())
            stopSdlAudio();
        return;
    }
    opened = true;
}

SdlWaveOutDevice::SdlWaveOutDevice(std::shared_ptr<State> state) : state_(std::move(state)) {}

SdlWaveOutDevice::~SdlWaveOutDevice()
{
    // Nothing more said once the program is done with the device.
    if (!null_ && !soundSystemAnswers())
        fallBack(nullptr);
    close();
    if (null_) {
        // A stalled device's thread, or one SDL was left with, may never
        // come back to be waited for, and may yet ask: it finds its state.
        static auto& kept = *new std::vector<std::shared_ptr<State>>();
        kept.push_back(state_);
        return;
    }
    std::string reason;
    callSoundSystem(std::make_shared<CloseOutput>(state_), reason);
}

bool SdlWaveOutDevice::onNull()
{
    if (!null_ && !soundSystemAnswers())
        fallBack("the sound system did not answer earlier");
    return null_ != nullptr;
}

int SdlWaveOutDevice::deviceCount()
{
    if (onNull())
        return 1;
    // Some drivers cannot list their devices; the open one counts.
    return std::max(1, SDL_GetNumAudioDevices(0));
}

bool SdlWaveOutDevice::open(uint32_t rate)
{
    close();
    if (onNull())
        return null_->open(rate);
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
    runPhysical(true);
    return true;
}

void SdlWaveOutDevice::close()
{
    if (onNull()) {
        null_->close();
        return;
    }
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
        runPhysical(false);
    if (stream)
        SDL_FreeAudioStream(stream);
}

bool SdlWaveOutDevice::isOpen() const
{
    return null_ ? null_->isOpen() : state_->open;
}

uint32_t SdlWaveOutDevice::rate() const
{
    return null_ ? null_->rate() : state_->rate;
}

void SdlWaveOutDevice::write(WaveHeader& header)
{
    if (onNull()) {
        null_->write(header);
        return;
    }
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
    if (onNull()) {
        null_->reset();
        return;
    }
    Lock guard(*this);
    state_->dropQueue();
}

void SdlWaveOutDevice::pause()
{
    if (onNull()) {
        null_->pause();
        return;
    }
    Lock guard(*this);
    state_->paused = true;
}

void SdlWaveOutDevice::restart()
{
    if (onNull()) {
        null_->restart();
        return;
    }
    Lock guard(*this);
    state_->paused = false;
}

bool SdlWaveOutDevice::isPaused() const
{
    return null_ ? null_->isPaused() : state_->paused;
}

void SdlWaveOutDevice::update()
{
    if (stalled())
        null_->update();
}

void SdlWaveOutDevice::addSource(AudioSource& source)
{
    removeSource(source);
    if (onNull()) {
        null_->addSource(source);
        return;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, AudioSource::kChannels, int(source.sampleRate()),
                                                 state_->obtained.format, state_->obtained.channels,
                                                 state_->obtained.freq);
    if (!stream)
        return;
    {
        Lock guard(*this);
        state_->sources.push_back({&source, stream});
    }
    runPhysical(true);
}

void SdlWaveOutDevice::removeSource(AudioSource& source)
{
    if (onNull()) {
        null_->removeSource(source);
        return;
    }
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
        runPhysical(false);
}

std::optional<uint32_t> SdlWaveOutDevice::msUntilNextDone()
{
    if (stalled())
        return null_->msUntilNextDone();
    Lock held(*this);
    if (!state_->open || state_->paused || state_->queue.empty() || state_->rate == 0)
        return std::nullopt;
    const WaveHeader& header = *state_->queue.front();
    const uint64_t rest = header.length > header.played ? header.length - header.played : 0;
    return uint32_t(std::min<uint64_t>(rest * 1000 / state_->rate, UINT32_MAX));
}

void SdlWaveOutDevice::runPhysical(bool run)
{
    // The wait for the audio thread's next ask starts now.
    if (run && !running_)
        state_->lastAsked = steadyMs();
    running_ = run;
    SDL_PauseAudioDevice(state_->device, run ? 0 : 1);
}

bool SdlWaveOutDevice::stalled()
{
    if (onNull())
        return true;
    if (!running_)
        return false;
    // The device's quiet counts only while the program looks on: a gap in
    // its own looks (the process stopped and let go, a long load) starts it
    // again, so that the audio thread gets its turn after one.
    const int64_t now = steadyMs();
    const int64_t asked = state_->lastAsked;
    if (asked != seenAsked_ || now - lastLook_ > kLookGapMs) {
        seenAsked_ = asked;
        quietSince_ = now;
    }
    lastLook_ = now;
    if (now - quietSince_ < int64_t(kSoundSystemWaitSeconds) * 1000)
        return false;
    fallBack(("the sound device took no data for " + std::to_string(kSoundSystemWaitSeconds) + " seconds").c_str());
    return true;
}

void SdlWaveOutDevice::fallBack(const char* reason)
{
    std::deque<WaveHeader*> queued;
    std::vector<State::Source> sources;
    SDL_AudioStream* stream = nullptr;
    bool open = false;
    bool paused = false;
    uint32_t rate = 0;
    {
        // The audio thread, should it ever come back, finds nothing to play.
        Lock guard(*this);
        state_->stalled = true;
        queued.swap(state_->queue);
        sources.swap(state_->sources);
        std::swap(stream, state_->stream);
        open = state_->open;
        paused = state_->paused;
        rate = state_->rate;
    }
    if (stream)
        SDL_FreeAudioStream(stream);
    null_ = std::make_unique<NullWaveOutDevice>();
    // What was queued plays on, unheard, at its rate.
    if (open && null_->open(rate)) {
        if (paused)
            null_->pause();
        for (WaveHeader* header : queued)
            null_->write(*header);
    } else {
        for (WaveHeader* header : queued)
            header->markDone();
    }
    for (const State::Source& s : sources) {
        SDL_FreeAudioStream(s.stream);
        null_->addSource(*s.source);
    }
    if (reason)
        logEvent("audio", std::string("no sound output (") + reason + "): sounds play on the null device");
}

void SdlWaveOutDevice::lock()
{
    // SDL's lock first, as the audio thread holds it, while the sound
    // system answers; after a give-up only the device's own.
    const bool sdl = soundSystemAnswers();
    if (sdl)
        SDL_LockAudioDevice(state_->device);
    state_->lock.lock();
    sdlLocks_.push_back(sdl);
}

void SdlWaveOutDevice::unlock()
{
    // SDL's lock taken before a give-up is let go all the same: an unlock
    // waits on nothing.
    const bool sdl = !sdlLocks_.empty() && sdlLocks_.back();
    if (!sdlLocks_.empty())
        sdlLocks_.pop_back();
    state_->lock.unlock();
    if (sdl)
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
