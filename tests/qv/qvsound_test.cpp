// The launcher's one-sound player on host's test wave device: blocks of
// 40960 bytes, a new sound cutting the old, the sound read whole, the
// header's size bounded by the resource, the deadline, no device, and the
// sound switch's "off" tone through the library.
#include "qvsound.h"

#include "qvres.h"

#include "tests/qmx/qmxtest.h"

#include "lipsutil.h"
#include "wapplic.h"
#include "wresfile.h"

#include "host/audio/test/testwavedevice.h"
#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A sound of n samples; a header size of its own when given.
std::vector<uint8_t> wave(size_t n, int64_t headerSize = -1)
{
    // The bytes follow a pattern, so a test can compare what the device played with the samples
    // themselves and not only by length.
    std::vector<uint8_t> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = uint8_t(i * 7);
    std::vector<uint8_t> out = tools::writeWave(samples, 11025);
    // Bytes 40 to 43 are the data size in the wave header, low byte first: 100000 (0x186A0) is
    // stored as A0 86 01 00. The samples stay as they are, so header and content can disagree.
    if (headerSize >= 0)
        for (int b = 0; b < 4; ++b)
            out[40 + size_t(b)] = uint8_t(uint32_t(headerSize) >> (8 * b));
    return out;
}

class QvSoundTest : public qmxtest::QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        saved_ = host::settings();
        previousClock_ = host::useClock(std::make_unique<host::VirtualClock>(1000));
        auto device = std::make_unique<host::TestWaveOutDevice>();
        // The raw pointer is taken before the move: from then on the host owns the device, and
        // device_ only looks at it.
        device_ = device.get();
        previousDevice_ = host::useWaveOutDevice(std::move(device));
        host::openEventLog(logs_.path() + "/events.log");
        // The small sounds read in units of one byte: a resource is as long
        // as its sound.
        tools::ContainerOptions exact;
        exact.alignShift = 0;
        const std::string large = folder_.write(
            "LARGE.RSC", qmxtest::buildContainer({{"WAVE", 100, "", wave(100000)}, {"WAVE", 23010, "", wave(50000)}}));
        const std::string small = folder_.write("SMALL.RSC", qmxtest::buildContainer({{"WAVE", 101, "", wave(3000)},
                                                                                      {"WAVE", 102, "", wave(5000, 100000)},
                                                                                      {"WAVE", 21040, "", wave(1000)}},
                                                                                     exact));
        // The table is filled directly, without resOpenFile, so the count has to be set to match
        // the two entries.
        resFileTable[0] = xLoadLibrary(large.c_str());
        resFileTable[1] = xLoadLibrary(small.c_str());
        resFileCount = 2;
        qvSndInit();
    }

    // The player is ended first, while its resource files and the test device still exist. The
    // sound flag goes back to 1 because some tests leave it 0.
    void TearDown() override
    {
        qvSndTerm();
        for (int i = 0; i < 2; ++i) {
            xFreeLibrary(resFileTable[i]);
            resFileTable[i] = 0;
        }
        resFileCount = 0;
        gSoundFlag = 1;
        gKeyboardHandler = nullptr;
        host::openEventLog("");
        host::useWaveOutDevice(std::move(previousDevice_));
        host::useClock(std::move(previousClock_));
        host::useSettings(saved_);
        QmxTest::TearDown();
    }

    // Plays the sound to its end, a buffer at a time.
    void playOut()
    {
        // The bound of 100 rounds turns a player that never finishes into a failure instead of a
        // hang; the longest sound here needs three buffers.
        for (int i = 0; i < 100 && qvSndIsPlaying(); ++i) {
            device_->complete(1);
            qvSndPump();
        }
        ASSERT_EQ(qvSndIsPlaying(), 0);
    }

    std::vector<size_t> lengths() const
    {
        std::vector<size_t> out;
        for (const auto& write : device_->writes())
            out.push_back(write.bytes.size());
        return out;
    }

    size_t soundLines(const std::string& number) const
    {
        // The blank before the number and the line end after it make the match exact, so 101 is
        // not found inside a longer number.
        const std::string log = hosttest::readText(logs_.path() + "/events.log");
        size_t n = 0;
        for (size_t at = log.find(" sound " + number + "\n"); at != std::string::npos;
             at = log.find(" sound " + number + "\n", at + 1))
            ++n;
        return n;
    }

    host::TestWaveOutDevice* device_ = nullptr;
    qmxtest::Folder folder_;
    hosttest::TempFolder logs_;

