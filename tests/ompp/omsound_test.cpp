// Wave sounds: reading WAVE and "snd " headers, lengths, repeat and pause
// rules, whole and block streams, waiting, callbacks that delete sounds,
// and a sound played through SDL2's dummy audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/null/nullwavedevice.h"
#include "host/audio/sdl/sdlwavedevice.h"
#include "omsndout.h"
#include "omsound.h"
#include "omsoundtest.h"
#include "testfiles.h"

namespace {

using soundtest::EventLog;
using soundtest::TestSound;
using restest::pattern;

// Works on its own copy and overwrites the four bytes from the given offset. In a plain wave file
// from writeWave, 16 is the size of the first chunk, 24 the sample rate and 40 the size of the
// data chunk.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    restest::put32(bytes, at, value);
    return bytes;
}

// Cuts the end off a copy; the sizes written in the header stay as they were and now promise more
// than there is.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

class OMSoundTest : public soundtest::SoundTest {};

TEST_F(OMSoundTest, ReadsWaveAndSndHeadersWithinTheirBytes)
{
    const std::vector<uint8_t> samples = pattern(100);
    // Moves the samples from 44 to 74: the LIST chunk adds 8 + 10 bytes and the fact chunk 8 + 4.
    tools::WaveOptions extraChunks;
    extraChunks.beforeFormat = {{"LIST", std::vector<uint8_t>(10, 1)}};
    extraChunks.afterFormat = {{"fact", std::vector<uint8_t>(4, 2)}};
    // The format chunk would start at 12 + 8 + 1100 = 1120, beyond the first 1024 bytes, so not
    // even the rate is found.
    tools::WaveOptions formatTooFar;
    formatTooFar.beforeFormat = {{"LIST", std::vector<uint8_t>(1100, 1)}};
    // Here the format chunk is in its usual place and gives the rate, but the data chunk only
    // starts at 36 + 8 + 1000 = 1044.
    tools::WaveOptions dataTooFar;
    dataTooFar.afterFormat = {{"junk", std::vector<uint8_t>(1000, 3)}};
    // The empty LIST chunk comes first, so its size field is at offset 16, where the case below
    // writes 0xFFFFFFF8. Adding the 8 header bytes to that in 32 bits gives 0, and a reader that
    // did so would stay on the same chunk.
    tools::WaveOptions hugeChunk;
    hugeChunk.beforeFormat = {{"LIST", {}}};
    std::vector<uint8_t> sndFormat3 = tools::writeSnd(samples, 22050, 1);
    // Changes the low byte of the big-endian format number at the start; the rest is still a valid
    // format 1 resource.
    sndFormat3[1] = 3;

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int32_t offset, length, rate;
    };
    // The length is cut to the bytes present: a header claiming 5000 yields 100, and the format 2
    // sound cut to 86 bytes yields 86 - 36 = 50. A wave cut at 40 keeps its rate but loses the
    // size of its data chunk, so offset and length are 0. A rate that does not fit a signed 32-bit
    // number reads as 0 while the data is still found. An extended "snd " header is 42 bytes
    // longer: 84 against 42, and 78 against 36.
    const Case cases[] = {
        {"wave", tools::writeWave(samples, 22050), 44, 100, 22050},
        {"wave with other chunks", tools::writeWave(samples, 11025, extraChunks), 74, 100, 11025},
        {"data longer than the stream", patched(tools::writeWave(samples, 22050), 40, 5000), 44, 100, 22050},
        {"data past the end of a cut file", truncated(tools::writeWave(samples, 22050), 40), 0, 0, 22050},
        {"format chunk past 1024 bytes", tools::writeWave(samples, 22050, formatTooFar), 0, 0, 0},
        {"data chunk past 1024 bytes", tools::writeWave(samples, 22050, dataTooFar), 0, 0, 22050},
        {"chunk size wrapping round", patched(tools::writeWave(samples, 22050, hugeChunk), 16, 0xFFFFFFF8u), 0, 0, 0},
        {"rate beyond 32 bits signed", patched(tools::writeWave(samples, 22050), 24, 0x80000000u), 44, 100, 0},
        {"RIFF header only", truncated(tools::writeWave(samples, 22050), 12), 0, 0, 0},
        {"snd 1", tools::writeSnd(samples, 22050, 1), 42, 100, 22050},
        {"snd 1 extended", tools::writeSnd(samples, 11025, 1, true), 84, 100, 11025},
        {"snd 2", tools::writeSnd(samples, 22050, 2), 36, 100, 22050},
        {"snd 2 extended", tools::writeSnd(samples, 8000, 2, true), 78, 100, 8000},
        {"snd 3", sndFormat3, 0, 0, 0},
        {"snd cut inside its header", truncated(tools::writeSnd(samples, 22050, 1), 30), 0, 0, 0},
        {"snd longer than the stream", truncated(tools::writeSnd(samples, 22050, 2), 86), 36, 50, 22050},
        {"nothing", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSound sound(c.data);
        EXPECT_STREQ(sound->className(), "OMWaveSound");
        EXPECT_EQ(sound->getDataOffset(), c.offset);
        EXPECT_EQ(sound->getDataLength(), c.length);
        EXPECT_EQ(sound->getSampleRate(), c.rate);
        // Whole milliseconds, rounded down: 100 samples at 8000 Hz give 12. With a rate of 0 the
        // length is 0 and nothing is divided.
        EXPECT_EQ(sound->getLength(), c.rate > 0 ? c.length * 1000 / c.rate : 0);
    }
}

