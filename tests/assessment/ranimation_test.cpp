// RAnimation on the headless stage: the frame report and its guard, the
// frame callback, its script properties and methods, and the class as
// scripts create it.
#include "Assessment/ranimation.h"

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "host/drawing/surface.h"
#include "omistreammem.h"
#include "omwave.h"
#include "tests/assessment/trinketfixture.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::picture;
using assessmenttest::soundStep;
using Lines = std::vector<std::string>;

// The hook is a plain function with nowhere to carry data, so the bytes it serves sit here.
// PauseAndSuspendBothResume fills them before it installs the hook.
std::vector<uint8_t> gWave;
// The id is ignored: whatever sound a block asks for, it gets a new stream over the same wave.
OMIStream* serveWave(int16_t)
{
    return new OMIStreamMem(int32_t(gWave.size()), gWave.data());
}

class RAnimationTest : public assessmenttest::TrinketTest {
protected:
    // Block 700 has two pictures with sound 5 between them and a stored place of 50, 60. Block 701
    // has pictures alone before its loop, so tests that watch the frame number use it.
    void SetUp() override
    {
        TrinketTest::SetUp();
        // Picture, sound, picture, over and over; four pictures, 10 a second.
        blocks.add(700, assessmenttest::block({{picture(0), soundStep(5), picture(1), kLoopStep, kEndStep}}, 2, 20, 20, 50, 60));
        blocks.add(701, assessmenttest::block({{picture(0), picture(1), picture(2), picture(3), kLoopStep, kEndStep}}, 4, 20, 20));
    }
    // With an id as the one argument the animation stands at its block's place. Its frameNotify
    // events go to the log that take() empties. Null comes back when the animation was not made,
    // so callers assert before using it.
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

// Three passes of block 700 hold 3 x 2 = 6 pictures, so six reports are due; a seventh would mean
// that a sound or loop step was reported too.
TEST_F(RAnimationTest, PicturesAreReportedAndCommandsAreNot)
{
    RAnimation* a = animation("700");
    ASSERT_TRUE(a);
    // One argument: the stored place.
    EXPECT_EQ(a->getBounds().left(), 50);
    EXPECT_EQ(a->getProperty("frameCount"), std::string("2"));
    a->setProperty("frameNotification", "1");
    // Empties the log, so that the count below starts here.
    take();
    // Three passes of picture, sound, picture, then it stops.
    a->setRepeatCount(3);
    runFor(2000);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_EQ(count(take(), "frameNotify"), 6);
    // The animation has stopped by now. It must play again without end, or the silence in mode 2
    // would prove nothing.
    a->setRepeatCount(-1);
    a->continuePlay();

    // Mode 2 reads back but reports nothing.
    a->setProperty("frameNotification", "2");
    EXPECT_EQ(a->getProperty("frameNotification"), std::string("2"));
    // At 10 pictures a second, mode 1 would report about six times in this span.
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
    // The 0 bound here is not what arrives: the checks below expect the animation's own address as
    // the argument.
    const OMMethodLink<Seen> callback(&seen, &Seen::fire, 0);
    a->setFrameNotification(1, &callback);
    EXPECT_EQ(a->frameNotification(), 1);
    runFor(1000);
    const Lines log = take();
    EXPECT_EQ(int(seen.animations.size()), count(log, "frameNotify"));
    // Guards front() below, and keeps the equality above from passing on zero calls and zero
    // events.
    ASSERT_FALSE(seen.animations.empty());
    EXPECT_EQ(seen.animations.front(), reinterpret_cast<OMLinkArgument>(a));

    // Mode 0 removes the reporter and the callback.
    a->setFrameNotification(0, &callback);
    seen.animations.clear();
    runFor(500);
    EXPECT_TRUE(seen.animations.empty());
    delete a;
}

// Holds the address of the test's own pointer, so that deleting the animation also sets that
// pointer to null and the test can see that it happened.
struct Killer {
    RAnimation** animation;
    void fire()
    {
        delete *animation;
        *animation = nullptr;
    }
};

// The event comes before the callback within one report. Here the event's handler deletes the
// animation, so the callback of that same report must not follow, nor may the report touch the
// animation again.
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
    // Shows that the handler did run; otherwise the empty list below could simply mean that
    // nothing was ever reported.
    EXPECT_EQ(a, nullptr);
    EXPECT_TRUE(seen.animations.empty());
}

