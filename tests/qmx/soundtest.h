#pragma once
// Shared ground of the mixer's and the lip-sync tests: the test wave device
// and the virtual clock in place, one container standing for the seven data
// files with the WAVE and lip-sync resources a test writes, the mixer and
// the track buffer started, and the toy program's hooks.
#include "qmxtest.h"
#include "toyprogram.h"

#include "lipsutil.h"
#include "wsndfile.h"

#include "host/audio/test/testwavedevice.h"
#include "host/system/clock.h"
#include "tools/lib/lips_writer.h"
#include "tools/lib/sound_writer.h"

#include <memory>
#include <optional>

namespace soundtest {

// A WAVE resource of these samples; a header size other than theirs when
// given.
inline std::vector<uint8_t> wave(const std::vector<uint8_t>& samples, uint32_t rate = 11025,
                                 std::optional<uint32_t> headerSize = std::nullopt)
{
    std::vector<uint8_t> out = tools::writeWave(samples, rate);
    if (headerSize)
        lebytes::put32(out, 40, *headerSize);
    return out;
}

// n samples, sample i = f(i).
template <typename F>
std::vector<uint8_t> samples(size_t n, F f)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(f(i));
    return out;
}

class SoundFixture : public qmxtest::QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        toy::reset();
        previousClock_ = host::useClock(std::make_unique<host::VirtualClock>());
        auto device = std::make_unique<host::TestWaveOutDevice>();
        device_ = device.get();
        previousDevice_ = host::useWaveOutDevice(std::move(device));
        gSoundFlag = 1;
        QMXInitResource();
        smInit();
        SetupLIPS();
    }

    void TearDown() override
    {
        FreeLIPS();
        QMXMusicFree();
        smEnd();
        ClearLIPS();
        gSoundFlag = 1;
        for (int16_t& file : DLLInfo)
            file = 0;
        host::useWaveOutDevice(std::move(previousDevice_));
        host::useClock(std::move(previousClock_));
        toy::clear();
        QmxTest::TearDown();
    }

    // The resources as every data file, read in units of one byte unless
    // they are too large for that.
    void data(const std::vector<tools::ContainerResource>& resources, bool exact = true)
    {
        tools::ContainerOptions options;
        if (exact)
            options.alignShift = 0;
        const std::string path = folder_.write("DATA.DAT", qmxtest::buildContainer(resources, options));
        const int16_t file = xLoadLibrary(path.c_str());
        ASSERT_NE(file, 0);
        for (int16_t& each : DLLInfo)
            each = file;
    }

    // The bytes of every buffer written so far, in order.
    std::vector<uint8_t> heard() const
    {
        std::vector<uint8_t> out;
        for (const auto& write : device_->writes())
            out.insert(out.end(), write.bytes.begin(), write.bytes.end());
        return out;
    }

    std::vector<size_t> lengths() const
    {
        std::vector<size_t> out;
        for (const auto& write : device_->writes())
            out.push_back(write.bytes.size());
        return out;
    }

    // Plays everything to its end: the device completes what is queued
    // and the pump goes on until both channels are silent.
    void playOut()
    {
        for (int i = 0; i < 1000 && (sndIsThisPlaying(0) || sndIsThisPlaying(1)); ++i) {
            device_->completeAll();
            sndDoTimeSlice();
        }
        ASSERT_FALSE(sndIsThisPlaying(0) || sndIsThisPlaying(1));
    }

    host::TestWaveOutDevice* device_ = nullptr;
    qmxtest::Folder folder_;

private:
    std::unique_ptr<host::Clock> previousClock_;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

} // namespace soundtest