// The larger sound gives 3,000,000,000 / 11025, rounded down to 272108, so the product needs more
// than 32 bits on the way.
TEST_F(OMSoundTest, LengthInMillisecondsDoesNotOverflow)
{
    EXPECT_EQ(TestSound::wave(std::vector<uint8_t>(44100, 128), 22050)->getLength(), 2000);
    // 3,000,000 x 1000 does not fit in 32 bits.
    EXPECT_EQ(TestSound::wave(std::vector<uint8_t>(3000000, 128), 11025)->getLength(), 272108);
}

TEST_F(OMSoundTest, SndDataPlaysFromItsOwnOffset)
{
    // 1024 samples fill exactly one buffer, so nothing is padded and the output must equal the
    // input. A wrong offset would let header bytes be heard or drop samples at the end.
    const std::vector<uint8_t> samples = soundtest::constant(1024, 77);
    for (bool extended : {false, true}) {
        TestSound sound(tools::writeSnd(samples, 11025, 1, extended));
        device_->clearRecords();
        ASSERT_EQ(sound->play(), 1);
        playToEnd();
        EXPECT_EQ(device_->played(), samples);
    }
}

TEST_F(OMSoundTest, PauseBeforePlayHoldsTheSoundUntilResume)
{
    EventLog events;
    TestSound sound = TestSound::wave(soundtest::blocks(3, [](int k) { return static_cast<uint8_t>(k + 1); }));
    events.watch(sound.get(), "s");
    // Pausing a sound that is not playing returns 0 and raises no event, but it is remembered: the
    // play below succeeds and writes nothing to the device.
    EXPECT_EQ(sound->pause(), 0);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(sound->play(), 1);
    EXPECT_TRUE(device_->writes().empty());
    pump();
    EXPECT_TRUE(events.take().empty());
    // The resumed event comes at once, while started only comes as the buffers are played. The
    // order is therefore resumed, started, stopped.
    EXPECT_EQ(sound->resume(), 1);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"s resumed"}));
    playToEnd();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"s started", "s stopped"}));
    // The sound has ended, so there is nothing to resume and the call returns 0.
    EXPECT_EQ(sound->resume(), 0);
}

TEST_F(OMSoundTest, OpenCloseAndPreload)
{
    TestSound closed = TestSound::wave(soundtest::blocks(2, [](int) { return uint8_t(9); }));
    EXPECT_FALSE(closed->isOpen());
    EXPECT_EQ(closed->open(), 1);
    EXPECT_TRUE(closed->isOpen());
    EXPECT_EQ(closed->close(), 1);
    EXPECT_FALSE(closed->isOpen());
    // The second argument asks for one block to be preloaded, and that leaves the sound open
    // without a call to open().
    TestSound preloaded(tools::writeWave(soundtest::constant(10, 1), 11025), 1);
    EXPECT_TRUE(preloaded->isOpen());
}

class OMSoundFileTest : public OMSoundTest {
protected:
    void TearDown() override
    {
        // The cached file is static and outlives the sounds. It is closed here because folder_ is
        // destroyed only after TearDown and the file lies inside it.
        OMIStreamFile::closeCachedFile();
        OMSoundTest::TearDown();
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) { return folder_.write(name, bytes); }

    restest::Folder folder_;
};

