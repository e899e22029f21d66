// RCharacter on the virtual clock: fidget groups and their intervals,
// played animations and speeches, the event "finished" and the completion
// callback, stop, pause, visibility, and characters deleted by their own
// handlers.
#include "Assessment/rcharacter.h"

#include "host/audio/null/nullwavedevice.h"
#include "host/audio/wavedevice.h"
#include "omanimation.h"
#include "omistreammem.h"
#include "omwave.h"
#include "tools/lib/sound_writer.h"
#include "omutil.h"
#include "tests/assessment/trinketfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::kPauseStep;
using assessmenttest::picture;
using assessmenttest::soundStep;
using Lines = std::vector<std::string>;

// Gives every test one character over small test animations, with its "finished" event written to
// the shared log. The fixture owns the character, yet a test may delete it early as long as the
// pointer is then set to null.
class RCharacterTest : public assessmenttest::TrinketTest {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        // A fixed seed makes whatever is drawn from std::rand repeat from run to run.
        std::srand(7);
        using assessmenttest::block;
        // The pose loops; fidgets end at a pause point; the played
        // animation ends with its last repetition; speeches pause.
        blocks.add(500, block({{picture(0), picture(1), kLoopStep, kEndStep}}, 2, 40, 40, 100, 100));
        // Three ids with the same content, so a test can tell the fidgets apart only by their
        // child ids.
        for (int16_t id : {501, 502, 503})
            blocks.add(id, block({{picture(0), picture(1), kPauseStep, kEndStep}}, 2, 40, 40, 100, 100));
        blocks.add(510, block({{picture(0), picture(1), picture(2), kEndStep}}, 3, 40, 40, 100, 100));
        // Two sequences, each with its own sound. Speeches are asked for by sound number, so 60
        // and 61 both lead to animation 520, but to different sequences.
        blocks.add(520, block({{picture(0), soundStep(60), picture(1), kPauseStep, kEndStep},
                               {picture(1), soundStep(61), picture(0), kPauseStep, kEndStep}},
                              2, 40, 40, 100, 100));
        blocks.add(521, block({{picture(0), soundStep(62), picture(1), kPauseStep, kEndStep}}, 2, 40, 40, 100, 100));
        character = make<RCharacter>("RCharacter", "500", "5");
        // A fatal failure here ends SetUp before the watch is placed on a null pointer; TearDown
        // still runs, and deleting null does nothing.
        ASSERT_TRUE(character);
        events.watch(character, {"finished"});
    }
    void TearDown() override
    {
        // Deleted before the base fixture is torn down. After a test whose handler destroyed the
        // character this is a delete of null.
        delete character;
        TrinketTest::TearDown();
    }
    // Null when the id has no child animation, which the tests use to check that a child is gone.
    // The character itself must still exist.
    OMAnimation* child(int32_t id) { return dynamic_cast<OMAnimation*>(character->findChild(id)); }
    // The fidget child id at each start, with the time it started and the
    // time the one before it ended, over `ms` of idle passes.
    struct Start {
        int32_t fidget;
        // Read after the pass in which the change was seen, so it can lag the real start by up to
        // one 50 ms pass.
        uint32_t at;
        // For the first start this is the time of the call to fidgetStarts, unless a fidget was
        // seen to end since.
        uint32_t previousEnd;
    };
    // Samples the current fidget after each pass and records changes only. A fidget already
    // playing at the call is not counted as a start, and one that ends and starts again between
    // two samples goes unseen.
    std::vector<Start> fidgetStarts(uint32_t ms)
    {
        std::vector<Start> starts;
        int32_t current = character->getCurrentFidget();
        uint32_t lastEnd = getTicks();
        for (uint32_t t = 0; t < ms; t += 50) {
            runFor(50, 50);
            const int32_t now = character->getCurrentFidget();
            if (now != current) {
                // -1 means that no fidget plays, so this change is an end and the next change to
                // an id is a start.
                if (now == -1)
                    lastEnd = getTicks();
                else
                    starts.push_back({now, getTicks(), lastEnd});
                current = now;
            }
        }
        return starts;
    }

    // Handlers that delete the character reach it through the address of this pointer and must
    // null it, or TearDown would delete it a second time.
    RCharacter* character = nullptr;
};

