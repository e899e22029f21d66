#pragma once
// Writes sound data as the engine reads it: RIFF WAVE files (8-bit unsigned
// mono PCM) and Sound Manager "snd " resources of format 1 or 2, with the
// standard or the extended sample header.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct RiffChunk {
    std::string id;  // four characters
    std::vector<uint8_t> data;
};

struct WaveOptions {
    // Extra chunks before "fmt " and between "fmt " and "data".
    std::vector<RiffChunk> beforeFormat;
    std::vector<RiffChunk> afterFormat;
};

std::vector<uint8_t> writeWave(const std::vector<uint8_t>& samples, uint32_t rate,
                               const WaveOptions& options = WaveOptions());

// format 1 or 2; rate below 65536 (stored as 16.16 fixed point).
std::vector<uint8_t> writeSnd(const std::vector<uint8_t>& samples, uint32_t rate, int format = 1,
                              bool extendedHeader = false);

} // namespace tools
