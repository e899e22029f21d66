// The waveaudio device: a recording from the test wave input on the virtual
// clock, cut exactly at its end, with the capture gain of mixer 0 applied
// and saved as RIFF WAVE; a file played through the test wave output; and
// the errors with their texts.
#include "host/audio/waveaudio.h"

#include <gtest/gtest.h>

#include "host/audio/mixer.h"
#include "host/audio/test/testwavedevice.h"
#include "host/audio/test/testwaveindevice.h"
#include "temp_folder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pcm_wave.h"
#include "virtual_clock_scope.h"

namespace {

using host::MCIDEVICEID;

using tools::monoPcm;

// Bytes that show up a shifted or repeated block. Since 7 is odd, i * 7 takes all 256 values in
// each run of 256, and i / 256 moves every run on by one: index 0 gives 0, index 256 gives 1.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i * 7 + i / 256);
    return out;
}

// The fields are channels, samples per second, bytes per second, bytes per frame and bits per
// sample. Bytes per second must equal rate times frame size, as in 11025 * 2 = 22050 for the
// 16-bit format.
constexpr host::WaveFormatPcm k8Bit22050{1, 22050, 22050, 1, 8};
constexpr host::WaveFormatPcm k16Bit11025{1, 11025, 22050, 2, 16};
constexpr host::WaveFormatPcm k8Bit11025{1, 11025, 11025, 1, 8};

// Runs the waveaudio calls against a test input and a test output on the virtual clock. The host
// owns both devices while a test runs; input_ and output_ only observe them and must not be used
// after TearDown has put the previous devices back.
class WaveAudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The input holds three seconds of 8-bit mono at 22050 Hz, so a test can predict each
        // recorded byte from source.
        auto input = std::make_unique<host::TestWaveInDevice>(monoPcm(22050, 8, source));
        input_ = input.get();
        previousInput_ = host::useWaveInDevice(std::move(input));
        auto output = std::make_unique<host::TestWaveOutDevice>();
        output_ = output.get();
        previousOutput_ = host::useWaveOutDevice(std::move(output));
        // The gain outlives a test, so it is reset on both sides: a test that changes the volume
        // must not scale another's recording.
        host::resetCaptureGain();
    }
    void TearDown() override
    {
        host::resetCaptureGain();
        host::useWaveOutDevice(std::move(previousOutput_));
        host::useWaveInDevice(std::move(previousInput_));
    }

    // EXPECT rather than ASSERT here and in the helpers below, because a fatal assertion can only
    // be used in a function returning void. After a failure the zero set here is returned.
    uint32_t mode(MCIDEVICEID device)
    {
        uint32_t m = 0;
        EXPECT_EQ(host::waveAudioMode(device, m), 0u);
        return m;
    }
    uint32_t position(MCIDEVICEID device)
    {
        uint32_t ms = 0;
        EXPECT_EQ(host::waveAudioPosition(device, ms), 0u);
        return ms;
    }
    // Records in the format up to toMs, letting the clock run for runMs.
    std::vector<uint8_t> record(const host::WaveFormatPcm& format, uint32_t toMs, uint32_t runMs)
    {
        MCIDEVICEID device = 0;
        EXPECT_EQ(host::waveAudioOpenNew(device), 0u);
        EXPECT_EQ(host::waveAudioSetFormat(device, format), 0u);
        EXPECT_EQ(host::waveAudioRecord(device, toMs), 0u);
        // Recording goes on only as this clock moves. If runMs is shorter than toMs, the save
        // below meets a recording still under way and ends it there.
        clock_.clock().wait(runMs);
        // Each call writes the same file again, so the bytes are read back before returning.
        const std::string file = folder_ / "out.wav";
        EXPECT_EQ(host::waveAudioSave(device, file), 0u);
        EXPECT_EQ(host::waveAudioClose(device), 0u);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tools::readFileBytes(file, bytes));
        return bytes;
    }

    const std::vector<uint8_t> source = pattern(22050 * 3);
    hosttest::VirtualClockScope clock_;
    hosttest::TempFolder folder_;
    host::TestWaveInDevice* input_ = nullptr;
    host::TestWaveOutDevice* output_ = nullptr;