TEST_F(RCharacterTest, TheSettlePoseRepeatsFromCreation)
{
    OMAnimation* pose = child(RCharacter::kSettlePose);
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->getZ(), 5);
    // The block is placed at 100,100 and measures 40 by 40, hence the far corner at 140,140.
    EXPECT_EQ(pose->getBounds(), OMRect(100, 100, 140, 140));
    EXPECT_EQ(character->getProperty("animateSettled"), std::string("0"));
    runFor(1000);
    EXPECT_TRUE(pose->isVisible());
    EXPECT_EQ(pose->getState(), OMAnimation::kPlaying);
    // Stopped on its first picture, then started again.
    character->setProperty("animateSettled", "0");
    EXPECT_EQ(pose->getState(), OMAnimation::kStopped);
    character->setProperty("animateSettled", "1");
    EXPECT_EQ(pose->getState(), OMAnimation::kPlaying);
    character->setProperty("settlePoseID", "510");
    EXPECT_EQ(character->getProperty("settlePoseID"), std::string("510"));
    // A new pose id puts another object under the same child id, so a pointer taken earlier does
    // not lead to the new pose.
    EXPECT_NE(child(RCharacter::kSettlePose), pose);
}

TEST_F(RCharacterTest, AGroupOfThreeToFiveSecondsWaitsThreeOrFour)
{
    character->invokeMethod("addFidgetGroup", "1", "3", "5", "0", OMScriptArgsEnd);
    character->invokeMethod("addFidget", "1", "501", OMScriptArgsEnd);
    const std::vector<Start> starts = fidgetStarts(30000);
    ASSERT_GE(starts.size(), 5u);
    std::set<uint32_t> waits;
    // Begins at 1 because the first start has no earlier fidget to measure from. Dividing by 60
    // ticks cuts to whole seconds: 200 ticks count as 3 and 299 as 4.
    for (size_t i = 1; i < starts.size(); ++i)
        waits.insert((starts[i].at - starts[i].previousEnd) / 60);
    // Equal sets demand that both waits occur and that no wait reaches 5: the upper limit of the
    // group is exclusive.
    EXPECT_EQ(waits, (std::set<uint32_t>{3, 4}));
    // A fidget that replaces the pose hides it while it plays.
    EXPECT_EQ(starts.front().fidget, RCharacter::kFirstFidget);
}

TEST_F(RCharacterTest, ANoRepeatGroupPlaysEachOnceBeforeAnyTwice)
{
    character->invokeMethod("addFidgetGroup", "4", "1", "2", OMScriptArgsEnd);
    // The last argument "0" makes the fidget play over the pose, which the end of the test checks.
    for (const char* id : {"501", "502", "503"})
        character->invokeMethod("addFidget", "4", id, "0", OMScriptArgsEnd);
    const std::vector<Start> starts = fidgetStarts(10000);
    ASSERT_GE(starts.size(), 6u);
    // Takes the starts in threes and leaves out an incomplete last round: of seven starts, those
    // from 0 and 3 are checked and the seventh is not.
    for (size_t round = 0; round + 3 <= starts.size(); round += 3) {
        std::set<int32_t> ids{starts[round].fidget, starts[round + 1].fidget, starts[round + 2].fidget};
        // These are child ids, not animation ids. A fidget played twice in a round would shrink
        // the set and fail the comparison.
        EXPECT_EQ(ids, (std::set<int32_t>{3, 4, 5})) << round;
    }
    // Played over the pose, which stays.
    EXPECT_TRUE(child(RCharacter::kSettlePose)->isVisible());
}

