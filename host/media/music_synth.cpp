#include "host/media/music_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "host/system/eventlog.h"
#include "host/system/settings.h"

namespace host {

namespace {

// Frames rendered between two looks at the song's events.
constexpr size_t kSlice = 64;

const char* const kSystemSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

int clampMidi(int v)
{
    return std::clamp(v, 0, 127);
}

} // namespace

std::string MusicSynth::findSoundfont()
{
    if (std::optional<std::string> chosen = settings().get("soundfont"))
        return *chosen;
    std::error_code error;
    for (const char* path : kSystemSoundfonts)
        if (std::filesystem::is_regular_file(path, error))
            return path;
    return "";
}

std::unique_ptr<MusicSynth> MusicSynth::create()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
    const std::string soundfont = findSoundfont();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", double(kRate));
    fluid_settings_setint(settings, "synth.threadsafe-api", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || soundfont.empty() || fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        if (synth)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            logEvent("music", "no soundfont could be loaded (" + (soundfont.empty() ? std::string("none found") : soundfont) +
                                  "): no music");
        return nullptr;
    }
    return std::unique_ptr<MusicSynth>(new MusicSynth(settings, synth));
}

MusicSynth::MusicSynth(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth)
{
    taken_[kDrumChannel] = true;
    std::fill(std::begin(gains_), std::end(gains_), 0);
}

MusicSynth::~MusicSynth()
{
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

void MusicSynth::render(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> guard(mutex_);
    size_t done = 0;
    while (done < frames) {
        const size_t n = std::min(kSlice, frames - done);
        if (playing_)
            sendDue(position_ + n);
        int16_t* at = out + done * kChannels;
        fluid_synth_write_s16(synth_, int(n), at, 0, 2, at, 1, 2);
        if (playing_) {
            mixSounds(at, n);
            position_ += n;
        }
        done += n;
    }
}

bool MusicSynth::applyInstrument(int channel, int instrument)
{
    if (instrument == kDrumInstrument)
        return channel == kDrumChannel;
    if (instrument < 1 || instrument > kDrumInstrument - 1)
        return false;
    // Variants play their General MIDI program.
    const int program = (instrument - 1) % 128;
    fluid_synth_bank_select(synth_, channel, 0);
    return fluid_synth_program_change(synth_, channel, program) == FLUID_OK;
}

int MusicSynth::allocateChannel(int instrument)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (instrument == kDrumInstrument)
        return kDrumChannel;
    for (int c = 0; c < kChannels16; ++c) {
        if (!taken_[c]) {
            taken_[c] = true;
            applyInstrument(c, instrument);
            fluid_synth_cc(synth_, c, 7, 100);
            return c;
        }
    }
    return -1;
}

void MusicSynth::freeChannel(int channel)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (channel < 0 || channel >= kChannels16 || channel == kDrumChannel)
        return;
    fluid_synth_all_notes_off(synth_, channel);
    taken_[channel] = false;
}

bool MusicSynth::setInstrument(int channel, int instrument)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (channel < 0 || channel >= kChannels16)
        return false;
    return applyInstrument(channel, instrument);
}

bool MusicSynth::playNote(int channel, int key, int velocity)
{
    if (channel < 0 || channel >= kChannels16 || key < 0 || key > 127)
        return false;
    if (velocity <= 0) {
        // Ending a note that no longer sounds is no failure.
        fluid_synth_noteoff(synth_, channel, key);
        return true;
    }
    return fluid_synth_noteon(synth_, channel, key, clampMidi(velocity)) == FLUID_OK;
}

bool MusicSynth::resetChannel(int channel)
{
    if (channel < 0 || channel >= kChannels16)
        return false;
    return fluid_synth_all_notes_off(synth_, channel) == FLUID_OK;
}

void MusicSynth::playDrum(int key, int velocity)
{
    // Key 92 has no sound in the standard kits; the open triangle is near.
    if (key == 92)
        key = 76;
    if (key >= 0 && key <= 127)
        fluid_synth_noteon(synth_, kDrumChannel, key, clampMidi(velocity));
}

