// RSound over the test wave device: creation, play, repeat, stop, the
// cached property and the events, with WAVE data from a wave source hook
// the test installs.
#include "rsound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omanimation.h"
#include "omcomponent.h"
#include "omistreammem.h"
#include "host/system/eventlog.h"
#include "tests/host/dialogtest.h"
#include "tests/host/temp_folder.h"
#include "tests/ompp/omsoundtest.h"

namespace {

using Lines = std::vector<std::string>;

// Sound 7: two blocks of samples; every other id has no WAVE.
std::vector<uint8_t>& waveData()
{
    // The static keeps these bytes in place for the whole run, since waveSource gives each stream
    // a pointer into them. Don't resize the vector while a stream may still read it.
    static std::vector<uint8_t> data = tools::writeWave(soundtest::constant(2048, 0x90), 11025);
    return data;
}

int hookCalls = 0;

OMIStream* waveSource(int16_t id)
{
    // Counted before the id check, so a lookup that finds no WAVE counts too. The tests compare
    // the count to tell a load from a replay.
    ++hookCalls;
    if (id != 7)
        return nullptr;
    return new OMIStreamMem(int32_t(waveData().size()), waveData().data());
}

class RSoundTest : public soundtest::SoundTest {
protected:
    // The counter outlives the test object, so each test has to zero it before its own hook can
    // run.
    void SetUp() override
    {
        SoundTest::SetUp();
        hookCalls = 0;
        OMAnimation::setSoundHook(&waveSource);
    }
    // Undoes SetUp in reverse. The hook is static state of OMAnimation and would otherwise stay
    // installed for the tests that follow.
    void TearDown() override
    {
        OMAnimation::setSoundHook(nullptr);
        SoundTest::TearDown();
    }

    // A new RSound from its creation texts, its events written to the log.
    std::unique_ptr<RSound> make(const char* id)
    {
        // A refused id gives null here and is returned as an empty pointer; without the check
        // below, listen would call through it.
        auto* object = static_cast<RSound*>(OMComponentRegistration::create("RSound", id, OMScriptArgsEnd));
        if (object) {
            listen(object, "soundStarted");
            listen(object, "soundFinished");
        }
        return std::unique_ptr<RSound>(object);
    }
    // Each Handler has its own heap block because the link carries its raw address: when handlers_
    // grows, the pointers move but the objects don't. The fixture owns them, so they outlast the
    // sounds, which are locals of the test bodies.
    void listen(RSound* sound, const char* event)
    {
        handlers_.push_back(std::make_unique<Handler>(Handler{this, event}));
        const OMFunctionLink link(&Handler::fire, reinterpret_cast<OMLinkArgument>(handlers_.back().get()));
        sound->setEventHandler(event, &link, nullptr);
    }
    // Swapping leaves log_ empty, so each call returns just the events since the last one.
    Lines take()
    {
        Lines out;
        out.swap(log_);
        return out;
    }

    struct Handler {
        RSoundTest* test;
        std::string event;
        static void fire(OMLinkArgument argument)
        {
            Handler* h = reinterpret_cast<Handler*>(argument);
            h->test->log_.push_back(h->event);
        }
    };

    Lines log_;
    std::vector<std::unique_ptr<Handler>> handlers_;
};

TEST_F(RSoundTest, TheFirstCreationTextIsTheSoundId)
{
    EXPECT_EQ(make(""), nullptr);
    EXPECT_EQ(OMComponentRegistration::create("RSound", OMScriptArgsEnd), nullptr);
    const std::unique_ptr<RSound> sound = make("7");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->getProperty("clickSoundID"), "7");
    EXPECT_EQ(sound->setProperty("clickSoundID", "9"), 0) << "read-only";
    EXPECT_STREQ(sound->getProperty("clickSoundID"), "7");
    // A text that is no number still makes an object, with id 0, whereas the empty text above
    // makes none.
    EXPECT_EQ(make("x12")->getSoundId(), 0);
    EXPECT_EQ(hookCalls, 0) << "creation loads nothing";
}

TEST_F(RSoundTest, PlayLoadsAndStartsAndASecondPlayRestarts)
{
    const std::unique_ptr<RSound> sound = make("7");
    sound->invokeMethod("default", OMScriptArgsEnd);
    ASSERT_NE(sound->getSound(), nullptr);
    EXPECT_STREQ(sound->getProperty("cached"), "0") << "play does not change the cached flag";
    EXPECT_EQ(hookCalls, 1);
    pump();
    EXPECT_EQ(take(), Lines{"soundStarted"});
    play(1);
    EXPECT_GT(sound->getSound()->getBytesPlayed(), 0);
    sound->play();
    EXPECT_EQ(hookCalls, 1) << "the loaded sound is played again";
    EXPECT_EQ(sound->getSound()->getBytesPlayed(), 0) << "from the start";
    playToEnd();
    // The first soundStarted was taken above. What is left is the finish of the play that was cut
    // short, then the start and finish of the new one.
    EXPECT_EQ(take(), (Lines{"soundFinished", "soundStarted", "soundFinished"}));
    // The restart counts afresh: play ran twice, but one pass is reported.
    EXPECT_EQ(sound->getSound()->getPlaysDone(), 1);
}