TEST_F(RAnimationTest, PauseAndSuspendBothResume)
{
    // 11025 samples at 11025 Hz last one second, so the sound is still going when the second half
    // of the test suspends it after 150 ms.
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
    // About five pictures would pass in this time, and five steps round a loop of four end on
    // another picture, so a failed pause shows.
    runFor(500);
    EXPECT_EQ(b->getFrame(), stopped);
    OMScriptArgs::clear();
    b->invokeMethod("resume", OMScriptArgsEnd);
    // One picture's time, well short of the 400 ms loop, so the frame cannot have come round to
    // the old one again.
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
    // The order matters: the last call hands back the test device, which is destroyed at once, so
    // OMSound has to close it first.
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
    // 1000 ms / 25 pictures = 40 ms each.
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

namespace {

// The stage's picture through an animation that plays, moves, pauses and
// plays again, shown after every pass; with or without leaving out the
// renewals that change nothing.
class WholeUpdateRun : public assessmenttest::TrinketTest {
public:
    // Needed because the test base class is abstract. This class is not run by the framework but
    // created by hand in the test below, so run() calls SetUp and TearDown itself.
    void TestBody() override {}
    // Returns one picture per pass, 147 in all: 0 to 59 at the first place, 60 to 79 after the
    // move, 80 to 111 paused, 112 to 141 playing again and 142 to 146 with the animation gone. The
    // test below picks its passes by these numbers, so a changed count here changes them there.
    std::vector<std::string> run(bool skipUnchanged)
    {
        SetUp();
        stage.world().setSkipUnchanged(skipUnchanged);
        EXPECT_EQ(stage.world().getWholeUpdate(), 1);
        blocks.add(701, assessmenttest::block({{picture(0), picture(1), picture(2), picture(3), kLoopStep, kEndStep}}, 4, 20, 20));
        auto* a = make<RAnimation>("RAnimation", "40", "40", "701");
        EXPECT_TRUE(a);
        std::vector<std::string> shown;
        a->setRepeatCount(-1);
        passes(60, shown);
        a->setPosition(200, 120);
        passes(20, shown);
        OMScriptArgs::clear();
        a->invokeMethod("pause", OMScriptArgsEnd);
        // Two passes go by before counting, so that drawing caused by the pause itself is not
        // taken for drawing at rest.
        passes(2, shown);
        const uint64_t drawings = OMCanvas::getDrawingCount();
        passes(30, shown);
        // The counter belongs to the class and keeps running across stages, hence the difference.
        restDrawings = OMCanvas::getDrawingCount() - drawings;
        OMScriptArgs::clear();
        a->invokeMethod("resume", OMScriptArgsEnd);
        passes(30, shown);
        delete a;
        passes(5, shown);
        TearDown();
        return shown;
    }
    uint64_t restDrawings = 0;

private:
    // Each pass moves the clock on by 10 ms, so a picture of 100 ms stays for about ten passes.
    // The cast is unchecked and relies on the fixture's virtual clock being in place.
    void passes(int n, std::vector<std::string>& shown)
    {
        auto& clock = static_cast<host::VirtualClock&>(host::clock());
        for (int i = 0; i < n; ++i) {
            clock.set(clock.milliseconds() + 10);
            stage.app().runIdleHooks();
            const host::Surface* surface = host::windowSurface(stage.world().getHandle());
            const host::PixelBuffer& p = surface->pixels();
            // The length is given, so zero bytes in the picture do not cut the copy short.
            shown.emplace_back(reinterpret_cast<const char*>(p.bits()), p.byteSize());
        }
    }
};

TEST(RAnimationRestTest, TheStageShowsTheSamePicturesWithoutRenewingAtRest)
{
    // One stage at a time: each brings its own application.
    uint64_t everyRest = 0, savingRest = 0;
    // The stage is local to the lambda and gone when it returns, so the second run starts after
    // the first one's stage has been destroyed.
    const auto run = [](bool skip, uint64_t& rest) {
        WholeUpdateRun stage;
        std::vector<std::string> shown = stage.run(skip);
        rest = stage.restDrawings;
        return shown;
    };
    const std::vector<std::string> renewed = run(false, everyRest), kept = run(true, savingRest);
    ASSERT_EQ(kept.size(), renewed.size());
    // Compared inside EXPECT_TRUE so that a difference prints the pass number and not two whole
    // pictures.
    for (size_t i = 0; i < renewed.size(); ++i)
        EXPECT_TRUE(kept[i] == renewed[i]) << "pass " << i;
    // The animation shows its pictures, moves and goes.
    EXPECT_GT(std::set<std::string>(renewed.begin(), renewed.end()).size(), 4u);
    // The last pass before the move against the last one before the pause.
    EXPECT_TRUE(renewed[59] != renewed[79]);
    // Pass 140 still has the animation; 146 is the last after its deletion.
    EXPECT_TRUE(renewed[140] != renewed[146]);
    // Without this, the zero below could come from a counter that never moves.
    EXPECT_GT(everyRest, 0u);
    EXPECT_EQ(savingRest, 0u) << "a paused stage draws nothing";
}

} // namespace
