#pragma once
// Converts PCM samples between the forms the wave devices use: stereo is
// mixed down to mono, 16-bit signed and 8-bit unsigned samples are turned
// into each other, and the rate is changed by taking the nearest earlier
// sample (samples at the same rate pass unchanged).
#include <cstdint>
#include <vector>

#include "formats/pcmwave.h"

namespace host {

// Mono samples of bits (8 or 16) at rate, from the wave's frames.
std::vector<uint8_t> convertPcm(const formats::PcmWave& wave, int bits, uint32_t rate);

} // namespace host
