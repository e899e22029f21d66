// Sound effects: their list, their end, stopping them, and an effect
// waited for while the music loops.
#include "Assessment/backgroundmusic.h"
#include "Assessment/soundeffects.h"

#include "host/system/clock.h"
#include "omwave.h"
#include "tests/assessment/soundfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SoundEffectsTest : public assessmenttest::SoundFixture {
protected:
    void TearDown() override
    {
        stopAllSoundEffects();
        freeBackgroundMusic();
        SoundFixture::TearDown();
    }
};

TEST_F(SoundEffectsTest, AnEffectLeavesTheListAtItsEnd)
{
    wave(5, 2);
    playSoundEffect(5, false);
    playSoundEffect(-1, false);
    playSoundEffect(6, false);
    EXPECT_EQ(soundEffectCount(), 1);
    playToEnd();
    EXPECT_EQ(soundEffectCount(), 0);
    EXPECT_EQ(freed(), std::vector<int>{5});
}

TEST_F(SoundEffectsTest, StopSFXStopsTheEarlierOfTwoWithTheSameNumber)
{
    wave(5, 4);
    wave(9, 4);
    playSoundEffect(5, false);
    playSoundEffect(9, false);
    playSoundEffect(5, false);
    play(1);
    EXPECT_EQ(soundEffectCount(), 3);
    stopSoundEffect(5);
    EXPECT_EQ(soundEffectCount(), 2);
    // The first stream went, and nothing ran its end a second time.
    EXPECT_EQ(freed(), std::vector<int>{5});
    stopSoundEffect(6);
    EXPECT_EQ(soundEffectCount(), 2);
    stopAllSoundEffects();
    EXPECT_EQ(soundEffectCount(), 0);
    EXPECT_EQ(freed(), (std::vector<int>{5, 9, 5}));
    playToEnd();
}

TEST_F(SoundEffectsTest, AWaitEndsWithTheEffectWhileTheMusicLoops)
{
    playOnTheClock();
    wave(3, 4);
    wave(5, 16);
    startBackgroundMusic(3, 50, 0, false);
    host::Clock& clock = host::clock();
    const uint32_t before = clock.milliseconds();
    playSoundEffect(5, true);
    const uint32_t waited = clock.milliseconds() - before;
    // 16 blocks at 11025 Hz: 1.486 s, and the buffers queued ahead.
    EXPECT_GE(waited, 1486u);
    EXPECT_LT(waited, 2200u);
    EXPECT_EQ(soundEffectCount(), 0);
    ASSERT_NE(backgroundMusic(), nullptr);
    EXPECT_TRUE(backgroundMusic()->isStarted());
}

} // namespace
