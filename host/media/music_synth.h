#pragma once
// The music synthesizer: General MIDI over FluidSynth with a soundfont,
// played as a second source on the wave output device (as movie sound is).
// It gives note channels (an instrument, notes, reset), the drum kit on
// channel 10, and songs sequenced inside the rendering: the events due in
// each buffer are sent before the buffer is rendered. A track's volume is
// an amplitude gain on everything the track sounds (its notes with their
// reverb and chorus, and its recorded sound), as QuickTime's track volume
// is; the mix is clipped only at the output. Each song track renders into
// an output group of its own, the note channels into one more.
// renderOffline renders into a buffer without any device (tests, the song
// tool).
//
// Host setting read here:
//   soundfont   a .sf2/.sf3 file   (default: the system's General MIDI
//               soundfont, /usr/share/sounds/sf2/default-GM.sf2 and the like)
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/audio/audiosource.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace host {

// A song in the synthesizer's terms: parts (each on a channel of its own
// with an instrument) and their timed events, in the song's time scale.
struct SynthSong {
    struct Part {
        int track = 0;
        int part = 0;
        // 1-128 General MIDI programs from 1, 129-16383 variants of program
        // ((n - 1) mod 128), 16384 the drum kit.
        int instrument = 1;
    };
    struct Event {
        uint64_t time = 0;
        int part = 0;          // index into parts
        bool note = true;      // else a controller
        int key = 60;          // note: MIDI key; controller: its number
        int value = 100;       // note: velocity; controller: 0-127
        uint64_t duration = 0;  // notes, in the time scale
    };
    // A sound track: recorded samples played from the song's start.
    struct Sound {
        int track = 0;
        // Interleaved stereo samples at kRate.
        std::vector<int16_t> samples;
    };
    uint32_t timeScale = 600;
    std::vector<Part> parts;
    std::vector<Event> events;
    std::vector<Sound> sounds;
    // The song's length in the time scale (at least the last note's end).
    uint64_t length = 0;
};

class MusicSynth : public AudioSource {
public:
    static constexpr uint32_t kRate = 44100;
    static constexpr int kChannels16 = 16;
    static constexpr int kDrumChannel = 9;
    static constexpr int kDrumInstrument = 16384;
    static constexpr int kTracks = 10;
    static constexpr int kUnityGain = 0x100;
    // The synthesizer's gain (FluidSynth's own is 0.2): a velocity-127 note
    // of a track at unity peaks 5 to 10 dB under full scale (a snare drum
    // 1 dB under), near the engine's wave sounds, whose 8 bits reach full
    // scale.
    static constexpr float kSynthGain = 1.6f;

    // Null when no soundfont can be loaded.
    static std::unique_ptr<MusicSynth> create();
    // The soundfont file the settings and the system give, or empty.
    static std::string findSoundfont();
    ~MusicSynth() override;

    uint32_t sampleRate() const override { return kRate; }
    void render(int16_t* out, size_t frames) override;
    void renderOffline(int16_t* out, size_t frames) { render(out, frames); }

    // Note channels 0 to 15. allocateChannel gives -1 when every melodic
    // channel is taken; the drum instrument always gets the drum channel.
    // Song tracks do not change their level.
    int allocateChannel(int instrument);
    void freeChannel(int channel);
    bool setInstrument(int channel, int instrument);
    // Velocity 0 ends the note.
    bool playNote(int channel, int key, int velocity);
    bool resetChannel(int channel);
    // A drum key on channel 10; a key the kits have no sound for (92) plays
    // a near one.
    void playDrum(int key, int velocity);

    // Songs. A new song replaces the old one; the song plays from its start
    // on startSong, at the track gains set (8.8 fixed point amplitude: 0
    // silent, 0x100 as written, 0x200 twice the amplitude).
    void loadSong(SynthSong song);
    void startSong();
    void stopSong();
    bool songPlaying() const;
    // True once a started song has played to its length.
    bool songDone() const;
    void setTrackGain(int track, int gain);

private:
    MusicSynth(fluid_settings_t* settings, fluid_synth_t* synth);
    void sendDue(uint64_t until);
    void mixSlice(int16_t* out, size_t frames) const;
    void silenceSong();
    // channel: a FluidSynth channel.
    bool applyInstrument(int channel, int instrument);

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    mutable std::mutex mutex_;
    bool taken_[kChannels16] = {};
    // One output group per song track and one for the note channels, each
    // a stereo pair that takes its dry sound, reverb and chorus.
    std::vector<float> groupSamples_;
    std::vector<float*> dry_;
    std::vector<float*> effects_;
    // The song and where it is, in frames.
    struct Timed {
        uint64_t frame;
        int channel;
        int key;
        int value;
        int kind;  // 0 note on, 1 note off, 2 controller
    };
    SynthSong song_;
    // The FluidSynth channel of each part, -1 for a part on no track.
    std::vector<int> songChannels_;
    std::vector<Timed> timeline_;
    size_t next_ = 0;
    uint64_t position_ = 0;
    uint64_t endFrame_ = 0;
    bool playing_ = false;
    int gains_[kTracks] = {};
};

} // namespace host
