/*
 * Makes sine tones whose pitch follows from an id and whose length follows from a role or a text,
 * and wraps samples as a WAVE.
 */
#include "tools/lib/media_tone.h"

#include "tools/lib/sound_writer.h"

#include <cmath>
#include <sstream>

namespace tools {

int toneLengthMs(ToneRole role)
{
    switch (role) {
    case ToneRole::Speech: return 600;
    case ToneRole::Music: return 3000;
    default: return 150;
    }
}

std::vector<uint8_t> toneSamples(int id, int ms)
{
    // The second modulo brings negative ids into 0 to 23: -1 gives 23.
    const int step = ((id % 24) + 24) % 24;
    const double frequency = 220.0 * std::pow(2.0, step / 12.0);
    // ms must not be negative. 150 ms give 1653750 / 1000 = 1653 samples.
    const size_t count = size_t(int64_t(ms) * kDemoSoundRate / 1000);
    std::vector<uint8_t> samples(count);
    const double turn = 2 * M_PI * frequency / kDemoSoundRate;
    for (size_t i = 0; i < count; ++i)
        samples[i] = uint8_t(128 + std::lround(64 * std::sin(turn * double(i))));
    return samples;
}

int speechToneMs(const std::string& text)
{
    std::istringstream words(text);
    int count = 0;
    for (std::string w; words >> w;)
        ++count;
    return 400 * count + 200;
}

std::vector<uint8_t> demoWave(const std::vector<uint8_t>& samples)
{
    return writeWave(samples, kDemoSoundRate);
}

} // namespace tools