TEST_F(RCharacterTest, HiddenOrPausedPushesDueGroupsBack)
{
    character->addFidgetGroup(1, 1, 2, 1);
    character->addFidget(1, 501, 1);
    character->setProperty("visible", "0");
    EXPECT_FALSE(child(RCharacter::kSettlePose)->isVisible());
    // Three seconds would be enough for a group with an interval of one to two seconds to come
    // due, so an empty list shows that hiding holds it back.
    EXPECT_TRUE(fidgetStarts(3000).empty());
    character->setProperty("visible", "1");
    EXPECT_TRUE(child(RCharacter::kSettlePose)->isVisible());
    EXPECT_FALSE(fidgetStarts(2000).empty());

    OMScriptArgs::clear();

    character->invokeMethod("pause", OMScriptArgsEnd);
    runFor(500);
    EXPECT_TRUE(fidgetStarts(3000).empty());
    OMScriptArgs::clear();
    character->invokeMethod("resume", OMScriptArgsEnd);
    EXPECT_FALSE(fidgetStarts(2000).empty());

    // A fidget ended by showing the character puts the pose back.
    while (character->getCurrentFidget() == -1)
        runFor(10);
    EXPECT_FALSE(child(RCharacter::kSettlePose)->isVisible());
    // The qualified name calls OMTrinket's own version even if RCharacter overrides it, so that
    // ending the fidget is left to setVisible below.
    character->OMTrinket::setAttribute(4, 0);
    character->setVisible(1);
    EXPECT_EQ(character->getCurrentFidget(), -1);
    EXPECT_TRUE(child(RCharacter::kSettlePose)->isVisible());
}

struct Callback {
    trinkettest::Log* log;
    // Needed by destroy only, which has to null the owner's pointer as well as delete the
    // character.
    RCharacter** character = nullptr;
    void fire() { log->add("callback"); }
    void destroy()
    {
        log->add("callback");
        delete *character;
        *character = nullptr;
    }
};

TEST_F(RCharacterTest, TheNaturalEndRaisesFinishedThenCallsBackAndStopDoesNeither)
{
    Callback cb{&stage.log};
    // Passed by address, so the link and its target must outlive the playing they are given to.
    const OMMethodLink<Callback> link(&cb, &Callback::fire);
    character->playAnimation(510, &link, 1, 1);
    ASSERT_TRUE(child(RCharacter::kPlayedAnimation));
    EXPECT_FALSE(child(RCharacter::kSettlePose)->isVisible());
    runFor(1000);
    // The event watch and the callback write to the same log, which is what makes their order
    // testable. Taking the lines also empties the log for the next check.
    EXPECT_EQ(take(), (Lines{"finished", "callback"}));
    EXPECT_EQ(child(RCharacter::kPlayedAnimation), nullptr);
    EXPECT_TRUE(child(RCharacter::kSettlePose)->isVisible());

    character->playAnimation(510, &link, 1, 1);
    character->stop();
    runFor(1000);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(child(RCharacter::kPlayedAnimation), nullptr);
    EXPECT_FALSE(character->isBusy());

    // Refused requests call back at once: an unknown animation or speech.
    character->playAnimation(999, &link, 1, 1);
    // No speech animation has been added, so no sound number can be found. Neither refusal raises
    // "finished".
    character->playSpeech(77, &link, 1, 1);
    EXPECT_EQ(take(), (Lines{"callback", "callback"}));

    // Stay visible 0: the character hides at the end.
    character->invokeMethod("playAnim", "510", "1", "0", OMScriptArgsEnd);
    runFor(1000);
    EXPECT_EQ(take(), Lines{"finished"});
    EXPECT_FALSE(character->isVisible());
    EXPECT_FALSE(child(RCharacter::kSettlePose)->isVisible());
}

TEST_F(RCharacterTest, SpeechesReuseTheirChildAndRefuseAnimationsMeanwhile)
{
    character->invokeMethod("addSpeechAnim", "520", OMScriptArgsEnd);
    character->addSpeechAnim(521);
    character->invokeMethod("playSpeech", "60", OMScriptArgsEnd);
    EXPECT_EQ(character->getSpeechChild(), RCharacter::kFirstSpeech);
    OMAnimation* speech = child(RCharacter::kFirstSpeech);
    ASSERT_TRUE(speech);

    // Busy: the animation is refused, its callback called at once.
    Callback cb{&stage.log};
    const OMMethodLink<Callback> link(&cb, &Callback::fire);
    character->playAnimation(510, &link, 1, 1);
    // This second refusal has no link to call, so the two requests leave a single "callback" line.
    character->invokeMethod("playAnim", "510", OMScriptArgsEnd);
    EXPECT_EQ(child(RCharacter::kPlayedAnimation), nullptr);
    EXPECT_EQ(take(), Lines{"callback"});

    runFor(1000);
    EXPECT_EQ(take(), Lines{"finished"});
    EXPECT_FALSE(speech->isVisible());
    // The other sequence of the same animation: the same child again.
    character->invokeMethod("playSpeech", "61", OMScriptArgsEnd);
    EXPECT_EQ(child(RCharacter::kFirstSpeech), speech);
    // Sequences count from 0, and sound 61 is in the second one of block 520.
    EXPECT_EQ(speech->getSequence(), 1);
    EXPECT_TRUE(speech->isVisible());
    runFor(1000);
    // Another animation's speech: the next id.
    character->invokeMethod("playSpeech", "62", OMScriptArgsEnd);
    EXPECT_EQ(character->getSpeechChild(), RCharacter::kFirstSpeech + 1);
    // The child's tag holds the id of the animation it was made from.
    EXPECT_EQ(child(RCharacter::kFirstSpeech + 1)->getTag(), 521);
    runFor(1000);
    EXPECT_EQ(take(), (Lines{"finished", "finished"}));
}

