#pragma once
// The test wave device as the chosen device for a scope.
#include <memory>

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"

namespace hosttest {

class TestDeviceScope {
public:
    TestDeviceScope()
    {
        auto owned = std::make_unique<host::TestWaveOutDevice>();
        device_ = owned.get();
        previous_ = host::useWaveOutDevice(std::move(owned));
    }
    ~TestDeviceScope() { host::useWaveOutDevice(std::move(previous_)); }
    host::TestWaveOutDevice& device() { return *device_; }

private:
    host::TestWaveOutDevice* device_;
    std::unique_ptr<host::WaveOutDevice> previous_;
};

} // namespace hosttest
