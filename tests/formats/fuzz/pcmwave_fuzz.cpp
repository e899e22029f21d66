// libFuzzer target: a RIFF WAVE file read as PCM, then converted as the wave
// input and the waveaudio device convert it.
#include "formats/pcmwave.h"
#include "host/audio/pcmconvert.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    formats::PcmWave wave;
    std::string error;
    if (!formats::readPcmWave(formats::ByteView{data, size}, wave, error))
        return 0;
    if (wave.data.size() % size_t(wave.bits / 8 * wave.channels) != 0)
        std::abort();
    // Rates far apart would only make large outputs.
    if (wave.rate > 200000 || wave.data.size() > 100000)
        return 0;
    const uint64_t frames = wave.data.size() / size_t(wave.bits / 8 * wave.channels);
    if (host::convertPcm(wave, 8, 22050).size() != frames * 22050 / wave.rate)
        std::abort();
    if (host::convertPcm(wave, 16, 11025).size() != frames * 11025 / wave.rate * 2)
        std::abort();
    return 0;
}