private:
    host::Settings saved_;
    std::unique_ptr<host::Clock> previousClock_;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(QvSoundTest, ASoundPlaysInBlocksOfTwoBuffers)
{
    qvSndPlay(100);
    EXPECT_EQ(qvSndIsPlaying(), 1);
    EXPECT_EQ(soundLines("100"), 1u);
    playOut();
    // 100000 samples make two full blocks of 40960, 81920 together, and a last one of 18080.
    EXPECT_EQ(lengths(), (std::vector<size_t>{40960, 40960, 18080}));
    const std::vector<uint8_t> resource = wave(100000);
    // The first 44 bytes are the wave header, which must not reach the device.
    EXPECT_EQ(device_->played(), std::vector<uint8_t>(resource.begin() + 44, resource.end()));
    EXPECT_EQ(device_->operations().front(), "open 11025");
    EXPECT_FALSE(device_->isOpen());
}

TEST_F(QvSoundTest, ANewSoundCutsTheOld)
{
    qvSndPlay(100);
    // One buffer is finished and the rest of sound 100 is still to come when the records are
    // cleared, so they show only the change to sound 101.
    device_->complete(1);
    qvSndPump();
    device_->clearRecords();
    qvSndPlay(101);
    EXPECT_EQ(device_->operations(), (std::vector<std::string>{"reset", "close", "open 11025"}));
    playOut();
    EXPECT_EQ(lengths(), std::vector<size_t>{3000});
    EXPECT_EQ(soundLines("101"), 1u);
}

TEST_F(QvSoundTest, TheBoundsOfASound)
{
    struct Row {
        const char* what;
        int16_t number;
        std::vector<size_t> lengths;
    };
    const Row rows[] = {
        // The header claims 100000 bytes; the resource holds 5000.
        {"a header size past the resource", 102, {5000}},
        {"sound 23010 read whole", 23010, {50000}},
        {"a sound no file holds", 999, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        device_->clearRecords();
        qvSndPlay(row.number);
        playOut();
        EXPECT_EQ(lengths(), row.lengths);
        EXPECT_EQ(soundLines(std::to_string(row.number)), row.lengths.empty() ? 0u : 1u);
    }
}

TEST_F(QvSoundTest, ABufferNotDoneByItsDeadlineEndsTheSound)
{
    auto& clock = static_cast<host::VirtualClock&>(host::clock());
    qvSndPlay(101);
    // No buffer is completed here. At exactly 20000 after the start the sound still counts as
    // playing; one more ends it and closes the device.
    clock.advance(20000);
    qvSndPump();
    EXPECT_EQ(qvSndIsPlaying(), 1);
    clock.advance(1);
    qvSndPump();
    EXPECT_EQ(qvSndIsPlaying(), 0);
    EXPECT_FALSE(device_->isOpen());
}

TEST_F(QvSoundTest, WithoutAnOutputDeviceNothingPlaysOrIsLogged)
{
    host::useSettings(host::Settings::fromPairs({{"wave-devices", "none"}}));
    // SetUp has already initialised the player with a device, so it is done again under the new
    // settings; this is what clears the sound flag.
    qvSndInit();
    EXPECT_EQ(gSoundFlag, 0);
    qvSndPlay(101);
    EXPECT_EQ(qvSndIsPlaying(), 0);
    EXPECT_TRUE(device_->writes().empty());
    EXPECT_EQ(soundLines("101"), 0u);
}

// The handler below captures nothing, so what it sees is kept at namespace scope.
int16_t keyEvents;
int16_t lastKey;

TEST_F(QvSoundTest, TheSwitchPlaysItsOffToneOnceAndTellsTheScreen)
{
    keyEvents = 0;
    gKeyboardHandler = [] {
        ++keyEvents;
        lastKey = gEventCode;
    };
    // 19 is there to be told apart from -1: the handler must see -1 during the switch, and the
    // earlier code must be back afterwards.
    gEventCode = 19;
    SoundToggle();
    EXPECT_EQ(gSoundFlag, 0);
    EXPECT_EQ(keyEvents, 1);
    EXPECT_EQ(lastKey, -1);
    EXPECT_EQ(gEventCode, 19);
    EXPECT_EQ(qvSndIsPlaying(), 1);
    playOut();
    // Switched on again: no tone; off, the library asks for no other sound.
    SoundToggle();
    EXPECT_EQ(gSoundFlag, 1);
    SoundStart(101);
    SoundToggle();
    // The two switches to off give one tone each, and the switch to on gives none.
    EXPECT_EQ(soundLines("21040"), 2u);
    SoundStart(101);
    // The one line comes from the start while sound was on; the start after switching off adds
    // none.
    EXPECT_EQ(soundLines("101"), 1u);
    EXPECT_EQ(keyEvents, 3);
}

} // namespace
