#pragma once
// Writes movie files in the format the movie trinket plays: 8-bit frames
// with their palettes and up to seven raw PCM sound tracks. The video is
// coded simply: every 4 x 4 block of every frame is a full block, its pixel
// pairs coded with one balanced tree built over the pairs the whole movie
// uses. A palette is stored with a frame when it differs from the previous
// frame's (always with the first).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SmkFrame {
    // width x height indexes, rows packed.
    std::vector<uint8_t> indexes;
    // 256 entries of red, green, blue. Components are stored in 6 bits:
    // smkLevel gives what a value becomes.
    std::array<uint8_t, 256 * 3> palette{};
};

struct SmkTrack {
    uint32_t rate = 22050;
    int bits = 8;      // 8 (unsigned) or 16 (signed little-endian)
    int channels = 1;  // 1 or 2
    std::vector<uint8_t> data;
};

struct SmkMovie {
    // Multiples of 4.
    uint32_t width = 0;
    uint32_t height = 0;
    // Hundredths of milliseconds per frame.
    uint32_t frameTime = 10000;
    std::vector<SmkFrame> frames;
    // At most 7; each spread over the frames.
    std::vector<SmkTrack> tracks;
};

// The 8-bit component the reader gives for the stored 6-bit level nearest v.
uint8_t smkLevel(uint8_t v);

// False, with the reason in error, for a movie that cannot be written.
bool writeSmk(const SmkMovie& movie, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
