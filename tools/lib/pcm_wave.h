#pragma once
// Reads the PCM samples of a RIFF WAVE file: 8 or 16 bits, mono or stereo.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PcmWave {
    uint32_t rate = 0;
    int bits = 0;
    int channels = 0;
    std::vector<uint8_t> data;
};

// False, with the reason in error, for anything else.
bool readPcmWave(const std::vector<uint8_t>& file, PcmWave& wave, std::string& error);

} // namespace tools