TEST_F(RSoundTest, RepeatLoopsUntilStoppedAndZeroPlaysOnce)
{
    hosttest::TempFolder folder;
    host::openEventLog(folder / "events.log");
    const std::unique_ptr<RSound> sound = make("7");
    sound->setProperty("repeat", "1");
    EXPECT_STREQ(sound->getProperty("repeat"), "1");
    sound->play();
    // The property's 1 becomes -1 in the wave sound, a loop without end; further down, its 0
    // becomes 1, a single pass.
    EXPECT_EQ(sound->getSound()->getRepeat(), -1);
    for (int i = 0; i < 40; ++i)
        play(1);
    EXPECT_TRUE(sound->getSound()->isStarted()) << "still playing after many passes";
    const Lines passes = take();
    EXPECT_GT(passes.size(), 5u);
    EXPECT_EQ(passes, Lines(passes.size(), "soundStarted")) << "each pass starts, none finishes";
    sound->invokeMethod("stop", OMScriptArgsEnd);
    pump();
    EXPECT_EQ(take(), Lines{"soundFinished"});

    sound->setProperty("repeat", "0");
    sound->play();
    EXPECT_EQ(sound->getSound()->getRepeat(), 1);
    playToEnd();
    EXPECT_EQ(take(), (Lines{"soundStarted", "soundFinished"}));
    host::openEventLog("");
    // One line per play, however often it repeats.
    size_t lines = 0;
    // The size test has to come first: on a line shorter than 8 characters, size() - 8 would wrap
    // around and compare would throw. The suffix is 8 characters long, and the two play calls
    // above give the 2 lines.
    for (const std::string& line : hosttest::splitLines(hosttest::readText(folder / "events.log")))
        lines += line.size() > 8 && line.compare(line.size() - 8, 8, " sound 7") == 0;
    EXPECT_EQ(lines, 2u);
}

TEST_F(RSoundTest, CachedLoadsOnceAndZeroReloads)
{
    const std::unique_ptr<RSound> sound = make("7");
    sound->setProperty("cached", "1");
    EXPECT_STREQ(sound->getProperty("cached"), "1");
    EXPECT_EQ(hookCalls, 1);
    sound->setProperty("cached", "1");
    EXPECT_EQ(hookCalls, 1) << "a loaded sound stays";
    // Writing 0 doesn't leave the sound uncached: it is dropped and loaded again at once, so the
    // hook count goes from 1 to 2 and the flag still reads 1.
    sound->setProperty("cached", "0");
    EXPECT_EQ(hookCalls, 2) << "released and loaded again";
    EXPECT_STREQ(sound->getProperty("cached"), "1");
    EXPECT_NE(sound->getSound(), nullptr);
    sound->uncache();
    EXPECT_EQ(sound->getSound(), nullptr);
    EXPECT_STREQ(sound->getProperty("cached"), "1") << "uncache leaves the flag";
}

TEST_F(RSoundTest, AMissingWaveLoadsNothingAndPlaysNothing)
{
    const std::unique_ptr<RSound> sound = make("8");
    // The hook has nothing for id 8, so the load fails and the flag reads 0 although 1 was
    // written.
    sound->setProperty("cached", "1");
    EXPECT_STREQ(sound->getProperty("cached"), "0");
    sound->play();
    sound->invokeMethod("stop", OMScriptArgsEnd);
    playToEnd();
    EXPECT_EQ(sound->getSound(), nullptr);
    EXPECT_TRUE(take().empty());
}

TEST_F(RSoundTest, DeletingAPlayingSoundFiresNothing)
{
    std::unique_ptr<RSound> sound = make("7");
    sound->play();
    pump();
    EXPECT_EQ(take(), Lines{"soundStarted"});
    // The handlers and log_ outlive the sound, so an event sent during or after the deletion would
    // still be recorded. Playing on gives a late one time to arrive.
    sound.reset();
    playToEnd();
    EXPECT_TRUE(take().empty());
}

using RSoundHookTest = dialogtest::DialogTest;

TEST_F(RSoundHookTest, WithoutAWaveSourceTheProgramEndsWithTheFatalReport)
{
    OMAnimation::setSoundHook(nullptr);
    RSound sound(7);
    // The call ends its process, so gtest runs it in a child; the parent then finds the message
    // box in the log.
    EXPECT_EXIT(sound.play(), testing::ExitedWithCode(255), "");
    const Lines boxes = logged("message-box");
    ASSERT_EQ(boxes.size(), 1u);
    // The expected text stops before the line number, so moving code within rsound doesn't break
    // the test.
    EXPECT_NE(boxes[0].find("OMDebug Fatal Error!\\n!url\\nsource/rsound\\nLine # "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Sound URL has to be installed in OMAnimation"), std::string::npos);
}

} // namespace
