/*
 * Plays notes, drums and songs through one FluidSynth synthesizer. Note calls reach it at once,
 * while loadSong turns a song into a timeline sorted by frame, which render sends as it goes. For
 * each slice render sends the events due, lets FluidSynth fill a stereo pair per output group, and
 * mixes the pairs and the recorded sounds into 16-bit samples. mutex_ guards the song's state, the
 * gains and the table of taken channels. startSong relies on the channels loadSong chose; with no
 * song loaded it plays an empty one, which is done at once.
 */
#include "host/media/music_synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "host/media/fluidsynth_library.h"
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

// The library's functions, once create() has loaded it.
const FluidsynthLibrary& fl()
{
    // A MusicSynth comes only from create(), which gives up when the library is missing, so the
    // pointer is not null here.
    return *fluidsynthLibrary();
}

int clampMidi(int v)
{
    return std::clamp(v, 0, 127);
}

// FluidSynth sends a voice to output group (channel mod groups). Song track
// t plays on channels t + groups x k, the note channels on the last group's.
constexpr int kGroups = MusicSynth::kTracks + 1;
constexpr int kNoteGroup = MusicSynth::kTracks;
constexpr int kChannelsPerGroup = 16;
// 11 groups of 16 channels, 176 in all.
constexpr int kSynthChannels = kGroups * kChannelsPerGroup;
// Reverb and chorus of each group.
constexpr int kEffectsPerGroup = 2;

int noteChannel(int channel)
{
    // Channel 9 becomes 10 + 11 * 9 = 109, and 109 mod 11 is 10, the note group.
    return kNoteGroup + kGroups * channel;
}

int songChannel(int track, int slot)
{
    // Track 3, slot 2 becomes 3 + 11 * 2 = 25, and 25 mod 11 is 3, the track's own group.
    return track + kGroups * slot;
}

} // namespace

std::string MusicSynth::findSoundfont()
{
    // A chosen file is returned without a look at the disk, so a wrong path ends as a failed load
    // in create() and not in a fallback to the system's files.
    if (std::optional<std::string> chosen = settings().get("soundfont"))
        return *chosen;
    std::error_code error;
    // The first path that is a regular file wins; the error code keeps a failed look from
    // throwing.
    for (const char* path : kSystemSoundfonts)
        if (std::filesystem::is_regular_file(path, error))
            return path;
    return "";
}

std::unique_ptr<MusicSynth> MusicSynth::create()
{
    if (!fluidsynthLibrary()) {
        // The flag lasts as long as the process, so repeated attempts log the failure once.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            logEvent("music", "the synthesizer's library could not be loaded: no music");
        return nullptr;
    }
    static std::once_flag quiet;
    // A null handler makes FluidSynth drop the messages of that level. The handlers belong to the
    // whole library, not to one synthesizer, so setting them once is enough.
    std::call_once(quiet, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fl().fluid_set_log_function(level, nullptr, nullptr);
    });
    const std::string soundfont = findSoundfont();
    fluid_settings_t* settings = fl().new_fluid_settings();
    if (!settings)
        return nullptr;
    // The settings come before new_fluid_synth because the synthesizer takes its channel and group
    // counts from them when it is made. The threadsafe API matters too: playNote, resetChannel and
    // playDrum call FluidSynth without holding mutex_, possibly during render.
    fl().fluid_settings_setnum(settings, "synth.sample-rate", double(kRate));
    fl().fluid_settings_setint(settings, "synth.threadsafe-api", 1);
    fl().fluid_settings_setnum(settings, "synth.gain", double(kSynthGain));
    fl().fluid_settings_setint(settings, "synth.midi-channels", kSynthChannels);
    fl().fluid_settings_setint(settings, "synth.audio-groups", kGroups);
    fl().fluid_settings_setint(settings, "synth.audio-channels", kGroups);
    fl().fluid_settings_setint(settings, "synth.effects-groups", kGroups);
    fluid_synth_t* synth = fl().new_fluid_synth(settings);
    // The group counts are read back because the channel numbering and the mix hold only for
    // exactly this many groups. The order of the tests matters: the null check guards the calls
    // after it, and an empty path never reaches sfload.
    if (!synth || fl().fluid_synth_count_audio_groups(synth) != kGroups ||
        fl().fluid_synth_count_effects_groups(synth) != kGroups ||
        fl().fluid_synth_count_midi_channels(synth) < kSynthChannels || soundfont.empty() ||
        fl().fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        // The synthesizer goes before the settings it was made from, as in the destructor.
        if (synth)
            fl().delete_fluid_synth(synth);
        fl().delete_fluid_settings(settings);
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            logEvent("music", "no soundfont could be loaded (" + (soundfont.empty() ? std::string("none found") : soundfont) +
                                  "): no music");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here the object owns both
    // pointers.
    return std::unique_ptr<MusicSynth>(new MusicSynth(settings, synth));
}

