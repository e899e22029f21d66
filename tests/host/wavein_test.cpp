// The wave input: the clock-paced sources (file and silence) with their
// conversion to the capture's format, the choice of back-end, and capture
// through SDL2's dummy driver.
#include "host/audio/wavein.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/audio/pacedwavein.h"
#include "host/audio/sdl/sdlwaveindevice.h"
#include "host/system/eventlog.h"
#include "sound_settings_scope.h"
#include "temp_folder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "virtual_clock_scope.h"

namespace {

using hosttest::SettingsScope;
using hosttest::VirtualClockScope;

formats::PcmWave wave(uint32_t rate, int bits, int channels, std::vector<uint8_t> data)
{
    formats::PcmWave w;
    w.rate = rate;
    w.bits = bits;
    w.channels = channels;
    w.data = std::move(data);
    return w;
}

// Each case is taken in two steps of 1 ms and then, after a restart, in one step of 2 ms. Both
// must give the same bytes, so the samples due depend on the time since the start and not on how
// often take() is called.
TEST(PacedWaveIn, GivesTheWaveInTheCaptureFormatAsTheClockMovesThenSilence)
{
    struct Case {
        const char* name;
        formats::PcmWave source;
        host::WaveInFormat format;
        // What 1 ms and then 1 more ms give (44 frames at 22050, 22 at 11025 Hz, from the first sample).
        std::vector<uint8_t> expect;
    };
    // Two milliseconds at 11025 Hz are 22.05 samples, so 22 are due.
    std::vector<uint8_t> ramp(22);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(100 + i);
    std::vector<uint8_t> doubled, sixteen, stereo;
    for (uint8_t v : ramp) {
        doubled.insert(doubled.end(), {v, v});
        // An 8-bit sample widened to little-endian 16 bits: 100 becomes the bytes 0 and 228, which
        // is -28 * 256 = -7168.
        sixteen.insert(sixteen.end(), {0, uint8_t(v - 128)});
        // Left and right around the mono value: their mean.
        stereo.insert(stereo.end(), {0, uint8_t(v - 128 + 1), 0, uint8_t(v - 128 - 1)});
    }
    // The source ends after 10 samples; the other 12 are 128, the silence of unsigned 8-bit sound.
    std::vector<uint8_t> withSilence(ramp.begin(), ramp.begin() + 10);
    withSilence.resize(22, 128);
    const Case cases[] = {
        {"same format", wave(11025, 8, 1, ramp), {11025, 8}, ramp},
        {"twice the rate", wave(11025, 8, 1, ramp), {22050, 8}, doubled},
        {"16-bit source", wave(11025, 16, 1, sixteen), {11025, 8}, ramp},
        {"16-bit stereo source", wave(11025, 16, 2, stereo), {11025, 8}, ramp},
        {"16-bit capture", wave(11025, 8, 1, ramp), {11025, 16}, sixteen},
        {"source ends", wave(11025, 8, 1, std::vector<uint8_t>(ramp.begin(), ramp.begin() + 10)), {11025, 8},
         withSilence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the device starts, since the device paces itself by the host clock.
        VirtualClockScope clock;
        host::PacedWaveInDevice device("file", c.source);
        ASSERT_TRUE(device.start(c.format));
        std::vector<uint8_t> got;
        device.take(got);
        EXPECT_TRUE(got.empty());
        clock.clock().wait(1);
        device.take(got);
        // After 1 ms half of the samples are due, 11 of 22 or 22 of 44. take() appends to got,
        // which is why the second call below completes the expected bytes without a clear.
        EXPECT_EQ(got.size(), c.expect.size() / 2);
        clock.clock().wait(1);
        device.take(got);
        EXPECT_EQ(got, c.expect);

        // A new capture starts from the first sample again.
        ASSERT_TRUE(device.start(c.format));
        clock.clock().wait(2);
        got.clear();
        device.take(got);
        EXPECT_EQ(got, c.expect);
        device.stop();
        clock.clock().wait(5);
        // Emptied first, so that anything found afterwards was given out after the stop.
        got.clear();
        device.take(got);
        EXPECT_TRUE(got.empty());
    }
}

TEST(PacedWaveIn, WithoutAWaveGivesSilenceAndRefusesOtherSampleSizes)
{
    VirtualClockScope clock;
    host::PacedWaveInDevice device("null");
    EXPECT_FALSE(device.start({22050, 24}));
    EXPECT_FALSE(device.start({0, 8}));
    ASSERT_TRUE(device.start({22050, 16}));
    clock.clock().wait(20);
    std::vector<uint8_t> got;
    device.take(got);
    // 20 ms at 22050 Hz are 441 samples of two bytes. Silence is 0 in signed 16-bit sound, not
    // 128.
    EXPECT_EQ(got, std::vector<uint8_t>(441 * 2, 0));
}

TEST(WaveInChoice, FollowsTheSettingAndTheDisplay)
{
    hosttest::TempFolder folder;
    const std::string file = folder / "mic.wav";
    ASSERT_TRUE(tools::writeFileBytes(file, tools::writePcmWave(wave(8000, 8, 1, {1, 2, 3}))));
    // Opened before the devices are made, so that the failures to get an input are recorded.
    host::openEventLog(folder / "events.log");
    struct Case {
        std::map<std::string, std::string> settings;
        const char* expect;  // null: no wave input
    };
    // An explicit audio-in wins over what the display implies: a headless display alone gives the
    // null source, but with "sdl" it gives no input when SDL has none.
    const Case cases[] = {
        {{{"display", "headless"}}, "null"},
        {{{"audio-in", "NULL"}}, "null"},
        {{{"audio-in", "file:" + file}}, "file"},
        {{{"display", "headless"}, {"audio-in", "file:" + file}}, "file"},
        {{{"audio-in", "file:" + folder / "missing.wav"}}, nullptr},
        // No capture device on a real display: no input at all, never the
        // silence of the null source.
        {{}, nullptr},
        {{{"display", "headless"}, {"audio-in", "sdl"}}, nullptr},
    };
    for (const Case& c : cases) {
        // The driver name matches no SDL driver, so the rows that come down to SDL fail on
        // machines with a microphone too.
        SettingsScope scope(c.settings, "no-such-driver");
        std::unique_ptr<host::WaveInDevice> device = host::makeWaveInDevice();
        if (c.expect)
            EXPECT_STREQ(device ? device->name() : "none", c.expect);
        else
            EXPECT_EQ(device, nullptr);
    }
    host::openEventLog("");
    // Only the presence of the message is checked, not its count, as several rows end without an
    // input.
    EXPECT_NE(hosttest::readText(folder / "events.log").find(" audio-in no wave input ("), std::string::npos);
}

// Capture through SDL2's dummy driver, where this SDL2 has one that
// captures.
TEST(SdlWaveIn, CapturesThroughTheDummyDriver)
{
    SettingsScope scope({}, "dummy");
    std::string error;
    std::unique_ptr<host::SdlWaveInDevice> device = host::SdlWaveInDevice::create(error);
    // Whether the dummy driver can capture depends on the SDL2 installed, so its absence skips the
    // test instead of failing it.
    if (!device)
        GTEST_SKIP() << "no capture device through SDL2 (" << error << ")";
    EXPECT_GE(device->deviceCount(), 1);
    if (!device->start({22050, 16}))
        GTEST_SKIP() << "the capture device does not open";
    std::vector<uint8_t> got;
    // SDL captures in real time, which the virtual clock cannot move, so the test polls and gives
    // up after five seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device->take(got);
    }
    EXPECT_FALSE(got.empty());
    // A 16-bit sample must not be split between two calls, so the byte count is even.
    EXPECT_EQ(got.size() % 2, 0u);
    device->stop();
    EXPECT_FALSE(device->isStarted());
}

} // namespace
