// RAnimation on the headless stage: the frame report and its guard, the
// frame callback, its script properties and methods, and the class as
// scripts create it.
#include "Assessment/ranimation.h"

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "omistreammem.h"
#include "omwave.h"
#include "tests/assessment/trinketfixture.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::picture;
using assessmenttest::soundStep;
using Lines = std::vector<std::string>;

std::vector<uint8_t> gWave;
OMIStream* serveWave(int16_t)
{
    return new OMIStreamMem(int32_t(gWave.size()), gWave.data());
}

class RAnimationTest : public assessmenttest::TrinketTest {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        // Picture, sound, picture, over and over; four pictures, 10 a second.
        blocks.add(700, assessmenttest::block({{picture(0), soundStep(5), picture(1), kLoopStep, kEndStep}}, 2, 20, 20, 50, 60));
        blocks.add(701, assessmenttest::block({{picture(0), picture(1), picture(2), picture(3), kLoopStep, kEndStep}}, 4, 20, 20));
    }
    RAnimation* animation(const char* id)
    {
        auto* a = make<RAnimation>("RAnimation", id);
        if (a)
            events.watch(a, {"frameNotify"});
        return a;
    }
    static int count(const Lines& lines, const std::string& line)
    {
        return int(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(RAnimationTest, PicturesAreReportedAndCommandsAreNot)
{
    RAnimation* a = animation("700");
    ASSERT_TRUE(a);
    // One argument: the stored place.
    EXPECT_EQ(a->getBounds().left(), 50);
    EXPECT_EQ(a->getProperty("frameCount"), std::string("2"));
    a->setProperty("frameNotification", "1");
    take();
    // Three passes of picture, sound, picture, then it stops.
    a->setRepeatCount(3);
    runFor(2000);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_EQ(count(take(), "frameNotify"), 6);
    a->setRepeatCount(-1);
    a->continuePlay();

    // Mode 2 reads back but reports nothing.
    a->setProperty("frameNotification", "2");
    EXPECT_EQ(a->getProperty("frameNotification"), std::string("2"));
    runFor(600);
    EXPECT_EQ(count(take(), "frameNotify"), 0);
    delete a;
}

struct Seen {
    std::vector<OMLinkArgument> animations;
    void fire(OMLinkArgument a) { animations.push_back(a); }
};

TEST_F(RAnimationTest, TheCallbackFollowsEachReportWithTheAnimation)
{
    RAnimation* a = animation("701");
    ASSERT_TRUE(a);
    a->setRepeatCount(-1);
    Seen seen;
    const OMMethodLink<Seen> callback(&seen, &Seen::fire, 0);
    a->setFrameNotification(1, &callback);
    EXPECT_EQ(a->frameNotification(), 1);
    runFor(1000);
    const Lines log = take();
    EXPECT_EQ(int(seen.animations.size()), count(log, "frameNotify"));
    ASSERT_FALSE(seen.animations.empty());
    EXPECT_EQ(seen.animations.front(), reinterpret_cast<OMLinkArgument>(a));

    // Mode 0 removes the reporter and the callback.
    a->setFrameNotification(0, &callback);
    seen.animations.clear();
    runFor(500);
    EXPECT_TRUE(seen.animations.empty());
    delete a;
}

struct Killer {
    RAnimation** animation;
    void fire()
    {
        delete *animation;
        *animation = nullptr;
    }
};

TEST_F(RAnimationTest, AHandlerThatDeletesTheAnimationEndsTheReport)
{
    RAnimation* a = animation("701");
    ASSERT_TRUE(a);
    Killer killer{&a};
    const OMMethodLink<Killer> handler(&killer, &Killer::fire);
    a->setEventHandler("frameNotify", &handler, nullptr);
    Seen seen;
    const OMMethodLink<Seen> callback(&seen, &Seen::fire, 0);
    a->setFrameNotification(1, &callback);
    runFor(500);
    EXPECT_EQ(a, nullptr);
    EXPECT_TRUE(seen.animations.empty());
}

TEST_F(RAnimationTest, PauseAndSuspendBothResume)
{
    gWave = tools::writeWave(std::vector<uint8_t>(11025, 150), 11025);
    auto previous = host::useWaveOutDevice(std::make_unique<host::TestWaveOutDevice>());
    OMAnimation::setSoundHook(&serveWave);
    // pause stops where it stands; resume goes on from there.
    RAnimation* b = animation("701");
    ASSERT_TRUE(b);
    b->setRepeatCount(-1);
    runFor(150);
    OMScriptArgs::clear();
    b->invokeMethod("pause", OMScriptArgsEnd);
    const int32_t stopped = b->getFrame();
    runFor(500);
    EXPECT_EQ(b->getFrame(), stopped);
    OMScriptArgs::clear();
    b->invokeMethod("resume", OMScriptArgsEnd);
    runFor(100);
    EXPECT_NE(b->getFrame(), stopped);
    delete b;

    // suspend pauses the sound too; resume lets it go on.
    RAnimation* a = animation("700");
    ASSERT_TRUE(a);
    a->setRepeatCount(-1);
    a->setSoundSync(0);
    runFor(150);
    OMWaveSound* sound = a->getSound(5);
    ASSERT_TRUE(sound);
    OMScriptArgs::clear();
    a->invokeMethod("suspend", OMScriptArgsEnd);
    EXPECT_TRUE(sound->isPaused());
    OMScriptArgs::clear();
    a->invokeMethod("resume", OMScriptArgsEnd);
    EXPECT_FALSE(sound->isPaused());
    delete a;
    OMAnimation::setSoundHook(nullptr);
    OMSound::closeDevice();
    host::useWaveOutDevice(std::move(previous));
}

TEST_F(RAnimationTest, PropertiesAndPaint)
{
    // Three arguments: the place given.
    RAnimation* a = make<RAnimation>("RAnimation", "10", "20", "701");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getBounds(), OMRect(10, 20, 30, 40));
    EXPECT_EQ(a->getProperty("width"), std::string("20"));
    a->setProperty("framerate", "25");
    EXPECT_EQ(a->getProperty("framerate"), std::string("25"));
    EXPECT_EQ(a->getFrameDuration(), 40);
    a->setProperty("repeatCount", "3");
    EXPECT_EQ(a->getProperty("repeatCount"), std::string("3"));
    EXPECT_EQ(a->getProperty("userData"), std::string(""));
    a->setProperty("userData", "piece one");
    EXPECT_EQ(a->getProperty("userData"), std::string("piece one"));
    OMScriptArgs::clear();
    a->invokeMethod("hide", OMScriptArgsEnd);
    EXPECT_FALSE(a->isVisible());
    OMScriptArgs::clear();
    a->invokeMethod("show", OMScriptArgsEnd);
    EXPECT_TRUE(a->isVisible());
    // Never corralled; never cloned.
    EXPECT_EQ(a->isCorralled(), 0);
    EXPECT_EQ(a->clone(), nullptr);

    // Without a backdrop, paint does nothing.
    stage.world().setBackdrop(nullptr);
    OMScriptArgs::clear();
    a->invokeMethod("paint", OMScriptArgsEnd);
    a->invokeMethod("paint", "5", "5", OMScriptArgsEnd);
    delete a;

    // An id without a block makes nothing.
    EXPECT_EQ(make<RAnimation>("RAnimation", "999"), nullptr);
}

} // namespace
