// Tones and lip-sync tracks: the WAVE header the programs read at fixed
// offsets, the lengths of the roles, the pitch of an id, and the mouths a
// sound gives.
#include "tools/lib/media_lips.h"
#include "tools/lib/media_tone.h"

#include "tools/lib/pcm_wave.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(MediaToneTest, HeadersAndLengths)
{
    struct Row {
        int ms;
        size_t samples;
    };
    const Row rows[] = {
        {tools::toneLengthMs(tools::ToneRole::Effect), 1653},
        {tools::toneLengthMs(tools::ToneRole::Speech), 6615},
        {tools::toneLengthMs(tools::ToneRole::Music), 33075},
        {1, 11},
        {1000, 11025},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> wave = tools::demoWave(tools::toneSamples(7, row.ms));
        ASSERT_EQ(wave.size(), 44 + row.samples) << row.ms;
        EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
        EXPECT_EQ(le32(wave, 24), 11025u);       // the rate the programs read
        EXPECT_EQ(le32(wave, 40), row.samples);  // and the size
        EXPECT_EQ(le32(wave, 4), 36 + row.samples);
        EXPECT_EQ(wave[34], 8);  // bits
        EXPECT_EQ(wave[22], 1);  // mono
    }
    EXPECT_EQ(tools::speechToneMs("Who wants to play?"), 4 * 400 + 200);
    EXPECT_EQ(tools::speechToneMs("  "), 200);
}

// Upward crossings of 128 in a second of the id's tone: its pitch.
int crossings(int id)
{
    const std::vector<uint8_t> s = tools::toneSamples(id, 1000);
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        n += s[i - 1] < 128 && s[i] >= 128;
    return n;
}

TEST(MediaToneTest, ThePitchTellsTheId)
{
    EXPECT_NEAR(crossings(0), 220, 1);
    EXPECT_NEAR(crossings(12), 440, 1);
    EXPECT_NEAR(crossings(24), 220, 1);  // ids repeat every two octaves
    EXPECT_NEAR(crossings(7), 330, 1);   // 220 x 2^(7/12) = 329.6
    const std::vector<uint8_t> s = tools::toneSamples(3, 150);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), 64);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 192);
    EXPECT_EQ(s[0], 128);
}

TEST(MediaLipsTest, SilenceLoudAndSilenceGiveClosedWideClosed)
{
    // 0.5 s of silence, 0.5 s of a loud square wave, 0.5 s of silence: four
    // windows of 1378 samples each.
    std::vector<uint8_t> samples(5512, 128);
    for (int i = 0; i < 5512; ++i)
        samples.push_back((i / 20) % 2 ? 228 : 28);
    samples.insert(samples.end(), 5512, 128);
    tools::LipsTrack track;
    std::string error;
    ASSERT_TRUE(tools::lipsOfWave(tools::writeWave(samples, 11025), 5010, track, error)) << error;
    EXPECT_EQ(track.cels, (std::vector<int16_t>{1, 1, 1, 1, 8, 8, 8, 8, 1, 1, 1, 1}));

    const std::vector<uint8_t> lips = tools::writeLips(track);
    ASSERT_EQ(lips.size(), 13u * 6 + 6);
    EXPECT_EQ(lips[0] | lips[1] << 8, 1);     // version
    EXPECT_EQ(lips[2] | lips[3] << 8, 5010);  // the talker
    EXPECT_EQ(lips[4] | lips[5] << 8, 13);    // records + 1
    for (size_t r = 0; r < 12; ++r) {
        EXPECT_EQ(int16_t(lips[6 + 6 * r] | lips[7 + 6 * r] << 8), track.cels[r]);
        EXPECT_EQ(le32(lips, 8 + 6 * r), r * 1378) << r;
    }
    EXPECT_EQ(le32(lips, 8 + 6 * 12), 16536u);  // the closing record: the sound's end
}

TEST(MediaLipsTest, MouthsFollowTheLoudness)
{
    // A window's RMS r from 128: below 2 closed, else 2 + floor(r / 8), at
    // most 8; a short last window counts its own samples.
    struct Row {
        int amplitude;
        int16_t cel;
    };
    const Row rows[] = {{0, 1}, {1, 1}, {2, 2}, {7, 2}, {8, 3}, {15, 3}, {16, 4}, {47, 7}, {48, 8}, {127, 8}};
    for (const Row& row : rows) {
        std::vector<uint8_t> samples;
        for (int i = 0; i < 1378 + 100; ++i)
            samples.push_back(uint8_t(i % 2 ? 128 + row.amplitude : 128 - row.amplitude));
        const tools::LipsTrack track = tools::lipsOfSamples(samples, 1);
        EXPECT_EQ(track.cels, (std::vector<int16_t>{row.cel, row.cel})) << row.amplitude;
    }
    // 16-bit sounds count by their high byte; nothing but PCM is read.
    std::vector<uint8_t> loud;
    for (int i = 0; i < 1378; ++i)
        for (uint8_t b : {uint8_t(0), uint8_t(i % 2 ? 0x40 : 0xC0)})
            loud.push_back(b);
    tools::LipsTrack track;
    std::string error;
    ASSERT_TRUE(tools::lipsOfWave(tools::writePcmWave(tools::monoPcm(22050, 16, loud)), 1, track, error)) << error;
    EXPECT_EQ(track.cels, (std::vector<int16_t>{8}));
    EXPECT_FALSE(tools::lipsOfWave({'R', 'I', 'F', 'F'}, 1, track, error));
    // No sound: only the closing record.
    EXPECT_EQ(tools::writeLips(tools::lipsOfSamples({}, 3)).size(), 12u);
}

} // namespace
