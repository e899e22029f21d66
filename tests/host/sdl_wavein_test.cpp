// A recording through the waveaudio device from the machine's own capture
// device, with the SDL window on a real display (Xvfb) and the real clock;
// skipped where SDL2 finds no capture device.
#include "host/audio/wavein.h"

#include "host/audio/waveaudio.h"
#include "host/system/settings.h"
#include "sdl_xvfb.h"
#include "temp_folder.h"

#include <filesystem>
#include <thread>

namespace {

class SdlRecordTest : public sdltest::SdlWindowTest {
protected:
    void SetUp() override
    {
        SdlWindowTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it is asked for again here
        // before the settings and the device are replaced.
        if (IsSkipped())
            return;
        previousSettings_ = host::settings();
        host::useSettings(host::Settings::fromPairs({{"display", "window"}}));
        // With no device installed by hand, waveInDevice() has to come up with the machine's own,
        // which the test expects to be the one named "sdl".
        previousInput_ = host::useWaveInDevice(nullptr);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            host::useWaveInDevice(std::move(previousInput_));
            host::useSettings(previousSettings_);
        }
        SdlWindowTest::TearDown();
    }

private:
    host::Settings previousSettings_;
    std::unique_ptr<host::WaveInDevice> previousInput_;
};

TEST_F(SdlRecordTest, RecordsFromTheCaptureDeviceUpToItsEnd)
{
    if (!host::waveInDevice())
        GTEST_SKIP() << "no capture device: SDL2 finds none on this machine";
    EXPECT_STREQ(host::waveInDevice()->name(), "sdl");
    host::MCIDEVICEID device = 0;
    ASSERT_EQ(host::waveAudioOpenNew(device), 0u);
    ASSERT_EQ(host::waveAudioSetFormat(device, {1, 22050, 22050, 1, 8}), 0u);
    ASSERT_EQ(host::waveAudioRecord(device, 300), 0u);
    // Starting from the record mode lets the loop run at least once and ask the device.
    uint32_t mode = host::MCI_MODE_RECORD;
    // The recording ends by itself after 300 milliseconds. The deadline keeps a device that
    // delivers nothing from hanging the test: the loop then ends with the mode still at record,
    // and the check after it fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mode == host::MCI_MODE_RECORD && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(host::waveAudioMode(device, mode), 0u);
    }
    EXPECT_EQ(mode, host::MCI_MODE_STOP);
    hosttest::TempFolder folder;
    ASSERT_EQ(host::waveAudioSave(device, folder / "voice.wav"), 0u);
    EXPECT_EQ(host::waveAudioClose(device), 0u);
    // A 44-byte WAV header, then one byte a sample: 300 * 22050 / 1000 = 6615 bytes, 6659 in all.
    EXPECT_EQ(std::filesystem::file_size(folder / "voice.wav"), 44u + 300u * 22050 / 1000);
}

} // namespace