struct Destroyer {
    RCharacter** character;
    void fire()
    {
        delete *character;
        *character = nullptr;
    }
};

TEST_F(RCharacterTest, ACharacterDeletedByItsOwnHandlersDoesNothingMore)
{
    // From "finished": the callback is never called.
    Destroyer destroyer{&character};
    const OMMethodLink<Destroyer> handler(&destroyer, &Destroyer::fire);
    // Takes the place of the logging handler from SetUp, so "finished" leaves no line of its own
    // and an empty log proves that the link was not called.
    character->setEventHandler("finished", &handler, nullptr);
    Callback cb{&stage.log};
    const OMMethodLink<Callback> link(&cb, &Callback::fire);
    character->playAnimation(510, &link, 1, 1);
    runFor(1000);
    EXPECT_EQ(character, nullptr);
    EXPECT_TRUE(take().empty());

    // From the completion callback of a speech.
    character = make<RCharacter>("RCharacter", "500", "100", "200", "5");
    ASSERT_TRUE(character);
    // With four arguments the position stands between the pose id and the z order, and it replaces
    // the block's own 100,100.
    EXPECT_EQ(child(RCharacter::kSettlePose)->getBounds(), OMRect(100, 200, 140, 240));
    character->addSpeechAnim(520);
    cb.character = &character;
    const OMMethodLink<Callback> last(&cb, &Callback::destroy);
    character->playSpeech(60, &last, 1, 1);
    runFor(1000);
    EXPECT_EQ(character, nullptr);
    // The new character's events are not watched, so only the callback's line is expected.
    EXPECT_EQ(take(), Lines{"callback"});
}

// Kept outside the test because the sound hook is a plain function that receives nothing but an
// id.
std::vector<uint8_t> gSpeech;
OMIStream* serveSpeech(int16_t)
{
    return new OMIStreamMem(int32_t(gSpeech.size()), gSpeech.data());
}

TEST_F(RCharacterTest, ASpeechEndsOnceItsSoundHas)
{
    // A second of sound, played at its rate on the clock.
    gSpeech = tools::writeWave(std::vector<uint8_t>(11025, 150), 11025);
    // The earlier device is held here and must be put back at the end, or later tests would play
    // on this one.
    auto previous = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    OMAnimation::setSoundHook(&serveSpeech);
    character->addSpeechAnim(520);
    const uint32_t start = host::clock().milliseconds();
    character->playSpeech(60, nullptr, 1, 1);
    uint32_t ended = 0;
    // Waits at most 300 steps of 10 ms. If the speech never ends, ended stays 0 and one of the two
    // range checks below fails, as the unsigned difference is either 0 or wraps to a huge value.
    for (int i = 0; i < 300 && !ended; ++i) {
        runFor(10);
        if (!take().empty())
            ended = host::clock().milliseconds();
    }
    // 11025 samples at 11025 per second last 1000 ms, far longer than the pictures need, so the
    // sound must be what holds the end back.
    EXPECT_GE(ended - start, 1000u);
    EXPECT_LT(ended - start, 1500u);
    // Its sounds are released for the next speech.
    EXPECT_EQ(child(RCharacter::kFirstSpeech)->getSounds().count(), 0);
    OMAnimation::setSoundHook(nullptr);
    // Closed while the null device is still installed, before the swap below discards it.
    OMSound::closeDevice();
    host::useWaveOutDevice(std::move(previous));
}

} // namespace
