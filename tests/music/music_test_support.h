#pragma once
// What the music tests share: the test audio device, the virtual clock, the
// synthesizer's sound measured at a frequency, and songs written by the
// song writer into a temporary folder.
#include <cmath>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "tests/host/temp_folder.h"
#include "tests/host/test_device_scope.h"
#include "tests/host/virtual_clock_scope.h"

namespace musictest {

// The power of one channel of stereo samples at a frequency (Goertzel).
inline double powerAt(const std::vector<int16_t>& stereo, double frequency, double rate)
{
    const double w = 2 * M_PI * frequency / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        const double s = stereo[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Mean square of the samples: under 10 is silence (the synthesizer's
// dither), over 10000 a sound.
inline double energy(const std::vector<int16_t>& samples)
{
    double e = 0;
    for (int16_t s : samples)
        e += double(s) * s;
    return samples.empty() ? 0 : e / double(samples.size());
}

using hosttest::TestDeviceScope;

} // namespace musictest
