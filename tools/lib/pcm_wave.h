#pragma once
// Reads the PCM samples of a RIFF WAVE file: 8 or 16 bits, mono or stereo.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pcmwave.h"

namespace tools {

using formats::PcmWave;

// False, with the reason in error, for anything else.
bool readPcmWave(const std::vector<uint8_t>& file, PcmWave& wave, std::string& error);
// Mono samples of bits (8 or 16) at rate.
PcmWave monoPcm(uint32_t rate, int bits, std::vector<uint8_t> data);
// The RIFF WAVE file of the samples.
std::vector<uint8_t> writePcmWave(const PcmWave& wave);

} // namespace tools
