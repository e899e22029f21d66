// The synthesizer over FluidSynth, rendered offline: notes sound at their
// pitch, drums on channel 10, songs follow their timeline and track gains,
// a track's volume is an amplitude gain measured in decibels, and the
// synthesizer's level at unity.
#include "host/media/music_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music_test_support.h"

namespace {

using musictest::energy;
using musictest::powerAt;

// Decibels of a mean square over another, and of a peak under full scale.
double decibels(double energy, double reference)
{
    return 10 * std::log10(energy / reference);
}

double peakDbfs(const std::vector<int16_t>& samples)
{
    int peak = 1;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return 20 * std::log10(peak / 32768.0);
}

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
    // Silence once every note and its reverb have ended.
    renderFor(*synth, 1.0);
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

// The track volume as QuickTime's set-volume takes it: 256 as written, 512
// twice the amplitude; the rhythm activity's band at 255, 510 and 765.
TEST(MusicSynth, ATrackVolumeIsAnAmplitudeGain)
{
    std::unique_ptr<host::MusicSynth> synth = host::MusicSynth::create();
    ASSERT_TRUE(synth);
    host::SynthSong song;
    song.timeScale = 1000;
    // A quiet flute on track 2, so that three times its level stays under
    // full scale; a live note channel beside it.
    song.parts = {{2, 1, 74}};
    song.events = {{0, 0, true, 72, 50, 600}};
    song.length = 600;
    const int live = synth->allocateChannel(74);
    ASSERT_GE(live, 0);

    std::vector<double> level;
    for (int gain : {256, 512, 255, 510, 765, 128}) {
        SCOPED_TRACE(gain);
        synth->loadSong(song);
        synth->setTrackGain(2, gain);
        synth->startSong();
        renderFor(*synth, 0.1);
        const std::vector<int16_t> held = renderFor(*synth, 0.4);
        EXPECT_GT(peakDbfs(held), -40.0);
        EXPECT_LT(peakDbfs(held), -0.1) << "clipped";
        level.push_back(energy(held));
        synth->stopSong();
        renderFor(*synth, 1.5);
    }
    EXPECT_NEAR(decibels(level[1], level[0]), 6.02, 0.3);   // 512 over 256
    EXPECT_NEAR(decibels(level[5], level[0]), -6.02, 0.3);  // 128 under 256
    EXPECT_NEAR(decibels(level[3], level[2]), 6.02, 0.3);   // 510 over 255
    EXPECT_NEAR(decibels(level[4], level[2]), 9.54, 0.3);   // 765 over 255

    // A note channel keeps its own level whatever the tracks' volumes.
    std::vector<double> liveLevel;
    for (int gain : {0, 256, 765}) {
        synth->setTrackGain(2, gain);
        synth->playNote(live, 72, 50);
        renderFor(*synth, 0.1);
        liveLevel.push_back(energy(renderFor(*synth, 0.4)));
        synth->playNote(live, 72, 0);
        renderFor(*synth, 1.5);
    }
    EXPECT_NEAR(decibels(liveLevel[1], liveLevel[0]), 0.0, 0.1);
    EXPECT_NEAR(decibels(liveLevel[2], liveLevel[0]), 0.0, 0.1);
}

// A velocity-127 note of a track at unity, drums included, peaks a few
// decibels under full scale, near the engine's full-scale wave sounds.
TEST(MusicSynth, AFullNoteAtUnityPeaksNearTheWaveSounds)
{
    std::unique_ptr<host::MusicSynth> synth = host::MusicSynth::create();
    ASSERT_TRUE(synth);
    struct Row {
        int instrument;
        int key;
    };
    for (const Row& row : {Row{74, 72}, Row{41, 60}, Row{57, 60}, Row{host::MusicSynth::kDrumInstrument, 38}}) {
        SCOPED_TRACE(row.instrument);
        host::SynthSong song;
        song.timeScale = 1000;
        song.parts = {{0, 1, row.instrument}};
        song.events = {{0, 0, true, row.key, 127, 600}};
        song.length = 600;
        synth->loadSong(song);
        synth->setTrackGain(0, host::MusicSynth::kUnityGain);
        synth->startSong();
        const double peak = peakDbfs(renderFor(*synth, 0.8));
        EXPECT_GT(peak, -9.0);
        EXPECT_LT(peak, -0.5);
        synth->stopSong();
        renderFor(*synth, 1.5);
    }
}

} // namespace
