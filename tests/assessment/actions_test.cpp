// The action types on the virtual clock: waits with pause, resume and halt;
// moves stepped by an animation's frames; verb, property, animation, sound
// and character actions; the factories' argument rules; objects the script
// deletes under a running action.
#include "Assessment/animactions.h"
#include "Assessment/moveactions.h"
#include "Assessment/ranimation.h"
#include "Assessment/rcharacter.h"
#include "Assessment/soundaction.h"
#include "Assessment/startupdefaults.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/audio/wavedevice.h"
#include "omistreammem.h"
#include "omsound.h"
#include "tests/assessment/actionfixture.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::kPauseStep;
using assessmenttest::picture;
using Lines = std::vector<std::string>;

std::vector<uint8_t> gTone;
OMIStream* serveTone(int16_t id, int32_t)
{
    if (id != 60)
        return nullptr;
    return new OMIStreamMem(int32_t(gTone.size()), gTone.data());
}

class ActionTypesTest : public assessmenttest::ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        using assessmenttest::block;
        // 10 frames a second: the plane loops, 300 plays three pictures
        // and ends, 500 is a character's pose, 510 an animation it plays.
        blocks.add(100, block({{picture(0), picture(1), kLoopStep, kEndStep}}, 2, 20, 10));
        blocks.add(300, block({{picture(0), picture(1), picture(0), kPauseStep, kEndStep}}, 2, 30, 30, 40, 50));
        blocks.add(500, block({{picture(0), picture(1), kLoopStep, kEndStep}}, 2, 40, 40, 100, 100));
        blocks.add(510, block({{picture(0), picture(1), picture(0), kEndStep}}, 2, 40, 40, 100, 100));
        saved = startupDefaults();
        startupDefaults().actionPictureLoader = OMAnimation::getSourceHook();
        startupDefaults().soundActionLoader = &serveTone;
        plane = make<RAnimation>("RAnimation", "100");
        hold("plane", plane);
        box = stage.box("box", OMRect(0, 0, 10, 10));
        hold("box", box);
        probe = new assessmenttest::Probe(&stage.log);
        hold("probe", probe);
    }
    void TearDown() override
    {
        startupDefaults() = saved;
        ActionTest::TearDown();
    }
    // The action, "finished" logged as "a finished".
    std::unique_ptr<Action> action(const char* type, std::initializer_list<const char*> texts)
    {
        std::unique_ptr<Action> a(make(type, texts));
        if (a)
            watchFinished(a.get(), "a");
        return a;
    }
    // The milliseconds from now until the action finishes (0: not within
    // the time).
    uint32_t finishesAfter(uint32_t within)
    {
        for (uint32_t t = 10; t <= within; t += 10) {
            runFor(10);
            if (logged("a finished"))
                return t;
        }
        return 0;
    }

    StartupDefaults saved;
    RAnimation* plane = nullptr;
    trinkettest::BoxTrinket* box = nullptr;
    assessmenttest::Probe* probe = nullptr;
};

TEST_F(ActionTypesTest, WaitsKeepTheTimeWaitedAcrossAPause)
{
    struct Case {
        const char* type;
        std::vector<const char*> texts;
        uint32_t pauseAt, resumeAt;  // 0: no pause
        uint32_t finishesAt;
    };
    const Case cases[] = {
        {"DelayAction", {"1000"}, 0, 0, 1000},
        {"DelayAction", {"1000"}, 400, 700, 1300},
        {"RandomDelayAction", {"500", "500"}, 0, 0, 500},
        // Maximum below minimum: the minimum, no division by 0.
        {"RandomDelayAction", {"500", "400"}, 0, 0, 500},
        {"DelayAction", {"0"}, 0, 0, 10},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> a(make(c.type, c.texts));
        ASSERT_TRUE(a) << c.type;
        watchFinished(a.get(), "a");
        a->start();
        uint32_t finished = 0;
        for (uint32_t t = 10; t <= 2000 && !finished; t += 10) {
            runFor(10);
            if (t == c.pauseAt)
                a->pause();
            if (t == c.resumeAt)
                a->resume();
            if (logged("a finished"))
                finished = t;
        }
        EXPECT_EQ(finished, c.finishesAt) << c.type << " " << c.texts[0];
    }
}

