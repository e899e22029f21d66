#pragma once
// What the sound and mixer tests share: an application object (for the pump
// idle task), the virtual clock, the test wave device, sounds over data
// made by the tools' writers, and an event recorder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "host/system/clock.h"
#include "omapp.h"
#include "omistream.h"
#include "omlink.h"
#include "omwave.h"
#include "tools/lib/sound_writer.h"

namespace soundtest {

// Samples: `blocks` whole blocks of 1024 bytes, block k holding value(k).
inline std::vector<uint8_t> blocks(int count, uint8_t (*value)(int))
{
    std::vector<uint8_t> samples;
    for (int k = 0; k < count; ++k)
        samples.insert(samples.end(), 1024, value(k));
    return samples;
}

inline std::vector<uint8_t> constant(size_t size, uint8_t value)
{
    return std::vector<uint8_t>(size, value);
}

// A sound over its own copy of the data, in a whole memory stream.
class TestSound {
public:
    explicit TestSound(std::vector<uint8_t> data, int32_t preload = 0)
        : data_(std::move(data)),
          stream_(std::make_unique<OMIStreamMem>(static_cast<int32_t>(data_.size()), data_.data())),
          sound_(std::make_unique<OMWaveSound>(stream_.get(), preload))
    {
    }
    static TestSound wave(const std::vector<uint8_t>& samples, uint32_t rate = 11025)
    {
        return TestSound(tools::writeWave(samples, rate));
    }

    OMWaveSound* operator->() const { return sound_.get(); }
    OMWaveSound* get() const { return sound_.get(); }
    // Deleting the sound (as a callback may) before its stream.
    OMWaveSound* release() { return sound_.release(); }

private:
    std::vector<uint8_t> data_;
    std::unique_ptr<OMIStreamMem> stream_;
    std::unique_ptr<OMWaveSound> sound_;
};

// Records "<name> <event>" for each event of the sounds it watches.
class EventLog {
public:
    void watch(OMSound* sound, const std::string& name)
    {
        install(sound, &OMSound::setStartedLink, name + " started");
        install(sound, &OMSound::setStoppedLink, name + " stopped");
        install(sound, &OMSound::setPausedLink, name + " paused");
        install(sound, &OMSound::setResumedLink, name + " resumed");
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

private:
    struct Entry {
        EventLog* log;
        std::string line;
    };
    static void record(OMLinkArgument argument)
    {
        Entry* entry = reinterpret_cast<Entry*>(argument);
        entry->log->lines_.push_back(entry->line);
    }
    void install(OMSound* sound, void (OMSound::*setter)(const OMLink*), std::string line)
    {
        entries_.push_back(std::make_unique<Entry>(Entry{this, std::move(line)}));
        // The sound keeps a clone of the link.
        const OMFunctionLink link(&record, reinterpret_cast<OMLinkArgument>(entries_.back().get()));
        (sound->*setter)(&link);
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::string> lines_;
};

// The test device, the virtual clock and an application object for the
// pump; restores the mixer's shared settings afterwards.
class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto clock = std::make_unique<host::VirtualClock>(100000);
        clock_ = clock.get();
        previousClock_ = host::useClock(std::move(clock));
        auto device = std::make_unique<host::TestWaveOutDevice>();
        device_ = device.get();
        previousDevice_ = host::useWaveOutDevice(std::move(device));
        app_ = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
    }
    void TearDown() override
    {
        OMSound::resumeDevice();
        OMSound::openDevice(0);
        OMSound::closeDevice();
        app_.reset();
        host::useWaveOutDevice(std::move(previousDevice_));
        host::useClock(std::move(previousClock_));
    }

    // One pass of the application's idle tasks: the mixer pump.
    void pump() { app_->runIdleHooks(); }
    // Completes n buffers, then pumps.
    void play(size_t n)
    {
        device_->complete(n);
        pump();
    }
    // Plays everything queued until the mixer stops writing.
    void playToEnd()
    {
        pump();
        for (int guard = 0; guard < 10000 && device_->queuedCount() > 0; ++guard)
            play(1);
    }
    // The bytes of the queued buffer at position i, all one value, or -1.
    int queuedValue(size_t i) const
    {
        const std::vector<uint8_t> bytes = device_->queuedBytes(i);
        if (bytes.empty())
            return -1;
        for (uint8_t b : bytes) {
            if (b != bytes.front())
                return -1;
        }
        return bytes.front();
    }
    std::vector<int> queuedValues() const
    {
        std::vector<int> values;
        for (size_t i = 0; i < device_->queuedCount(); ++i)
            values.push_back(queuedValue(i));
        return values;
    }

    host::VirtualClock* clock_ = nullptr;
    host::TestWaveOutDevice* device_ = nullptr;
    std::unique_ptr<OMApp> app_;

private:
    std::unique_ptr<host::Clock> previousClock_;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

} // namespace soundtest
