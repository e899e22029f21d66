// The synthesizer over FluidSynth, rendered offline: notes sound at their
// pitch, drums on channel 10, songs follow their timeline and track gains.
#include "host/media/music_synth.h"

#include <gtest/gtest.h>

#include "music_test_support.h"

namespace {

using musictest::energy;
using musictest::powerAt;

std::vector<int16_t> renderFor(host::MusicSynth& synth, double seconds)
{
    std::vector<int16_t> out(size_t(seconds * host::MusicSynth::kRate) * 2);
    synth.renderOffline(out.data(), out.size() / 2);
    return out;
}

TEST(MusicSynth, ANoteSoundsAtItsPitch)
{
    std::unique_ptr<host::MusicSynth> synth = host::MusicSynth::create();
    ASSERT_TRUE(synth) << "no soundfont";
    const int channel = synth->allocateChannel(74);  // flute
    ASSERT_GE(channel, 0);
    for (int key : {57, 69, 81}) {
        SCOPED_TRACE(key);
        const double f = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        ASSERT_TRUE(synth->playNote(channel, key, 100));
        renderFor(*synth, 0.1);
        const std::vector<int16_t> sound = renderFor(*synth, 0.4);
        ASSERT_TRUE(synth->playNote(channel, key, 0));
        synth->resetChannel(channel);
        renderFor(*synth, 0.5);
        const double at = powerAt(sound, f, host::MusicSynth::kRate);
        EXPECT_GT(at, 10 * powerAt(sound, f * 1.12, host::MusicSynth::kRate));
        EXPECT_GT(at, 10 * powerAt(sound, f / 1.12, host::MusicSynth::kRate));
    }
    // Silence once every note has ended.
    EXPECT_LT(energy(renderFor(*synth, 0.1)), 10);
}

TEST(MusicSynth, DrumsPlayOnChannelTenAndKeyNinetyTwoSounds)
{
    std::unique_ptr<host::MusicSynth> synth = host::MusicSynth::create();
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->allocateChannel(host::MusicSynth::kDrumInstrument), host::MusicSynth::kDrumChannel);
    for (int key : {54, 82, 61, 81, 75, 63, 56, 74, 92}) {
        SCOPED_TRACE(key);
        synth->playDrum(key, 127);
        EXPECT_GT(energy(renderFor(*synth, 0.2)), 1e4);
        synth->resetChannel(host::MusicSynth::kDrumChannel);
        renderFor(*synth, 1.5);
    }
    // Melodic channels never hand out channel 10.
    std::vector<int> taken;
    for (int c; (c = synth->allocateChannel(1)) >= 0;)
        taken.push_back(c);
    EXPECT_EQ(taken.size(), 15u);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), host::MusicSynth::kDrumChannel), 0);
}

TEST(MusicSynth, SongsFollowTheirTimelineAndTrackGains)
{
    std::unique_ptr<host::MusicSynth> synth = host::MusicSynth::create();
    ASSERT_TRUE(synth);
    host::SynthSong song;
    song.timeScale = 1000;
    song.parts = {{0, 1, 1}, {1, 1, 1}};
    // Track 0 plays at 0.5 s, track 1 at 1.5 s; both 0.3 s long.
    song.events = {{500, 0, true, 69, 100, 300}, {1500, 1, true, 69, 100, 300}};
    song.length = 2000;

    struct Case {
        int gain0, gain1;
    };
    std::vector<double> loudness;
    for (const Case& c : {Case{0x100, 0}, Case{0x100, 0x100}, Case{0x100, 0x200}}) {
        synth->loadSong(song);
        synth->setTrackGain(0, c.gain0);
        synth->setTrackGain(1, c.gain1);
        synth->startSong();
        EXPECT_FALSE(synth->songDone());
        const std::vector<int16_t> before = renderFor(*synth, 0.45);
        const std::vector<int16_t> first = renderFor(*synth, 0.5);
        renderFor(*synth, 0.5);
        const std::vector<int16_t> second = renderFor(*synth, 0.3);
        EXPECT_LT(energy(before), 10);
        EXPECT_GT(energy(first), 1e4);
        loudness.push_back(energy(second));
        renderFor(*synth, 0.3);
        EXPECT_TRUE(synth->songDone());
        synth->stopSong();
        renderFor(*synth, 1.0);
    }
    // A silent track is silent; twice the volume is louder than unity.
    EXPECT_LT(loudness[0], 10);
    EXPECT_GT(loudness[2], loudness[1] * 1.2);
}

} // namespace