void MusicSynth::loadSong(SynthSong song)
{
    std::lock_guard<std::mutex> guard(mutex_);
    silenceSong();
    for (int c : songChannels_)
        if (c != kDrumChannel)
            taken_[c] = false;
    songChannels_.clear();
    timeline_.clear();
    playing_ = false;
    song_ = std::move(song);
    const uint32_t scale = std::max<uint32_t>(song_.timeScale, 1);
    // A channel per part; parts beyond the free channels share the last.
    for (const SynthSong::Part& part : song_.parts) {
        int channel = kDrumChannel;
        if (part.instrument != kDrumInstrument) {
            channel = -1;
            for (int c = 0; c < kChannels16 && channel < 0; ++c)
                if (!taken_[c])
                    channel = c;
            if (channel < 0)
                channel = songChannels_.empty() ? 0 : songChannels_.back();
            taken_[channel] = true;
        }
        songChannels_.push_back(channel);
    }
    auto frameOf = [&](uint64_t t) { return t * kRate / scale; };
    uint64_t end = song_.length;
    for (const SynthSong::Event& e : song_.events) {
        if (e.part < 0 || size_t(e.part) >= song_.parts.size())
            continue;
        const int channel = songChannels_[size_t(e.part)];
        const int track = song_.parts[size_t(e.part)].track;
        if (e.note) {
            timeline_.push_back({frameOf(e.time), channel, e.key, e.value, track, 0});
            timeline_.push_back({frameOf(e.time + e.duration), channel, e.key, 0, track, 1});
            end = std::max(end, e.time + e.duration);
        } else {
            timeline_.push_back({frameOf(e.time), channel, e.key, e.value, track, 2});
            end = std::max(end, e.time);
        }
    }
    // Note ends before note starts at the same moment.
    std::stable_sort(timeline_.begin(), timeline_.end(), [](const Timed& a, const Timed& b) {
        return a.frame != b.frame ? a.frame < b.frame : (a.kind == 1) > (b.kind == 1);
    });
    endFrame_ = frameOf(end);
    for (const SynthSong::Sound& sound : song_.sounds)
        endFrame_ = std::max<uint64_t>(endFrame_, sound.samples.size() / kChannels);
}

void MusicSynth::startSong()
{
    std::lock_guard<std::mutex> guard(mutex_);
    silenceSong();
    for (size_t i = 0; i < song_.parts.size(); ++i) {
        applyInstrument(songChannels_[i], song_.parts[i].instrument);
        fluid_synth_cc(synth_, songChannels_[i], 7, 100);
    }
    next_ = 0;
    position_ = 0;
    playing_ = true;
}

void MusicSynth::stopSong()
{
    std::lock_guard<std::mutex> guard(mutex_);
    silenceSong();
    playing_ = false;
}

bool MusicSynth::songPlaying() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return playing_;
}

bool MusicSynth::songDone() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return playing_ && next_ >= timeline_.size() && position_ >= endFrame_;
}

void MusicSynth::setTrackGain(int track, int gain)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (track >= 0 && track < kTracks)
        gains_[track] = std::max(gain, 0);
}

void MusicSynth::silenceSong()
{
    for (int c : songChannels_)
        fluid_synth_all_notes_off(synth_, c);
}

void MusicSynth::mixSounds(int16_t* out, size_t frames) const
{
    for (const SynthSong::Sound& sound : song_.sounds) {
        const int gain = sound.track >= 0 && sound.track < kTracks ? gains_[sound.track] : 0;
        const uint64_t total = sound.samples.size() / kChannels;
        if (gain == 0 || position_ >= total)
            continue;
        const size_t n = size_t(std::min<uint64_t>(frames, total - position_)) * kChannels;
        const int16_t* from = sound.samples.data() + position_ * kChannels;
        // Gains above unity are limited at full scale rather than wrapping.
        for (size_t i = 0; i < n; ++i)
            out[i] = int16_t(std::clamp<int32_t>(out[i] + from[i] * gain / kUnityGain, -32768, 32767));
    }
}

void MusicSynth::sendDue(uint64_t until)
{
    while (next_ < timeline_.size() && timeline_[next_].frame < until) {
        const Timed& e = timeline_[next_++];
        const int gain = e.track >= 0 && e.track < kTracks ? gains_[e.track] : 0;
        switch (e.kind) {
        case 0: {
            // Louder than unity is allowed up to the top velocity.
            const int velocity = clampMidi(int((int64_t(e.value) * gain + kUnityGain / 2) / kUnityGain));
            if (velocity > 0)
                fluid_synth_noteon(synth_, e.channel, e.key, velocity);
            break;
        }
        case 1:
            fluid_synth_noteoff(synth_, e.channel, e.key);
            break;
        default:
            if (e.key >= 0 && e.key < 128)
                fluid_synth_cc(synth_, e.channel, e.key, clampMidi(e.value));
            break;
        }
    }
}

} // namespace host
