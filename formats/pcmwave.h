#pragma once
// RIFF WAVE files of PCM samples: 8-bit unsigned or 16-bit signed, mono or
// stereo, at any rate. The chunks are walked in order; the first "fmt " and
// the first "data" after it count, and a data chunk longer than the file
// holds is taken as far as the file goes.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.h"

namespace formats {

struct PcmWave {
    uint32_t rate = 0;
    int bits = 0;
    int channels = 0;
    // Whole frames only.
    std::vector<uint8_t> data;
};

// False, with the reason in error, for anything else.
bool readPcmWave(ByteView file, PcmWave& wave, std::string& error);

} // namespace formats