private:
    std::unique_ptr<host::WaveInDevice> previousInput_;
    std::unique_ptr<host::WaveOutDevice> previousOutput_;
};

TEST_F(WaveAudioTest, RecordsWithoutWaitingStopsExactlyAtItsEndAndSavesRiffWave)
{
    MCIDEVICEID device = 0;
    ASSERT_EQ(host::waveAudioOpenNew(device), 0u);
    ASSERT_EQ(host::waveAudioSetFormat(device, k8Bit22050), 0u);
    // The call returns at once with nothing recorded yet; 1000 is the position in ms at which the
    // recording ends.
    ASSERT_EQ(host::waveAudioRecord(device, 1000), 0u);
    EXPECT_EQ(input_->operations(), std::vector<std::string>{"start 22050 8"});
    clock_.clock().wait(400);
    EXPECT_EQ(mode(device), host::MCI_MODE_RECORD);
    EXPECT_EQ(position(device), 400u);
    // The clock is now at 2400 ms of recording time, well past the end, yet the position must stay
    // at 1000 and the input must have been stopped.
    clock_.clock().wait(2000);
    EXPECT_EQ(mode(device), host::MCI_MODE_STOP);
    EXPECT_EQ(position(device), 1000u);
    EXPECT_EQ(input_->operations().back(), "stop");

    const std::string file = folder_ / "B03P01.WAV";
    ASSERT_EQ(host::waveAudioSave(device, file), 0u);
    ASSERT_EQ(host::waveAudioClose(device), 0u);
    std::vector<uint8_t> golden = {
        'R', 'I', 'F', 'F', 0x46, 0x56, 0, 0, 'W', 'A', 'V', 'E',        // 36 + 22050
        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,                      // PCM, mono
        0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0,                   // 22050 Hz, 22050 B/s, 1, 8 bits
        'd', 'a', 't', 'a', 0x22, 0x56, 0, 0,                             // 22050 bytes
    };
    // One second at one byte a sample. With the gain at unity the samples must match the source
    // byte for byte.
    golden.insert(golden.end(), source.begin(), source.begin() + 22050);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(tools::readFileBytes(file, saved));
    EXPECT_EQ(saved, golden);
}

TEST_F(WaveAudioTest, SavingStopsARecordingWhereTheClockIs)
{
    // 250 ms at 22050 Hz are 5512.5 samples, of which the 5512 whole ones are saved after the
    // 44-byte header. The limit of 30000 ms is never reached.
    const std::vector<uint8_t> saved = record(k8Bit22050, 30000, 250);
    ASSERT_EQ(saved.size(), 44u + 5512u);
    EXPECT_TRUE(std::equal(saved.begin() + 44, saved.end(), source.begin()));
}

TEST_F(WaveAudioTest, AcceptsTheThreeRecordingFormatsOnly)
{
    struct Case {
        host::WaveFormatPcm format;
        bool accepted;
    };
    // The refused rows are stereo, an unsupported rate, 16 bits at the higher rate, and a byte
    // rate that contradicts the sample rate.
    const Case cases[] = {
        {k8Bit22050, true},
        {k16Bit11025, true},
        {k8Bit11025, true},
        {{2, 22050, 44100, 2, 8}, false},
        {{1, 44100, 44100, 1, 8}, false},
        {{1, 22050, 44100, 2, 16}, false},
        {{1, 22050, 11025, 1, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format.samplesPerSec) + " Hz " + std::to_string(c.format.bitsPerSample) +
                     " bits " + std::to_string(c.format.channels) + " channels");
        MCIDEVICEID device = 0;
        ASSERT_EQ(host::waveAudioOpenNew(device), 0u);
        EXPECT_EQ(host::waveAudioSetFormat(device, c.format), c.accepted ? 0u : host::MCIERR_WAVE_SETINPUTUNSUITABLE);
        host::waveAudioClose(device);
    }
    // The 16-bit format records the source's samples widened.
    const std::vector<uint8_t> saved = record(k16Bit11025, 10, 100);
    // The recording ends at 10 ms although the clock runs for 100: 110.25 samples at 11025 Hz, cut
    // to 110 of two bytes each.
    ASSERT_EQ(saved.size(), 44u + 220u);
    // The source runs at twice the rate, so sample i comes from source[2 * i]. Taking 128 off
    // turns the unsigned byte into the signed high byte, the second of each little-endian pair;
    // the low byte is not checked.
    for (size_t i = 0; i < 110; ++i)
        EXPECT_EQ(saved[44 + 2 * i + 1], uint8_t(source[2 * i] - 128)) << i;
}