MusicSynth::MusicSynth(fluid_settings_t* settings, fluid_synth_t* synth)
    : settings_(settings), synth_(synth), groupSamples_(size_t(kGroups) * 2 * kSlice)
{
    // Marked as taken for good, so that the search in allocateChannel never gives the drum channel
    // to a melodic instrument.
    taken_[kDrumChannel] = true;
    // Song tracks are silent until setTrackGain raises them.
    std::fill(std::begin(gains_), std::end(gains_), 0);
    // Every channel melodic but the drum channel (FluidSynth starts with
    // its own channel 10 as drums).
    for (int c = 0; c < kSynthChannels; ++c)
        fl().fluid_synth_set_channel_type(synth_, c, CHANNEL_TYPE_MELODIC);
    fl().fluid_synth_set_channel_type(synth_, noteChannel(kDrumChannel), CHANNEL_TYPE_DRUM);
    fl().fluid_synth_program_change(synth_, noteChannel(kDrumChannel), 0);
    for (int g = 0; g < kGroups; ++g) {
        // Group 3 has its left samples at 384 and its right ones at 448. The pointers stay good
        // because groupSamples_ keeps its size after construction.
        float* left = groupSamples_.data() + size_t(2 * g) * kSlice;
        float* right = left + kSlice;
        dry_.push_back(left);
        dry_.push_back(right);
        // The group's effects land on its own dry pair.
        for (int e = 0; e < kEffectsPerGroup; ++e) {
            // FluidSynth adds to its buffers and does not overwrite them, so reverb, chorus and
            // dry sound can share one pair. That is also why a track's gain reaches its effects.
            effects_.push_back(left);
            effects_.push_back(right);
        }
    }
}

MusicSynth::~MusicSynth()
{
    fl().delete_fluid_synth(synth_);
    fl().delete_fluid_settings(settings_);
}

void MusicSynth::render(int16_t* out, size_t frames)
{
    // Held for the whole buffer, so a song cannot be replaced or restarted between two slices.
    std::lock_guard<std::mutex> guard(mutex_);
    size_t done = 0;
    while (done < frames) {
        const size_t n = std::min(kSlice, frames - done);
        // Events are sent at the start of the slice they fall in, so one may sound up to 63 frames
        // early, about 1.4 ms.
        if (playing_)
            sendDue(position_ + n);
        // Without this the last slice would sound again, since FluidSynth adds to what the buffers
        // hold.
        std::fill(groupSamples_.begin(), groupSamples_.end(), 0.0f);
        fl().fluid_synth_process(synth_, int(n), int(effects_.size()), effects_.data(), int(dry_.size()), dry_.data());
        mixSlice(out + done * kChannels, n);
        // Moved on only after the mix, because mixSlice reads the recorded sounds at position_.
        if (playing_)
            position_ += n;
        done += n;
    }
}

// Takes a FluidSynth channel, so callers map theirs with noteChannel or songChannel first. The
// drum instrument changes nothing: it succeeds on the note drum channel, which the constructor set
// up, and fails elsewhere.
bool MusicSynth::applyInstrument(int channel, int instrument)
{
    if (instrument == kDrumInstrument)
        return channel == noteChannel(kDrumChannel);
    if (instrument < 1 || instrument > kDrumInstrument - 1)
        return false;
    // Variants play their General MIDI program.
    const int program = (instrument - 1) % 128;
    fl().fluid_synth_bank_select(synth_, channel, 0);
    return fl().fluid_synth_program_change(synth_, channel, program) == FLUID_OK;
}

int MusicSynth::allocateChannel(int instrument)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Drum callers all share the one channel, so it does not run out.
    if (instrument == kDrumInstrument)
        return kDrumChannel;
    for (int c = 0; c < kChannels16; ++c) {
        if (!taken_[c]) {
            taken_[c] = true;
            applyInstrument(noteChannel(c), instrument);
            // Controller 7 is the channel volume, and 100 its General MIDI default.
            fl().fluid_synth_cc(synth_, noteChannel(c), 7, 100);
            return c;
        }
    }
    return -1;
}

