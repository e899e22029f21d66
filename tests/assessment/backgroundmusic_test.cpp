// The background music's start, stop, pause and resume and its fades, as
// volume traces at clock ticks, over the test wave device.
#include "Assessment/backgroundmusic.h"

#include "omscriptargs.h"
#include "omwave.h"
#include "tests/assessment/soundfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BackgroundMusicTest : public assessmenttest::SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        wave(7, 8);
        wave(8, 8);
    }
    void TearDown() override
    {
        freeBackgroundMusic();
        SoundFixture::TearDown();
    }

    // A built-in function called with the script's arguments.
    static void call(void (*function)(OMLinkArgument), const std::vector<std::string>& args)
    {
        OMScriptArgs::clear();
        for (const std::string& a : args)
            OMScriptArgs::add(a.c_str());
        OMScriptArgs::rewind();
        function(0);
    }
    int32_t volume() const { return backgroundMusic() ? backgroundMusic()->getVolume() : -1; }
    // The music's volume at each of the ticks from the start tick on.
    std::vector<int32_t> trace(uint32_t start, uint32_t from, uint32_t to)
    {
        std::vector<int32_t> volumes;
        for (uint32_t t = from; t <= to; ++t) {
            passAt(start, t);
            volumes.push_back(volume());
        }
        return volumes;
    }
    static std::vector<int32_t> expected(uint32_t from, uint32_t to, int32_t startVolume, int32_t endVolume,
                                         int32_t length)
    {
        std::vector<int32_t> volumes;
        for (uint32_t t = from; t <= to; ++t)
            volumes.push_back(int32_t(t) >= length ? endVolume
                                                   : int32_t(t) * (endVolume - startVolume) / length + startVolume);
        return volumes;
    }
};

TEST_F(BackgroundMusicTest, StartsAtItsVolumeOrTheDefaultAndLoops)
{
    call(builtin::startBackgroundMusic, {"7", "0", "0"});
    ASSERT_NE(backgroundMusic(), nullptr);
    EXPECT_EQ(volume(), 50);
    EXPECT_EQ(backgroundMusic()->getRepeat(), -1);
    EXPECT_FALSE(musicFadeRunning());

    call(builtin::defaultVolume, {"30"});
    call(builtin::startBackgroundMusic, {"8", "-5", "", "1"});
    EXPECT_EQ(volume(), 30);
    // The music it replaced is freed.
    EXPECT_EQ(freed(), std::vector<int>{7});
    call(builtin::startBackgroundMusic, {"8", "90"});
    EXPECT_EQ(volume(), 90);

    // A resource the finder does not give: no music.
    call(builtin::startBackgroundMusic, {"99", "40", "2"});
    EXPECT_EQ(backgroundMusic(), nullptr);
    EXPECT_FALSE(musicFadeRunning());
}

TEST_F(BackgroundMusicTest, FadesInOverItsSecondsInTicks)
{
    const uint32_t start = getTicks();
    call(builtin::startBackgroundMusic, {"7", "80", "2"});
    EXPECT_EQ(volume(), 0);
    EXPECT_TRUE(musicFadeRunning());
    EXPECT_EQ(trace(start, 1, 125), expected(1, 125, 0, 80, 120));
    EXPECT_FALSE(musicFadeRunning());
}

TEST_F(BackgroundMusicTest, StopFadesOutFromTheVolumeNow)
{
    call(builtin::startBackgroundMusic, {"7", "60"});
    const uint32_t start = getTicks();
    call(builtin::stopBackgroundMusic, {"3"});
    EXPECT_EQ(trace(start, 1, 185), expected(1, 185, 60, 0, 180));
    EXPECT_FALSE(musicFadeRunning());
    // The music goes on at 0 until the next start.
    ASSERT_NE(backgroundMusic(), nullptr);
    EXPECT_TRUE(freed().empty());
    call(builtin::startBackgroundMusic, {"8"});
    EXPECT_EQ(freed(), std::vector<int>{7});
}

TEST_F(BackgroundMusicTest, StopDuringAFadeInFadesOutFromItsEndVolume)
{
    const uint32_t fadeIn = getTicks();
    call(builtin::startBackgroundMusic, {"7", "80", "2"});
    passAt(fadeIn, 30);
    EXPECT_EQ(volume(), 20);
    const uint32_t start = getTicks();
    call(builtin::stopBackgroundMusic, {"1"});
    EXPECT_EQ(trace(start, 0, 62), expected(0, 62, 80, 0, 60));
    EXPECT_FALSE(musicFadeRunning());
}

TEST_F(BackgroundMusicTest, PauseAndResumeAfterAFadingStopStayAt0)
{
    call(builtin::startBackgroundMusic, {"7", "70"});
    call(builtin::pauseBackgroundMusic, {});
    EXPECT_EQ(volume(), 0);
    call(builtin::resumeBackgroundMusic, {});
    EXPECT_EQ(volume(), 70);

    const uint32_t start = getTicks();
    call(builtin::stopBackgroundMusic, {"1"});
    passAt(start, 61);
    EXPECT_EQ(volume(), 0);
    call(builtin::pauseBackgroundMusic, {});
    call(builtin::resumeBackgroundMusic, {});
    EXPECT_EQ(volume(), 0);
}

// A fade from 0 to 0 (a stop while the music is at 0) ends with its length
// instead of running on until the next start.
TEST_F(BackgroundMusicTest, AFadeThatGoesNowhereEndsWithItsLength)
{
    call(builtin::startBackgroundMusic, {"7", "70"});
    call(builtin::pauseBackgroundMusic, {});
    const uint32_t start = getTicks();
    call(builtin::stopBackgroundMusic, {"1"});
    EXPECT_TRUE(musicFadeRunning());
    passAt(start, 61);
    EXPECT_FALSE(musicFadeRunning());
    EXPECT_EQ(volume(), 0);
}

TEST_F(BackgroundMusicTest, StopWithoutALengthEndsAtOnce)
{
    for (const char* seconds : {"", "0", "05", "-0", "-3", "x"}) {
        call(builtin::startBackgroundMusic, {"7", "80", "2"});
        call(builtin::stopBackgroundMusic, {seconds});
        EXPECT_EQ(backgroundMusic(), nullptr) << seconds;
        EXPECT_FALSE(musicFadeRunning()) << seconds;
        // The fade task has gone: idle passes after it change nothing.
        pump();
    }
}

TEST_F(BackgroundMusicTest, StartingDuringAFadeEndsThatFade)
{
    const uint32_t first = getTicks();
    call(builtin::startBackgroundMusic, {"7", "80", "2"});
    passAt(first, 60);
    call(builtin::startBackgroundMusic, {"8", "40"});
    EXPECT_FALSE(musicFadeRunning());
    passAt(first, 90);
    EXPECT_EQ(volume(), 40);

    // A new fade-in starts its own count.
    const uint32_t second = getTicks();
    call(builtin::startBackgroundMusic, {"7", "60", "1"});
    EXPECT_EQ(trace(second, 1, 61), expected(1, 61, 0, 60, 60));
}

TEST_F(BackgroundMusicTest, AStartWithANegativeFadeIsItsVolumeAtOnce)
{
    call(builtin::startBackgroundMusic, {"7", "80", "-2"});
    EXPECT_EQ(volume(), 80);
    EXPECT_FALSE(musicFadeRunning());
}

} // namespace
