#pragma once
// The test wave input: a wave the test gives (or silence), paced on the host
// clock as the file source is, with a device count the test sets (0: the
// machine has no capture device, and every start fails) and a record of the
// formats each capture started with ("start 22050 8", "stop").
#include <string>
#include <vector>

#include "host/audio/pacedwavein.h"

namespace host {

class TestWaveInDevice : public PacedWaveInDevice {
public:
    explicit TestWaveInDevice(std::optional<formats::PcmWave> wave = std::nullopt)
        : PacedWaveInDevice("test", std::move(wave))
    {
    }

    int deviceCount() override { return deviceCount_; }
    bool start(const WaveInFormat& format) override
    {
        operations_.push_back("start " + std::to_string(format.rate) + " " + std::to_string(format.bits));
        return deviceCount_ > 0 && PacedWaveInDevice::start(format);
    }
    void stop() override
    {
        if (isStarted())
            operations_.push_back("stop");
        PacedWaveInDevice::stop();
    }

    void setDeviceCount(int count) { deviceCount_ = count; }
    const std::vector<std::string>& operations() const { return operations_; }

private:
    int deviceCount_ = 1;
    std::vector<std::string> operations_;
};

} // namespace host