void MusicSynth::freeChannel(int channel)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // The drum channel must stay taken, so freeing it does nothing.
    if (channel < 0 || channel >= kChannels16 || channel == kDrumChannel)
        return;
    // The notes go into their release and fade; they are not cut off.
    fl().fluid_synth_all_notes_off(synth_, noteChannel(channel));
    taken_[channel] = false;
}

bool MusicSynth::setInstrument(int channel, int instrument)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (channel < 0 || channel >= kChannels16)
        return false;
    return applyInstrument(noteChannel(channel), instrument);
}

bool MusicSynth::playNote(int channel, int key, int velocity)
{
    if (channel < 0 || channel >= kChannels16 || key < 0 || key > 127)
        return false;
    if (velocity <= 0) {
        // Ending a note that no longer sounds is no failure.
        fl().fluid_synth_noteoff(synth_, noteChannel(channel), key);
        return true;
    }
    return fl().fluid_synth_noteon(synth_, noteChannel(channel), key, clampMidi(velocity)) == FLUID_OK;
}

bool MusicSynth::resetChannel(int channel)
{
    if (channel < 0 || channel >= kChannels16)
        return false;
    return fl().fluid_synth_all_notes_off(synth_, noteChannel(channel)) == FLUID_OK;
}

void MusicSynth::playDrum(int key, int velocity)
{
    // Key 92 has no sound in the standard kits; the open triangle is near.
    if (key == 92)
        key = 76;
    // A velocity of 0 or less becomes 0, which FluidSynth takes as the end of the note.
    if (key >= 0 && key <= 127)
        fl().fluid_synth_noteon(synth_, noteChannel(kDrumChannel), key, clampMidi(velocity));
}

void MusicSynth::loadSong(SynthSong song)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Must come before the channel list is cleared, since silenceSong walks the old song's
    // channels.
    silenceSong();
    songChannels_.clear();
    timeline_.clear();
    playing_ = false;
    song_ = std::move(song);
    // A time scale of 0 counts as 1, as frameOf divides by it.
    const uint32_t scale = std::max<uint32_t>(song_.timeScale, 1);
    // A channel per part among its track's; parts beyond them share the
    // track's last.
    int used[kTracks] = {};
    for (const SynthSong::Part& part : song_.parts) {
        if (part.track < 0 || part.track >= kTracks) {
            // The placeholder keeps songChannels_ in step with the parts, since events find their
            // channel by part index.
            songChannels_.push_back(-1);
            continue;
        }
        // The first 16 parts of a track get slots 0 to 15, and a seventeenth shares slot 15. Parts
        // that share a channel also share its instrument: startSong sets them in order, so the
        // last one's stays.
        const int slot = std::min(used[part.track]++, kChannelsPerGroup - 1);
        songChannels_.push_back(songChannel(part.track, slot));
    }
    // With a time scale of 600, time 300 becomes 300 * 44100 / 600 = frame 22050; fractions are
    // dropped.
    auto frameOf = [&](uint64_t t) { return t * kRate / scale; };
    uint64_t end = song_.length;
    for (const SynthSong::Event& e : song_.events) {
        if (e.part < 0 || size_t(e.part) >= song_.parts.size())
            continue;
        const int channel = songChannels_[size_t(e.part)];
        if (channel < 0)
            continue;
        if (e.note) {
            timeline_.push_back({frameOf(e.time), channel, e.key, e.value, 0});
            timeline_.push_back({frameOf(e.time + e.duration), channel, e.key, 0, 1});
            end = std::max(end, e.time + e.duration);
        } else {
            timeline_.push_back({frameOf(e.time), channel, e.key, e.value, 2});
            end = std::max(end, e.time);
        }
    }
    // Note ends before note starts at the same moment.
    std::stable_sort(timeline_.begin(), timeline_.end(), [](const Timed& a, const Timed& b) {
        // Otherwise a key repeated without a gap would be stopped by the end of its previous note.
        // The stable sort leaves other events of one frame in the song's order, so a controller
        // given before a note still takes effect first.
        return a.frame != b.frame ? a.frame < b.frame : (a.kind == 1) > (b.kind == 1);
    });
    // The song lasts to the latest of its stated length, its last event and the end of its longest
    // recorded sound.
    endFrame_ = frameOf(end);
    for (const SynthSong::Sound& sound : song_.sounds)
        endFrame_ = std::max<uint64_t>(endFrame_, sound.samples.size() / kChannels);
}