// Whole and block streams, paused and resumed at several places, repeated:
// what is heard is the data, no block lost or played twice.
TEST_F(OMSoundFileTest, EveryStreamKindPlaysItsDataThroughPausesAndRepeats)
{
    // 50 blocks and a bit: past the preloaded blocks and the read-ahead ring.
    const std::vector<uint8_t> samples = pattern(50 * 1024 + 300);
    const std::string path = write("long.wav", tools::writeWave(samples, 11025));
    struct Case {
        int32_t blockSize;  // -1 whole
        int pauseAfter;     // buffers played before a pause, 0 for none
        int32_t repeat;
    };
    // One pass takes 51 buffers, so pauses after 5, 30 and 40 buffers fall early and late in the
    // first pass, also when a second one follows.
    const Case cases[] = {
        {-1, 0, 1}, {0, 0, 1}, {1024, 0, 1}, {-1, 5, 1}, {0, 5, 1}, {0, 30, 1}, {-1, 30, 1}, {0, 0, 2}, {0, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blockSize) + " pause " + std::to_string(c.pauseAfter) + " repeat " +
                     std::to_string(c.repeat));
        // Declared before the sound, which holds a pointer to it, so that it is destroyed after
        // the sound.
        OMIStreamFile stream(path.c_str(), c.blockSize);
        OMWaveSound sound(&stream, 0);
        ASSERT_EQ(sound.getDataLength(), static_cast<int32_t>(samples.size()));
        sound.setRepeat(c.repeat);
        device_->clearRecords();
        ASSERT_EQ(sound.play(), 1);
        for (int i = 0; i < c.pauseAfter; ++i)
            play(1);
        if (c.pauseAfter > 0) {
            EXPECT_EQ(sound.pause(), 1);
            // Nothing is heard while it is paused.
            pump();
            // Pausing leaves nothing queued in the device. What had been queued but not heard must
            // be written again after resume, and the comparison at the end would show a block lost
            // or doubled there.
            EXPECT_EQ(device_->queuedCount(), 0u);
            EXPECT_EQ(sound.resume(), 1);
        }
        playToEnd();
        std::vector<uint8_t> pass = samples;
        // The 51500 samples end 300 bytes into buffer 51, and the other 724 bytes are filled with
        // 128, the silence of 8-bit sound. A repeat starts on a new buffer, so each pass carries
        // this filler.
        pass.resize(51 * 1024, 128);
        std::vector<uint8_t> expect;
        for (int32_t r = 0; r < c.repeat; ++r)
            expect.insert(expect.end(), pass.begin(), pass.end());
        EXPECT_EQ(device_->played(), expect);
        EXPECT_FALSE(sound.isStarted());
    }
}

// Deletes the sound given as the argument.
void deleteSound(OMLinkArgument sound)
{
    // The argument must have been made from an OMWaveSound pointer, as it is cast straight back to
    // one, and nothing else may own that sound.
    delete reinterpret_cast<OMWaveSound*>(sound);
}

