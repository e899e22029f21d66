#pragma once
// Movies for the media tests, written by the movie writer into a temporary
// folder, and the clock and audio device they play against.
#include <memory>
#include <string>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "host/system/clock.h"
#include "tests/host/temp_folder.h"
#include "tests/host/virtual_clock_scope.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/smk_writer.h"

namespace mediatest {

// A palette whose entry i is (4i, 255 - 4i, seed * 8 + i), all of them
// values the format stores exactly.
inline std::array<uint8_t, 768> palette(int seed)
{
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[size_t(i) * 3] = tools::smkLevel(uint8_t(4 * i));
        p[size_t(i) * 3 + 1] = tools::smkLevel(uint8_t(255 - 4 * i));
        p[size_t(i) * 3 + 2] = tools::smkLevel(uint8_t(seed * 8 + i));
    }
    return p;
}

// Frames of width x height with a moving square over a gradient; the
// palette changes on the frames listed.
inline tools::SmkMovie movingSquare(uint32_t width, uint32_t height, int frames,
                                    const std::vector<int>& paletteChanges = {})
{
    tools::SmkMovie movie;
    movie.width = width;
    movie.height = height;
    int seed = 0;
    for (int f = 0; f < frames; ++f) {
        tools::SmkFrame frame;
        frame.indexes.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                frame.indexes[y * width + x] = uint8_t((x + 3 * y) % 251);
        const uint32_t sx = uint32_t(f * 5) % (width - 6);
        const uint32_t sy = uint32_t(f * 3) % (height - 5);
        for (uint32_t y = sy; y < sy + 5; ++y)
            for (uint32_t x = sx; x < sx + 6; ++x)
                frame.indexes[y * width + x] = uint8_t(200 + f % 50);
        for (int change : paletteChanges)
            if (change == f)
                ++seed;
        frame.palette = palette(seed);
        movie.frames.push_back(std::move(frame));
    }
    return movie;
}

inline std::string writeMovie(const hosttest::TempFolder& folder, const std::string& name,
                              const tools::SmkMovie& movie)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::writeSmk(movie, bytes, error))
        return "";
    const std::string path = folder / name;
    tools::writeFileBytes(path, bytes);
    return path;
}

// The test audio device as the chosen one, for the scope.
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

} // namespace mediatest
