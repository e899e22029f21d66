// The mixer, with the test wave device: filling the ring, mixing late into
// queued buffers, clamping, rewriting buffers on stop, pause and volume,
// the events' timing, underruns, the device pause and the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "omsound.h"
#include "omsoundtest.h"
#include "omtestprogram.h"

namespace {

using soundtest::EventLog;
using soundtest::TestSound;

uint8_t silence(int) { return 128; }
uint8_t rising(int k) { return static_cast<uint8_t>(20 + 10 * k); }

std::vector<OMLinkArgument>& heard()
{
    static std::vector<OMLinkArgument> durations;
    return durations;
}

void hear(OMLinkArgument milliseconds)
{
    heard().push_back(milliseconds);
}

class MixerTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        heard().clear();
        OMSound::addTimingListener(&listener_);
    }
    void TearDown() override
    {
        OMSound::removeTimingListener(&listener_);
        SoundTest::TearDown();
    }

    // A sound of `count` blocks, block k holding value(k); with a name, its
    // events go to events_ under that name.
    TestSound sound(int count, uint8_t (*value)(int), const char* name = nullptr)
    {
        TestSound made = TestSound::wave(soundtest::blocks(count, value));
        if (name)
            events_.watch(made.get(), name);
        return made;
    }

    OMFunctionLink listener_{&hear, 0};
    EventLog events_;
};