TEST_F(OMSoundTest, CallbacksThatDeleteSoundsAreSurvived)
{
    enum Event { Started, Stopped };
    struct Case {
        const char* what;
        Event event;
        bool self;
    };
    const Case cases[] = {
        {"started deletes itself", Started, true},
        {"started deletes the other", Started, false},
        {"stopped deletes itself", Stopped, true},
        {"stopped deletes the other", Stopped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first sound is much shorter than the second, 2 blocks against 20, so the second is
        // still playing when the first one's stopped callback runs.
        TestSound a = TestSound::wave(soundtest::blocks(2, [](int) { return uint8_t(100); }));
        TestSound b = TestSound::wave(soundtest::blocks(20, [](int) { return uint8_t(140); }));
        // Ownership is given up because the callback deletes one of the two; a TestSound still
        // holding it would delete it again.
        OMWaveSound* rawA = a.release();
        OMWaveSound* rawB = b.release();
        OMWaveSound* victim = c.self ? rawA : rawB;
        const OMFunctionLink killer(&deleteSound, reinterpret_cast<OMLinkArgument>(victim));
        if (c.event == Started)
            rawA->setStartedLink(&killer);
        else
            rawA->setStoppedLink(&killer);
        ASSERT_EQ(rawA->play(), 1);
        // Needs the second sound alive, so the callback must not run inside the first play() but
        // only while playToEnd() moves the buffers.
        ASSERT_EQ(rawB->play(), 1);
        playToEnd();
        // The survivor plays on to its end, or is deleted here.
        OMWaveSound* survivor = c.self ? rawB : rawA;
        // Only the survivor may be looked at from here on; the victim's pointer is dangling.
        EXPECT_FALSE(OMWaveMixer::isActive(survivor));
        delete survivor;
        // The mixer still plays a new sound.
        TestSound next = TestSound::wave(soundtest::blocks(2, [](int) { return uint8_t(30); }));
        // Forgets what the two sounds played, so the record holds just the new sound's two blocks,
        // 2048 samples of 30.
        device_->clearRecords();
        EXPECT_EQ(next->play(), 1);
        playToEnd();
        EXPECT_EQ(device_->played(), soundtest::constant(2048, 30));
    }
}

TEST_F(OMSoundTest, WaitEndsWithTheSoundOrGivesUp)
{
    // On the null device and the virtual clock the wait takes the clock's
    // time until the sound has been heard to its end.
    std::unique_ptr<host::WaveOutDevice> testDevice =
        host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    {
        // The sounds live in an inner scope, so they are gone before the device they played on is
        // replaced.
        EventLog events;
        TestSound background = TestSound::wave(soundtest::constant(4000, 128));
        background->setRepeat(-1);
        // 11025 samples last one second but take 11 buffers of 1024. Starting at the fifth, they
        // follow 4 x 1024 samples, or 372 ms, and end after 15 x 1024, or 1394 ms.
        TestSound second = TestSound::wave(soundtest::constant(11025, 140));
        events.watch(second.get(), "s");
        background->play();
        const uint32_t begin = clock_->milliseconds();
        // play(0) returns only when the sound has ended, so the clock's advance across the call is
        // the time waited.
        EXPECT_EQ(second->play(0), 1);
        const uint32_t took = clock_->milliseconds() - begin;
        // Mixed in from the fifth buffer on: heard from 372 ms to 1394 ms.
        EXPECT_GE(took, 1393u);
        EXPECT_LE(took, 1450u);
        EXPECT_EQ(events.take(), (std::vector<std::string>{"s started", "s stopped"}));
        // Only its own end counts: the other sound plays on.
        EXPECT_TRUE(OMWaveMixer::isActive(background.get()));
        // An endless sound never stops by itself.
        background->stop();
    }
    // Puts the test's own device back; the null device is handed back by the call and destroyed at
    // once.
    host::useWaveOutDevice(std::move(testDevice));

    // A device that never reports a buffer done: the wait gives up after
    // the sound's length and a margin, or for an endless sound when no
    // buffer has come back for the ring's time and a margin.
    struct Case {
        int32_t repeat;
        uint32_t least, most;
    };
    // 2048 samples at 11025 Hz last 185 ms, and 16 buffers of 1024 last 1486 ms. The margin is
    // 2000 ms in both cases, and 10 ms more are allowed for the steps of the waiting loop.
    const Case cases[] = {{1, 185 + 2000, 185 + 2010}, {-1, 1486 + 2000, 1486 + 2010}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        TestSound sound = TestSound::wave(soundtest::constant(2048, 140));
        sound->setRepeat(c.repeat);
        const uint32_t begin = clock_->milliseconds();
        // Returns 1 even though the wait was given up: the result tells that the sound was
        // started, not that it was heard.
        EXPECT_EQ(sound->play(0), 1);
        const uint32_t took = clock_->milliseconds() - begin;
        EXPECT_GE(took, c.least);
        EXPECT_LE(took, c.most);
        // The sound is still active after the wait gives up, so it has to be stopped here.
        sound->stop();
    }
}

TEST_F(OMSoundTest, PlaysThroughSdlOnTheDummyDriver)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string previous = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    // The environment variable has to be set before this call, as SDL reads it when it chooses its
    // audio driver.
    std::unique_ptr<host::SdlWaveOutDevice> sdl = host::SdlWaveOutDevice::create(error);
    ASSERT_TRUE(sdl) << error;
    std::unique_ptr<host::WaveOutDevice> testDevice = host::useWaveOutDevice(std::move(sdl));
    // SDL plays in real time, so the wait needs a real clock; the virtual one does not follow the
    // device.
    std::unique_ptr<host::Clock> virtualClock = host::useClock(std::make_unique<host::RealClock>());
    {
        EventLog events;
        // 0.1 s at 22050 Hz, twice.
        TestSound sound = TestSound::wave(soundtest::constant(2205, 200), 22050);
        sound->setRepeat(2);
        events.watch(sound.get(), "s");
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(sound->play(0), 1);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        // Two passes of 0.1 s last 200 ms; 20 ms less is accepted.
        EXPECT_GE(took.count(), 180);
        EXPECT_LT(took.count(), 2000);
        // Started is reported once for each pass, stopped only once after the last.
        EXPECT_EQ(events.take(), (std::vector<std::string>{"s started", "s started", "s stopped"}));
    }
    // Closed while the SDL device is still installed; after the swap below the call would reach
    // the test's device instead.
    OMSound::closeDevice();
    host::useClock(std::move(virtualClock));
    host::useWaveOutDevice(std::move(testDevice));
    // An empty string stands for a variable that was not set, so it is removed and not set to
    // nothing.
    if (previous.empty())
        ::unsetenv("SDL_AUDIODRIVER");
    else
        ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
}

} // namespace