TEST_F(WaveAudioTest, TheMicrophoneVolumeOfMixer0ScalesWhatIsRecorded)
{
    // The volume control is reached step by step: the wave-in destination, its single source line,
    // then that line's control. Each call needs an id returned by the one before.
    host::HMIXER mixer = 0;
    ASSERT_EQ(host::mixerOpen(mixer, 0), host::MMSYSERR_NOERROR);
    host::MixerLine waveIn, microphone;
    ASSERT_EQ(host::mixerGetLineInfoByType(mixer, host::MIXERLINE_COMPONENTTYPE_DST_WAVEIN, waveIn), 0u);
    ASSERT_EQ(waveIn.connections, 1u);
    ASSERT_EQ(host::mixerGetLineInfoBySource(mixer, waveIn.destination, 0, microphone), 0u);
    EXPECT_EQ(microphone.componentType, host::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
    EXPECT_EQ(microphone.channels, 2u);
    host::MixerControl volume;
    ASSERT_EQ(host::mixerGetLineControlByType(mixer, microphone.lineId, host::MIXERCONTROL_CONTROLTYPE_VOLUME, volume),
              0u);
    EXPECT_EQ(volume.maximum, 65535u);
    // One value for each of the microphone's two channels.
    std::vector<uint32_t> values(2);
    ASSERT_EQ(host::mixerGetControlDetails(mixer, volume.controlId, values), 0u);
    // Unity at the start: what is recorded is the source.
    EXPECT_EQ(values, (std::vector<uint32_t>{65535, 65535}));

    // The recording is mono, so the gain is the mean of the left and right levels: full left and
    // silent right give one half.
    struct Case {
        std::vector<uint32_t> level;
        int numerator;  // of 2
    };
    for (const Case& c : {Case{{0, 0}, 0}, Case{{65535, 0}, 1}, Case{{65535, 65535}, 2}}) {
        ASSERT_EQ(host::mixerSetControlDetails(mixer, volume.controlId, c.level), 0u);
        const std::vector<uint8_t> saved = record(k8Bit22050, 30000, 10);
        ASSERT_EQ(saved.size(), 44u + 220u);
        // Scaling is around 128, the silence of 8-bit samples. At half gain source[1] = 7 gives
        // 128 + (7 - 128) / 2 = 68; the tolerance of 1 leaves room for rounding.
        for (size_t i = 0; i < 220; ++i)
            EXPECT_NEAR(saved[44 + i], 128 + (int(source[i]) - 128) * c.numerator / 2, 1) << i;
    }
    EXPECT_EQ(host::mixerClose(mixer), 0u);
    EXPECT_EQ(host::mixerGetControlDetails(mixer, volume.controlId, values), host::MMSYSERR_INVALHANDLE);
}

TEST_F(WaveAudioTest, PlaysA16BitFileAt11025ThroughTheWaveOutput)
{
    std::vector<uint8_t> samples;
    std::vector<uint8_t> expect;
    for (int i = 0; i < 5000; ++i) {
        // A rising ramp that wraps around the 16-bit range. The output is expected to get the high
        // byte made unsigned: i = 3 gives -32477, whose high byte is -127, so 1 is played.
        const int16_t v = int16_t((i * 97) % 65536 - 32768);
        samples.insert(samples.end(), {uint8_t(v & 0xFF), uint8_t(uint16_t(v) >> 8)});
        expect.push_back(uint8_t((v >> 8) + 128));
    }
    const std::string file = folder_ / "sixteen.wav";
    ASSERT_TRUE(tools::writeFileBytes(file, tools::writePcmWave(monoPcm(11025, 16, samples))));

    MCIDEVICEID device = 0;
    ASSERT_EQ(host::waveAudioOpenFile(file, device), 0u);
    EXPECT_EQ(mode(device), host::MCI_MODE_STOP);
    ASSERT_EQ(host::waveAudioSeekToStart(device), 0u);
    ASSERT_EQ(host::waveAudioPlay(device), 0u);
    EXPECT_EQ(output_->operations().front(), "open 11025");
    EXPECT_EQ(mode(device), host::MCI_MODE_PLAY);
    EXPECT_EQ(position(device), 0u);
    // The output is busy while the file plays.
    MCIDEVICEID other = 0;
    ASSERT_EQ(host::waveAudioOpenFile(file, other), 0u);
    EXPECT_EQ(host::waveAudioPlay(other), host::MCIERR_WAVE_OUTPUTSINUSE);
    // Closing the refused device must leave the first one's output open, as it is still playing
    // below.
    host::waveAudioClose(other);

    output_->complete(1);
    // One completed buffer holds 2048 samples, and the division drops the fraction: 185 ms.
    EXPECT_EQ(position(device), 2048u * 1000 / 11025);
    output_->completeAll();
    EXPECT_EQ(mode(device), host::MCI_MODE_STOP);
    EXPECT_EQ(output_->played(), expect);
    EXPECT_FALSE(output_->isOpen());

    // Stopped half-way, the output closes at once.
    ASSERT_EQ(host::waveAudioPlay(device), 0u);
    output_->complete(1);
    ASSERT_EQ(host::waveAudioStop(device), 0u);
    EXPECT_EQ(mode(device), host::MCI_MODE_STOP);
    EXPECT_FALSE(output_->isOpen());
    EXPECT_EQ(host::waveAudioClose(device), 0u);
}

TEST_F(WaveAudioTest, ErrorsHaveTextsOfTheirOwn)
{
    std::string text;
    MCIDEVICEID device = 0;
    const std::string garbage = folder_ / "garbage.wav";
    // A RIFF tag that breaks off after six bytes, so the file exists but cannot be read as a wave.
    ASSERT_TRUE(tools::writeFileBytes(garbage, {'R', 'I', 'F', 'F', 0, 0}));
    EXPECT_EQ(host::waveAudioOpenFile(folder_ / "missing.wav", device), host::MCIERR_FILE_NOT_FOUND);
    // A failed open leaves the id at zero.
    EXPECT_EQ(device, 0u);
    EXPECT_EQ(host::waveAudioOpenFile(garbage, device), host::MCIERR_INVALID_FILE);
    EXPECT_EQ(host::waveAudioPlay(12345), host::MCIERR_INVALID_DEVICE_ID);

    ASSERT_EQ(host::waveAudioOpenNew(device), 0u);
    ASSERT_EQ(host::waveAudioRecord(device, 100), 0u);
    EXPECT_EQ(host::waveAudioSave(device, folder_ / "no-folder/B00P00.WAV"), host::MCIERR_FILE_NOT_SAVED);
    host::waveAudioClose(device);

    // Without an input device the open itself is refused, before any format is set.
    input_->setDeviceCount(0);
    EXPECT_EQ(host::waveAudioOpenNew(device), host::MCIERR_WAVE_INPUTSUNSUITABLE);

    for (host::MCIERROR code :
         {host::MCIERR_INVALID_DEVICE_ID, host::MCIERR_UNSUPPORTED_FUNCTION, host::MCIERR_FILE_NOT_FOUND,
          host::MCIERR_INVALID_FILE, host::MCIERR_FILE_NOT_SAVED, host::MCIERR_WAVE_OUTPUTSINUSE,
          host::MCIERR_WAVE_OUTPUTSUNSUITABLE, host::MCIERR_WAVE_INPUTSUNSUITABLE,
          host::MCIERR_WAVE_SETINPUTUNSUITABLE}) {
        // Cleared each time, so that a text left from the previous code cannot pass for this
        // one's.
        text.clear();
        EXPECT_TRUE(host::mciGetErrorString(code, text)) << code;
        EXPECT_FALSE(text.empty());
    }
    EXPECT_FALSE(host::mciGetErrorString(0, text));
    EXPECT_FALSE(host::mciGetErrorString(999, text));
}

} // namespace
