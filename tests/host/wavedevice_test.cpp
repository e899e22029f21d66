// The wave output device: the null device's timing on the host clock, the
// test device, the choice of back-end and playing through SDL2's dummy
// audio driver.
#include "host/audio/wavedevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "host/audio/null/nullwavedevice.h"
#include "host/audio/sdl/sdlwavedevice.h"
#include "host/audio/test/testwavedevice.h"
#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "sound_settings_scope.h"
#include "temp_folder.h"
#include "virtual_clock_scope.h"

namespace {

using hosttest::SettingsScope;
using hosttest::VirtualClockScope;

// Buffers of the caller's memory, as the engine keeps them.
struct Buffers {
    Buffers(size_t count, uint32_t length, uint8_t fill = 128)
        : memory(count * length, fill), headers(count)
    {
        for (size_t i = 0; i < count; ++i) {
            headers[i].data = memory.data() + i * length;
            headers[i].length = length;
            headers[i].prepare();
        }
    }
    std::vector<uint8_t> memory;
    std::vector<host::WaveHeader> headers;
};

std::vector<bool> doneFlags(const Buffers& buffers)
{
    std::vector<bool> flags;
    for (const host::WaveHeader& header : buffers.headers)
        flags.push_back(header.isDone());
    return flags;
}

TEST(NullWaveDevice, MarksBuffersDoneAtTheRateOnTheHostClock)
{
    struct Case {
        uint32_t rate;
        uint32_t length;
        uint32_t firstDoneMs;  // the first buffer is done at this time, not 1 ms before
    };
    const Case cases[] = {
        {11025, 1024, 93},   // 1024 / 11025 s = 92.9 ms
        {22050, 1024, 47},   // 46.4 ms
        {22050, 8192, 372},  // 371.5 ms
        {8000, 40960, 5120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        VirtualClockScope scope;
        host::NullWaveOutDevice device;
        ASSERT_TRUE(device.open(c.rate));
        Buffers buffers(2, c.length);
        EXPECT_EQ(device.msUntilNextDone(), std::nullopt);
        device.write(buffers.headers[0]);
        device.write(buffers.headers[1]);
        // A waiting program is told when to wake for the next buffer.
        EXPECT_EQ(device.msUntilNextDone(), c.firstDoneMs);
        scope.clock().advance(c.firstDoneMs - 1);
        EXPECT_EQ(device.msUntilNextDone(), 1u);
        device.update();
        EXPECT_EQ(doneFlags(buffers), (std::vector<bool>{false, false}));
        scope.clock().advance(1);
        device.update();
        EXPECT_EQ(doneFlags(buffers), (std::vector<bool>{true, false}));
        // The second is due exactly when the device says.
        const uint32_t next = device.msUntilNextDone().value_or(0);
        EXPECT_LE(next, c.firstDoneMs);
        scope.clock().advance(next - 1);
        device.update();
        EXPECT_EQ(doneFlags(buffers), (std::vector<bool>{true, false}));
        scope.clock().advance(1);
        device.update();
        EXPECT_EQ(doneFlags(buffers), (std::vector<bool>{true, true}));
        EXPECT_EQ(device.msUntilNextDone(), std::nullopt);
    }
}

TEST(NullWaveDevice, PausedAndIdleTimeDoesNotPlay)
{
    VirtualClockScope scope;
    host::NullWaveOutDevice device;
    ASSERT_TRUE(device.open(1000));
    Buffers buffers(2, 100);
    // Idle before the first write: nothing is owed to the buffer.
    scope.clock().advance(5000);
    device.write(buffers.headers[0]);
    scope.clock().advance(60);
    device.pause();
    scope.clock().advance(1000);
    device.update();
    EXPECT_FALSE(buffers.headers[0].isDone());
    device.restart();
    scope.clock().advance(39);
    device.update();
    EXPECT_FALSE(buffers.headers[0].isDone());
    scope.clock().advance(1);
    device.update();
    EXPECT_TRUE(buffers.headers[0].isDone());

    // Reset hands back what is queued; closed, a buffer comes back at once.
    device.write(buffers.headers[1]);
    EXPECT_FALSE(buffers.headers[1].isDone());
    device.reset();
    EXPECT_TRUE(buffers.headers[1].isDone());
    device.close();
    buffers.headers[1].clearFlags();
    device.write(buffers.headers[1]);
    EXPECT_TRUE(buffers.headers[1].isDone());
}

TEST(WaveDevices, RefuseRatesOutsideTheirRange)
{
    host::NullWaveOutDevice null;
    host::TestWaveOutDevice test;
    for (host::WaveOutDevice* device : {static_cast<host::WaveOutDevice*>(&null), static_cast<host::WaveOutDevice*>(&test)}) {
        SCOPED_TRACE(device->name());
        for (uint32_t rate : {0u, 999u, 192001u, 0x80000000u}) {
            EXPECT_FALSE(device->open(rate)) << rate;
            EXPECT_FALSE(device->isOpen());
        }
        EXPECT_TRUE(device->open(22050));
        EXPECT_EQ(device->rate(), 22050u);
        EXPECT_EQ(device->deviceCount(), 1);
    }
}

TEST(TestWaveDevice, PlaysTheLiveBytesOfBuffersInOrderWhenTold)
{
    host::TestWaveOutDevice device;
    ASSERT_TRUE(device.open(11025));
    Buffers buffers(3, 4, 0);
    for (size_t i = 0; i < 3; ++i) {
        std::fill_n(buffers.headers[i].data, 4, static_cast<uint8_t>(10 * (i + 1)));
        device.write(buffers.headers[i]);
    }
    // Rewritten after the write: the device plays the new bytes.
    buffers.headers[1].data[0] = 99;
    EXPECT_EQ(device.writes()[1].bytes, (std::vector<uint8_t>{20, 20, 20, 20}));
    EXPECT_EQ(device.queuedBytes(1), (std::vector<uint8_t>{99, 20, 20, 20}));

    device.pause();
    EXPECT_EQ(device.complete(), 0u);
    device.restart();
    EXPECT_EQ(device.complete(2), 2u);
    EXPECT_EQ(doneFlags(buffers), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(device.played(), (std::vector<uint8_t>{10, 10, 10, 10, 99, 20, 20, 20}));
    device.reset();
    EXPECT_TRUE(buffers.headers[2].isDone());
    EXPECT_EQ(device.queuedCount(), 0u);
    EXPECT_EQ(device.operations(),
              (std::vector<std::string>{"open 11025", "pause", "restart", "reset"}));

    device.refuseRate(8000);
    EXPECT_FALSE(device.open(8000));
    device.setDeviceCount(0);
    EXPECT_FALSE(device.open(22050));
}

TEST(WaveDeviceChoice, FollowsTheAudioSettingAndTheDisplay)
{
    struct Case {
        std::map<std::string, std::string> settings;
        std::string expect;
    };
    const Case cases[] = {
        {{}, "sdl"},
        {{{"audio", "sdl"}}, "sdl"},
        {{{"audio", "null"}}, "null"},
        {{{"audio", "NULL"}}, "null"},
        {{{"display", "headless"}}, "null"},
        {{{"display", "headless"}, {"audio", "sdl"}}, "sdl"},
    };
    for (const Case& c : cases) {
        SettingsScope scope(c.settings, "dummy");
        EXPECT_EQ(host::makeWaveOutDevice()->name(), c.expect);
    }
}

TEST(WaveDeviceChoice, WithoutSoundOutputSdlFallsBackToNullAndLogsOnce)
{
    hosttest::TempFolder folder;
    const std::string log = folder / "events.log";
    host::openEventLog(log);
    {
        SettingsScope scope({{"audio", "sdl"}}, "no-such-driver");
        EXPECT_STREQ(host::makeWaveOutDevice()->name(), "null");
        EXPECT_STREQ(host::makeWaveOutDevice()->name(), "null");
    }
    host::openEventLog("");
    const std::string text = hosttest::readText(log);
    const size_t first = text.find(" audio no sound output (");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(" audio ", first + 1), std::string::npos) << text;

    // The chosen device follows the same rule, and a test can replace it.
    auto previous = host::useWaveOutDevice(std::make_unique<host::TestWaveOutDevice>());
    EXPECT_STREQ(host::waveOutDevice().name(), "test");
    host::useWaveOutDevice(std::move(previous));
}

// Waits on the real clock until the flag is set or the time is up.
bool waitDone(const host::WaveHeader& header, int limitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!header.isDone()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SdlWaveDevice, PlaysThroughTheDummyDriverAtTheLogicalRate)
{
    SettingsScope scope({}, "dummy");
    std::string error;
    std::unique_ptr<host::SdlWaveOutDevice> device = host::SdlWaveOutDevice::create(error);
    ASSERT_TRUE(device) << error;
    EXPECT_GE(device->deviceCount(), 1);
    EXPECT_LE(device->physicalBufferFrames(), 1024);
    const int physicalRate = device->physicalRate();

    // 2205 bytes at 22050 Hz play for 100 ms, in the order written.
    Buffers buffers(3, 2205);
    ASSERT_TRUE(device->open(22050));
    const auto begin = std::chrono::steady_clock::now();
    for (host::WaveHeader& header : buffers.headers)
        device->write(header);
    {
        // The engine's rewrite of a queued buffer, under the device lock.
        host::WaveOutDevice::Lock lock(*device);
        std::fill_n(buffers.headers[2].data, 2205, static_cast<uint8_t>(200));
    }
    ASSERT_TRUE(waitDone(buffers.headers[0], 2000));
    EXPECT_FALSE(buffers.headers[2].isDone());
    ASSERT_TRUE(waitDone(buffers.headers[2], 2000));
    EXPECT_TRUE(buffers.headers[1].isDone());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    EXPECT_GE(took.count(), 250);

    // Another rate is logical: the same physical device plays it.
    for (host::WaveHeader& header : buffers.headers)
        header.clearFlags(), header.prepare();
    ASSERT_TRUE(device->open(11025));
    EXPECT_EQ(device->rate(), 11025u);
    EXPECT_EQ(device->physicalRate(), physicalRate);
    device->write(buffers.headers[0]);
    EXPECT_TRUE(waitDone(buffers.headers[0], 2000));

    // Paused, nothing completes; reset hands the buffer back.
    device->pause();
    device->write(buffers.headers[1]);
    EXPECT_FALSE(waitDone(buffers.headers[1], 300));
    device->reset();
    EXPECT_TRUE(buffers.headers[1].isDone());
    device->restart();
    device->close();
    EXPECT_FALSE(device->isOpen());
    buffers.headers[2].clearFlags();
    device->write(buffers.headers[2]);
    EXPECT_TRUE(buffers.headers[2].isDone());
}

} // namespace

namespace {

// A second source that plays a constant and counts the frames pulled.
class CountingSource : public host::AudioSource {
public:
    explicit CountingSource(uint32_t rate, int16_t level = 1000) : rate_(rate), level_(level) {}
    uint32_t sampleRate() const override { return rate_; }
    void render(int16_t* out, size_t frames) override
    {
        std::fill_n(out, frames * kChannels, level_);
        pulled += frames;
    }
    std::atomic<uint64_t> pulled{0};

private:
    uint32_t rate_;
    int16_t level_;
};

TEST(WaveDeviceSources, PlayBesideAClosedWaveOutput)
{
    // Null: pulled at their own rates as the host clock moves, open or not.
    {
        VirtualClockScope scope;
        host::NullWaveOutDevice device;
        CountingSource a(22050);
        CountingSource b(8000);
        device.addSource(a);
        device.addSource(b);
        scope.clock().advance(1000);
        device.update();
        EXPECT_EQ(a.pulled, 22050u);
        EXPECT_EQ(b.pulled, 8000u);
        device.removeSource(a);
        scope.clock().advance(500);
        device.update();
        EXPECT_EQ(a.pulled, 22050u);
        EXPECT_EQ(b.pulled, 12000u);
    }
    // Test: pulled when the test says, the mix kept and clipped.
    {
        host::TestWaveOutDevice device;
        CountingSource a(22050, 30000);
        CountingSource b(22050, 10000);
        device.addSource(a);
        device.addSource(b);
        device.renderSources(4);
        EXPECT_EQ(device.sourcePlayed(), std::vector<int16_t>(8, 32767));
        device.removeSource(b);
        EXPECT_EQ(device.operations(), (std::vector<std::string>{"add source", "add source", "remove source"}));
    }
    // SDL: the physical device plays a source while the wave output is
    // closed, and stops asking once it is removed.
    {
        SettingsScope scope({}, "dummy");
        std::string error;
        std::unique_ptr<host::SdlWaveOutDevice> device = host::SdlWaveOutDevice::create(error);
        ASSERT_TRUE(device) << error;
        CountingSource source(11025);
        device->addSource(source);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (source.pulled < 2048 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(source.pulled, 2048u);
        EXPECT_FALSE(device->isOpen());
        device->removeSource(source);
        const uint64_t after = source.pulled;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(source.pulled, after);
    }
}

} // namespace