void MusicSynth::startSong()
{
    std::lock_guard<std::mutex> guard(mutex_);
    silenceSong();
    for (size_t i = 0; i < song_.parts.size(); ++i) {
        const int channel = songChannels_[i];
        if (channel < 0)
            continue;
        const bool drums = song_.parts[i].instrument == kDrumInstrument;
        // Set at each start, because an earlier song may have left this channel with another type.
        fl().fluid_synth_set_channel_type(synth_, channel, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        if (drums)
            fl().fluid_synth_program_change(synth_, channel, 0);
        else
            applyInstrument(channel, song_.parts[i].instrument);
        // The song's own controller events may have changed the volume in an earlier run.
        fl().fluid_synth_cc(synth_, channel, 7, 100);
    }
    next_ = 0;
    position_ = 0;
    playing_ = true;
}

void MusicSynth::stopSong()
{
    std::lock_guard<std::mutex> guard(mutex_);
    silenceSong();
    // The timeline stays, so startSong can play the same song again.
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
    // playing_ stays true past the end, so a finished song counts as playing until stopSong or
    // loadSong clears it.
    return playing_ && next_ >= timeline_.size() && position_ >= endFrame_;
}

void MusicSynth::setTrackGain(int track, int gain)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (track >= 0 && track < kTracks)
        gains_[track] = std::max(gain, 0);
}

// The caller holds mutex_.
void MusicSynth::silenceSong()
{
    for (int c : songChannels_)
        if (c >= 0)
            fl().fluid_synth_all_notes_off(synth_, c);
}

void MusicSynth::mixSlice(int16_t* out, size_t frames) const
{
    constexpr float kFullScale = 32767.0f;
    float gain[kGroups];
    // 0x80 gives 0.5, 0x100 gives 1 and 0x200 gives 2.
    for (int g = 0; g < kTracks; ++g)
        gain[g] = float(gains_[g]) / kUnityGain;
    gain[kNoteGroup] = 1.0f;
    float mixed[kSlice * kChannels] = {};
    for (int g = 0; g < kGroups; ++g) {
        // A silent track is left out of the mix only; its events were still sent, so raising its
        // gain brings it in at the right place.
        if (gain[g] == 0.0f)
            continue;
        const float* left = dry_[size_t(2 * g)];
        const float* right = dry_[size_t(2 * g + 1)];
        for (size_t i = 0; i < frames; ++i) {
            mixed[2 * i] += left[i] * gain[g];
            mixed[2 * i + 1] += right[i] * gain[g];
        }
    }
    // The recorded sound tracks, at their own track's gain.
    if (playing_) {
        for (const SynthSong::Sound& sound : song_.sounds) {
            const float g = sound.track >= 0 && sound.track < kTracks ? gain[sound.track] : 0.0f;
            const uint64_t total = sound.samples.size() / kChannels;
            if (g == 0.0f || position_ >= total)
                continue;
            // Counts samples, not frames: with 20 frames left and a slice of 64, n is 40 and the
            // rest gets nothing from this sound.
            const size_t n = size_t(std::min<uint64_t>(frames, total - position_)) * kChannels;
            const int16_t* from = sound.samples.data() + position_ * kChannels;
            // Dividing by the full scale used for the output below means a lone sample at unity
            // gain comes out as it went in.
            for (size_t i = 0; i < n; ++i)
                mixed[i] += float(from[i]) * g / kFullScale;
        }
    }
    // Louder than full scale is limited there rather than wrapping.
    for (size_t i = 0; i < frames * kChannels; ++i)
        out[i] = int16_t(std::lrint(std::clamp(mixed[i] * kFullScale, -32768.0f, kFullScale)));
}

// Sends the events before the frame until and leaves next_ at the first later one, so each is sent
// once per run. The caller holds mutex_.
void MusicSynth::sendDue(uint64_t until)
{
    while (next_ < timeline_.size() && timeline_[next_].frame < until) {
        const Timed& e = timeline_[next_++];
        switch (e.kind) {
        case 0:
            // A note with velocity 0 never starts; its end event is still sent.
            if (e.value > 0)
                fl().fluid_synth_noteon(synth_, e.channel, e.key, clampMidi(e.value));
            break;
        case 1:
            fl().fluid_synth_noteoff(synth_, e.channel, e.key);
            break;
        default:
            if (e.key >= 0 && e.key < 128)
                fl().fluid_synth_cc(synth_, e.channel, e.key, clampMidi(e.value));
            break;
        }
    }
}

} // namespace host