TEST_F(ActionTypesTest, RandomWaitsStayWithinTheirBounds)
{
    std::srand(3);
    std::set<uint32_t> lengths;
    for (int i = 0; i < 5; ++i) {
        auto a = action("RandomDelayAction", {"100", "400"});
        a->start();
        const uint32_t t = finishesAfter(600);
        EXPECT_GE(t, 100u);
        EXPECT_LT(t, 410u);
        lengths.insert(t);
    }
    EXPECT_GT(lengths.size(), 1u);
}

TEST_F(ActionTypesTest, AHaltedWaitNeverFinishes)
{
    auto a = action("DelayAction", {"300"});
    a->start();
    runFor(100);
    a->halt();
    EXPECT_EQ(finishesAfter(1000), 0u);
    EXPECT_FALSE(a->isRunning());
    // It runs again from the start.
    a->start();
    EXPECT_EQ(finishesAfter(1000), 300u);
}

TEST_F(ActionTypesTest, MovesStepOnePlacePerFrame)
{
    // Where the box stood, each place once, until "finished", and where it
    // ended; halted after 2 s when it has not finished by then.
    struct Case {
        const char* type;
        std::vector<const char*> texts;
        std::vector<int32_t> places;  // x (or y) in turn
        bool finishes;
        std::pair<int32_t, int32_t> end;
    };
    const Case cases[] = {
        {"MoveXAction", {"100", "50", "0", "300"}, {100, 150, 200, 250, 300}, true, {300, 0}},
        {"MoveXAction", {"300", "-50", "0", "100"}, {300, 250, 200, 150, 100}, true, {100, 0}},
        {"MoveYAction", {"10", "10", "10", "100"}, {10, 20, 40, 70}, true, {0, 100}},
        // Moving away from its end: on until halted, then put on the end.
        {"MoveXAction", {"300", "50", "0", "100"}, {}, false, {100, 0}},
        // Both axes must pass: x is past 100 long before y passes 200.
        {"MoveXYAction", {"0", "50", "0", "100", "0", "50", "0", "200"}, {}, true, {100, 200}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> texts{"plane", "box"};
        texts.insert(texts.end(), c.texts.begin(), c.texts.end());
        std::unique_ptr<Action> a(make(c.type, texts));
        ASSERT_TRUE(a) << c.type;
        watchFinished(a.get(), "a");
        box->setPosition(0, 0);
        a->start();
        const bool onY = std::string(c.type) == "MoveYAction";
        std::vector<int32_t> places;
        bool finished = false;
        for (int i = 0; i < 200 && !finished; ++i) {
            const int32_t at = onY ? box->getBounds().top() : box->getX();
            if (places.empty() || places.back() != at)
                places.push_back(at);
            runFor(10);
            finished = logged("a finished");
        }
        if (!finished)
            a->halt();
        if (!c.places.empty()) {
            EXPECT_EQ(places, c.places) << c.type << " " << c.texts[0];
        }
        EXPECT_EQ(finished, c.finishes) << c.type;
        EXPECT_EQ(std::make_pair(box->getX(), box->getBounds().top()), c.end) << c.type;
        EXPECT_FALSE(a->isRunning());
        EXPECT_EQ(plane->frameNotification(), 0);
    }
}

TEST_F(ActionTypesTest, AMoveKeepsTheSpeedItReached)
{
    auto a = action("MoveXAction", {"plane", "box", "0", "10", "10", "100"});
    auto* move = static_cast<MoveAction*>(a.get());
    a->start();
    EXPECT_GT(finishesAfter(2000), 0u);
    // 0, 10, 30, 60, 100, 150: the speed went 10, 20, 30, 40, 50 to 60.
    EXPECT_EQ(move->x().speed, 60);
    // Again from 0: 60, then past the end at once.
    a->start();
    runFor(50);
    EXPECT_EQ(box->getX(), 60);
    EXPECT_GT(finishesAfter(200), 0u);
    EXPECT_EQ(box->getX(), 100);
}

TEST_F(ActionTypesTest, AMoveWhoseTrinketIsDeletedFinishes)
{
    auto a = action("MoveXAction", {"plane", "box", "0", "1", "0", "100"});
    a->start();
    runFor(250);
    RVarTable::instance().forgetTrinket(box, true);
    box = nullptr;
    EXPECT_GT(finishesAfter(200), 0u);
    EXPECT_FALSE(a->isRunning());
    // The animation stopped reporting to it.
    EXPECT_EQ(plane->frameNotification(), 0);
    a->start();
    EXPECT_EQ(take(), Lines{"a finished"});
}

TEST_F(ActionTypesTest, FactoriesCreateNothingFromShortArguments)
{
    struct Case {
        const char* type;
        std::vector<const char*> texts;
        bool made;
    };
    const Case cases[] = {
        {"AnimAction", {"300", "5"}, false},
        {"AnimAction", {"300", "5", "0"}, true},
        {"PropertyAction", {"probe", "value", ""}, false},
        {"PropertyAction", {"probe", "value", "x"}, true},
        {"PropertyAction", {"nobody", "value", "x"}, false},
        {"VerbAction", {"probe", "", "poke"}, false},
        {"VerbAction", {"probe", "1", ""}, false},
        {"VerbAction", {"probe", "0", "poke"}, true},
        {"PlayAnimAction", {"box"}, false},
        {"PlayAnimAction", {"plane"}, true},
        {"CharacterSpeechAction", {"plane", "70"}, false},
        {"MoveXAction", {"plane", "box", "0", "1", "0"}, false},
        {"MoveXAction", {"box", "box", "0", "1", "0", "9"}, false},
        {"SoundAction", {}, false},
        {"SoundAction", {"60"}, true},
        {"DelayAction", {}, false},
        {"EmptyAction", {}, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> a(make(c.type, c.texts));
        EXPECT_EQ(a != nullptr, c.made) << c.type << " " << c.texts.size();
    }
}

TEST_F(ActionTypesTest, InterruptibleFlagsComeLastOrFromTheGroup)
{
    struct Case {
        const char* type;
        std::vector<const char*> texts;
        int32_t flag;
    };
    const Case cases[] = {
        {"DelayAction", {"5"}, 7}, {"DelayAction", {"5", "0"}, 0}, {"EmptyAction", {"0"}, 0},
        {"SoundAction", {"60"}, 7}, {"SoundAction", {"60", "1"}, 7}, {"SoundAction", {"60", "1", "0"}, 0},
        {"AnimAction", {"300", "5", "0", "0"}, 0}, {"AnimAction", {"300", "1", "2", "5", "0"}, 7},
        {"VerbAction", {"probe", "0", "poke", "1"}, 0}, {"PropertyAction", {"probe", "value", "x", "0"}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> a(make(c.type, c.texts, 7));
        ASSERT_TRUE(a) << c.type;
        EXPECT_EQ(a->isInterruptible(), c.flag) << c.type << " " << c.texts.size();
    }
}

TEST_F(ActionTypesTest, CallsTakeEffectAlsoWhenHalted)
{
    auto verb = action("VerbAction", {"probe", "1", "poke", "a", "b"});
    auto property = action("PropertyAction", {"probe", "value", "blue"});
    // Halted before they ever started: the calls are made, no "finished".
    verb->halt();
    property->halt();
    EXPECT_EQ(take(), (Lines{"poke a b", "value blue"}));
    verb->start();
    EXPECT_EQ(take(), (Lines{"poke a b", "a finished"}));
    // A verb with no texts gets none, whatever list was in hand.
    auto bare = action("VerbAction", {"probe", "1", "poke"});
    OMScriptArgs::clear();
    OMScriptArgs::add("stale");
    bare->start();
    EXPECT_EQ(take(), (Lines{"poke", "a finished"}));
    // The object gone: nothing is called, the action still finishes.
    RVarTable::instance().forgetTrinket(probe, true);
    property->start();
    EXPECT_EQ(take(), Lines{"a finished"});
}

TEST_F(ActionTypesTest, AnAnimationActionPlaysItsResourceOnce)
{
    auto three = action("AnimAction", {"300", "5", "0"});
    auto five = action("AnimAction", {"300", "200", "150", "6", "0"});
    three->start();
    five->start();
    auto* threeAnimation = static_cast<AnimAction*>(three.get())->getAnimation();
    auto* fiveAnimation = static_cast<AnimAction*>(five.get())->getAnimation();
    ASSERT_TRUE(threeAnimation && fiveAnimation);
    // Three arguments: z, at the place the resource gives.
    EXPECT_EQ(threeAnimation->getZ(), 5);
    EXPECT_EQ(threeAnimation->getBounds().left(), 40);
    EXPECT_EQ(fiveAnimation->getZ(), 6);
    EXPECT_EQ(fiveAnimation->getBounds().left(), 200);
    runFor(1000);
    EXPECT_EQ(take(), (Lines{"a finished", "a finished"}));
    EXPECT_EQ(static_cast<AnimAction*>(three.get())->getAnimation(), nullptr);
    // Halting deletes the animation without "finished".
    three->start();
    three->halt();
    EXPECT_EQ(static_cast<AnimAction*>(three.get())->getAnimation(), nullptr);
    runFor(500);
    EXPECT_EQ(take(), Lines{});
}

TEST_F(ActionTypesTest, MissingResourcesAndLoadersFinishAtOnce)
{
    for (bool withLoaders : {true, false}) {
        if (!withLoaders) {
            startupDefaults().actionPictureLoader = nullptr;
            startupDefaults().soundActionLoader = nullptr;
        }
        for (auto texts : {std::vector<const char*>{"301", "5", "0"}, {"-1", "5", "0"}}) {
            std::unique_ptr<Action> a(make("AnimAction", texts));
            watchFinished(a.get(), "anim");
            a->start();
        }
        auto sound = action("SoundAction", {"61"});
        sound->start();
        EXPECT_EQ(take(), (Lines{"anim finished", "anim finished", "a finished"})) << withLoaders;
    }
}

TEST_F(ActionTypesTest, ASoundActionEndsWithItsSoundAndAHaltFiresNothing)
{
    // Half a second of sound, played at its rate on the clock.
    gTone = tools::writeWave(std::vector<uint8_t>(5512, 150), 11025);
    auto previous = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    {
        auto a = action("SoundAction", {"60", "1"});
        a->start();
        ASSERT_TRUE(static_cast<SoundAction*>(a.get())->getSound());
        const uint32_t t = finishesAfter(2000);
        EXPECT_GE(t, 500u);
        EXPECT_LT(t, 1000u);
        EXPECT_EQ(static_cast<SoundAction*>(a.get())->getSound(), nullptr);
        // Halted while playing: the sound is deleted, nothing fires.
        a->start();
        runFor(100);
        a->halt();
        EXPECT_EQ(finishesAfter(1000), 0u);
        // Deleted while playing.
        a->start();
        runFor(100);
    }
    EXPECT_EQ(finishesAfter(1000), 0u);
    // A sound with no samples the device refuses: it ends at once instead
    // of holding its queue for good.
    gTone = tools::writeWave({}, 11025);
    auto refused = action("SoundAction", {"60"});
    refused->start();
    EXPECT_EQ(take(), Lines{"a finished"});
    OMSound::closeDevice();
    host::useWaveOutDevice(std::move(previous));
}

TEST_F(ActionTypesTest, CharacterActionsFinishOnTheCharacterCallback)
{
    auto* character = make<RCharacter>("RCharacter", "500", "5");
    ASSERT_TRUE(character);
    hold("helper", character);
    auto played = action("CharacterAnimAction", {"helper", "510"});
    played->start();
    EXPECT_GT(finishesAfter(2000), 0u);
    // Halted: the character stops, no callback, no "finished".
    played->start();
    played->halt();
    EXPECT_FALSE(character->isBusy());
    EXPECT_EQ(finishesAfter(1000), 0u);
    // Refused (no such speech): the callback comes at once.
    auto speech = action("CharacterSpeechAction", {"helper", "70"});
    speech->start();
    EXPECT_EQ(take(), Lines{"a finished"});
    // The character deleted while it plays.
    played->start();
    RVarTable::instance().forgetTrinket(character, true);
    EXPECT_GT(finishesAfter(200), 0u);
}

} // namespace