TEST_F(MixerTest, OneLongSoundFillsTheRingAndThePumpKeepsThePrefillQueued)
{
    TestSound a = sound(40, &rising, "a");
    ASSERT_EQ(a->play(), 1);
    std::vector<std::string> operations;
    for (const std::string& operation : device_->operations()) {
        if (operation != "reset")
            operations.push_back(operation);
    }
    // The device test at both rates, then the sound's own rate.
    EXPECT_EQ(operations, (std::vector<std::string>{
        "open 11025", "close", "open 22050", "close", "open 11025", "pause", "restart"}));
    ASSERT_EQ(device_->queuedCount(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(queuedValue(i), rising(static_cast<int>(i))) << i;
    // The started event waits for the first buffer to be the oldest.
    EXPECT_TRUE(events_.take().empty());
    pump();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a started"}));
    EXPECT_EQ(device_->writes().size(), 16u);

    play(12);
    EXPECT_EQ(device_->queuedCount(), 6u);
    play(6);
    EXPECT_EQ(device_->queuedCount(), 6u);
    EXPECT_EQ(a->getBytesPlayed(), 18 * 1024);

    playToEnd();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a stopped"}));
    EXPECT_EQ(device_->played(), soundtest::blocks(40, &rising));
    EXPECT_FALSE(device_->isOpen());
    EXPECT_TRUE(heard().empty());
}

TEST_F(MixerTest, ASecondSoundIsMixedIntoQueuedBuffersAfterTheOnePlaying)
{
    TestSound a = sound(40, &silence);
    TestSound b = sound(3, &rising, "b");
    a->play();
    play(6);
    ASSERT_EQ(device_->queuedCount(), 10u);

    // The oldest queued buffer plays; b goes in from 4 buffers after it.
    b->play();
    EXPECT_EQ(queuedValues(), (std::vector<int>{128, 128, 128, 128, 20, 30, 40, 128, 128, 128}));
    play(3);
    EXPECT_TRUE(events_.take().empty());
    play(1);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b started"}));
    play(3);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b stopped"}));
    EXPECT_TRUE(a->isStarted());
}

TEST_F(MixerTest, MixingClampsToTheByteRange)
{
    struct Case {
        uint8_t a, b, expect;
    };
    const Case cases[] = {
        {250, 250, 255},
        {10, 10, 0},
        {128, 200, 200},
        {100, 200, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        TestSound a = TestSound::wave(soundtest::constant(20 * 1024, c.a));
        TestSound b = TestSound::wave(soundtest::constant(20 * 1024, c.b));
        a->play();
        b->play();
        // Mixed late into the queued buffers 4 to 15...
        EXPECT_EQ(queuedValue(3), c.a);
        EXPECT_EQ(queuedValue(4), c.expect);
        EXPECT_EQ(queuedValue(15), c.expect);
        // ...and through the accumulator into the buffers written after.
        play(16);
        ASSERT_GT(device_->queuedCount(), 0u);
        EXPECT_EQ(queuedValue(0), c.expect);
        a->stop();
        b->stop();
    }
}

TEST_F(MixerTest, StopRewritesTheQueuedBuffersWithoutTheSound)
{
    TestSound a = sound(40, &silence);
    TestSound b = sound(20, &rising, "b");
    a->play();
    b->play();
    ASSERT_EQ(queuedValue(4), 20);
    device_->complete(2);
    b->stop();
    // Its started event never fired: no stopped event either.
    EXPECT_TRUE(events_.take().empty());
    EXPECT_EQ(queuedValues(), std::vector<int>(14, 128));
    EXPECT_EQ(device_->played(), soundtest::constant(2 * 1024, 128));
    EXPECT_TRUE(a->isOpen());
}

TEST_F(MixerTest, PauseRewritesTheBuffersAndResumeGoesOnAtTheFirstUnplayedBlock)
{
    TestSound a = sound(40, &silence);
    TestSound b = sound(20, &rising, "b");
    a->play();
    play(4);
    b->play();
    EXPECT_EQ(queuedValues(), (std::vector<int>{128, 128, 128, 128, 20, 30, 40, 50, 60, 70, 80, 90}));
    // b's first block is heard; its second is the oldest queued.
    play(5);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b started"}));
    ASSERT_EQ(queuedValues(), (std::vector<int>{30, 40, 50, 60, 70, 80, 90}));

    EXPECT_EQ(b->pause(), 1);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b paused"}));
    EXPECT_EQ(queuedValues(), std::vector<int>(7, 128));
    EXPECT_EQ(b->pause(), 0);

    // Back in from 4 buffers after the one playing, with the block that was
    // cut off; the resumed event waits for that buffer to be the oldest.
    EXPECT_EQ(b->resume(), 1);
    EXPECT_EQ(queuedValues(), (std::vector<int>{128, 128, 128, 128, 30, 40, 50}));
    EXPECT_TRUE(events_.take().empty());
    play(3);
    EXPECT_TRUE(events_.take().empty());
    play(1);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b resumed"}));
}

TEST_F(MixerTest, ResumingWhenTheOutputRanDryFiresAtOnce)
{
    TestSound a = sound(30, &rising, "a");
    a->play();
    play(3);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a started"}));
    // The only sound pauses: the device is reset, nothing stays queued.
    a->pause();
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_TRUE(device_->isOpen());
    device_->clearRecords();
    a->resume();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a paused", "a resumed"}));
    EXPECT_EQ(device_->operations(), (std::vector<std::string>{"pause", "restart"}));
    EXPECT_EQ(queuedValue(0), rising(3));
    EXPECT_EQ(device_->queuedCount(), 16u);
}

TEST_F(MixerTest, ResumeBeyondTheQueuedBuffersFiresWithItsFirstBuffer)
{
    // Fewer buffers queued than the low mark: the resumed sound goes into
    // the next buffer written, and its event comes with that buffer.
    OMSound::setPrefillCount(2);
    TestSound a = sound(40, &silence);
    TestSound b = sound(40, &rising, "b");
    a->play();
    b->play();
    play(16);
    ASSERT_EQ(device_->queuedCount(), 2u);
    events_.take();
    // b's blocks 0 to 11 went into the first ring, 12 and 13 are queued.
    b->pause();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"b paused"}));
    b->resume();
    EXPECT_TRUE(events_.take().empty());
    std::vector<std::string> seen;
    for (int i = 0; i < 10 && seen.empty(); ++i) {
        play(1);
        seen = events_.take();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b resumed"}));
    EXPECT_EQ(queuedValue(0), rising(12));
    OMSound::setPrefillCount(6);
}

TEST_F(MixerTest, VolumeRewritesQueuedBuffersThroughTheTable)
{
    struct Case {
        int32_t volume, stored;
        uint8_t sample, expect;
    };
    const Case cases[] = {
        {100, 100, 200, 200},
        {50, 50, 0, 64},
        {50, 50, 255, 191},
        {50, 50, 127, 128},  // -0.5 truncates toward zero
        {25, 25, 228, 153},
        {150, 100, 30, 30},
        {-5, 0, 255, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        TestSound a = TestSound::wave(soundtest::constant(20 * 1024, c.sample));
        a->play();
        device_->complete(2);
        a->setVolume(c.volume);
        EXPECT_EQ(a->getVolume(), c.stored);
        EXPECT_EQ(queuedValue(0), c.expect);
        EXPECT_EQ(queuedValue(13), c.expect);
        // Buffers already played keep what they were.
        EXPECT_EQ(device_->played().back(), c.sample);
        ASSERT_NE(a->getVolumeTable(), nullptr);
        EXPECT_EQ(a->getVolumeTable()[c.sample], c.expect);
        a->stop();
        EXPECT_EQ(a->getVolumeTable(), nullptr);
        a->setVolume(100);
    }
}

TEST_F(MixerTest, ARepeatedSoundPlaysItsPassesAndStartsEachOne)
{
    // One and a half blocks: each pass ends with a padded buffer.
    std::vector<uint8_t> samples = soundtest::constant(1024, 40);
    samples.insert(samples.end(), 512, 50);
    TestSound a = TestSound::wave(samples);
    events_.watch(a.get(), "a");
    a->setRepeat(3);
    a->setRepeat(0);
    a->setRepeat(-2);
    EXPECT_EQ(a->getRepeat(), 3);
    a->play();
    EXPECT_EQ(device_->queuedCount(), 6u);
    playToEnd();
    std::vector<uint8_t> pass = samples;
    pass.insert(pass.end(), 512, 128);
    std::vector<uint8_t> expect;
    for (int i = 0; i < 3; ++i)
        expect.insert(expect.end(), pass.begin(), pass.end());
    EXPECT_EQ(device_->played(), expect);
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a started", "a started", "a started", "a stopped"}));
    EXPECT_EQ(a->getPlaysDone(), 3);

    // -1 plays until stopped.
    a->setRepeat(-1);
    a->play();
    for (int i = 0; i < 100; ++i)
        play(1);
    EXPECT_EQ(device_->queuedCount(), 6u);
    EXPECT_GE(a->getPlaysDone(), 50);
    a->stop();
    EXPECT_EQ(events_.take().back(), "a stopped");
    EXPECT_EQ(device_->queuedCount(), 0u);
}

TEST_F(MixerTest, ABufferCountOfThree)
{
    const std::string result = omtest::runInChild([] {
        std::string out;
        OMSound::setBufferCount(1);
        out += std::to_string(OMSound::getBufferCount()) + " ";
        OMSound::setBufferCount(3);
        out += std::to_string(OMSound::getBufferCount()) + "/" + std::to_string(OMSound::getLowMark()) + "/" +
               std::to_string(OMSound::getPrefillCount()) + " ";
        OMSound::setPrefillCount(1);
        OMSound::setPrefillCount(4);
        out += std::to_string(OMSound::getPrefillCount()) + " ";
        OMSound::setPrefillCount(2);
        out += std::to_string(OMSound::getPrefillCount()) + " ";
        {
            TestSound a = TestSound::wave(soundtest::blocks(10, &rising));
            OMSound::setBufferCount(8);
            out += std::to_string(OMSound::getBufferCount()) + " ";
            a->play();
            host::TestWaveOutDevice& device = static_cast<host::TestWaveOutDevice&>(host::waveOutDevice());
            out += std::to_string(device.queuedCount()) + " ";
            OMApp::getApp()->runIdleHooks();
            device.complete(2);
            OMApp::getApp()->runIdleHooks();
            out += std::to_string(device.queuedCount()) + " ";
            for (int i = 0; i < 20; ++i) {
                device.complete(1);
                OMApp::getApp()->runIdleHooks();
            }
            out += std::to_string(device.played() == soundtest::blocks(10, &rising));
        }
        return out;
    });
    EXPECT_EQ(result, "16 3/2/3 3 2 3 3 2 1");
}

TEST_F(MixerTest, AnUnderrunIsReportedToTheTimingListeners)
{
    struct Case {
        uint32_t gapMs;
        OMLinkArgument reported;
    };
    // At 10000 Hz a buffer lasts 102 ms; a negative gap is reported as 0.
    const Case cases[] = {{500, 398}, {102, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        heard().clear();
        TestSound a = TestSound::wave(soundtest::constant(2048, 60), 10000);
        TestSound b = TestSound::wave(soundtest::constant(4096, 70), 10000);
        a->play();
        device_->completeAll();
        clock_->advance(c.gapMs);
        b->play();
        EXPECT_EQ(heard(), (std::vector<OMLinkArgument>{c.reported}));
        // Refilling after the underrun reports nothing more.
        playToEnd();
        EXPECT_EQ(heard().size(), 1u);
    }
}

TEST_F(MixerTest, PausingTheDeviceTwiceCountsFromTheFirstPause)
{
    OMSound::pauseDevice();
    clock_->advance(100);
    OMSound::pauseDevice();
    clock_->advance(50);
    OMSound::resumeDevice();
    OMSound::resumeDevice();
    EXPECT_EQ(heard(), (std::vector<OMLinkArgument>{150}));
    EXPECT_EQ(device_->operations(), (std::vector<std::string>{"pause", "restart"}));

    // While the device is paused nothing plays.
    TestSound a = sound(4, &rising);
    a->play();
    OMSound::pauseDevice();
    EXPECT_EQ(device_->complete(1), 0u);
    clock_->advance(70);
    OMSound::resumeDevice();
    EXPECT_EQ(heard(), (std::vector<OMLinkArgument>{150, 70}));
    EXPECT_EQ(device_->complete(1), 1u);
}

TEST_F(MixerTest, SoundsTheDeviceCannotPlayAreRefusedWithoutEvents)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> noData = tools::writeWave({}, 11025);
    std::vector<uint8_t> oddRate = tools::writeWave(soundtest::constant(100, 90), 1234);
    device_->refuseRate(1234);
    const Case cases[] = {
        {"no data chunk samples", noData},
        {"not a sound", soundtest::constant(300, 7)},
        {"empty stream", {}},
        {"rate the device refuses", oddRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog events;
        TestSound s(c.data);
        events.watch(s.get(), "s");
        device_->clearRecords();
        EXPECT_EQ(s->play(), 0);
        EXPECT_TRUE(device_->writes().empty());
        pump();
        EXPECT_TRUE(events.take().empty());
        // The mixer still plays the next sound.
        TestSound next = sound(2, &rising);
        EXPECT_EQ(next->play(), 1);
        playToEnd();
        EXPECT_EQ(device_->played(), soundtest::blocks(2, &rising));
    }
}

TEST_F(MixerTest, PauseAllResumeAllAndStopAll)
{
    TestSound a = sound(30, &silence, "a");
    TestSound b = sound(30, &rising, "b");
    a->play();
    b->play();
    play(5);
    events_.take();
    OMSound::pauseAll();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a paused", "b paused"}));
    EXPECT_EQ(device_->queuedCount(), 0u);
    OMSound::closeDevice();
    EXPECT_FALSE(device_->isOpen());
    EXPECT_EQ(OMSound::openDevice(1), 1);
    // a restarts the dry output and is heard at once; b is mixed in after
    // it and is heard when its first buffer comes up.
    OMSound::resumeAll();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a resumed"}));
    EXPECT_EQ(device_->rate(), 22050u);
    EXPECT_GT(device_->queuedCount(), 0u);
    OMSound::stopAll();
    EXPECT_EQ(events_.take(), (std::vector<std::string>{"a stopped", "b stopped"}));
    EXPECT_EQ(device_->queuedCount(), 0u);
    // Kept open as asked.
    EXPECT_TRUE(device_->isOpen());
}

} // namespace
