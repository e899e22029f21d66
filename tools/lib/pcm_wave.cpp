/*
 * Wraps the shared WAVE reader for byte vectors, and builds mono samples and complete RIFF files
 * from samples in memory.
 */
#include "tools/lib/pcm_wave.h"

#include "tools/lib/byte_fields.h"

namespace tools {

bool readPcmWave(const std::vector<uint8_t>& file, PcmWave& wave, std::string& error)
{
    return formats::readPcmWave(formats::ByteView{file.data(), file.size()}, wave, error);
}

PcmWave monoPcm(uint32_t rate, int bits, std::vector<uint8_t> data)
{
    PcmWave wave;
    wave.rate = rate;
    wave.bits = bits;
    wave.channels = 1;
    wave.data = std::move(data);
    return wave;
}

} // namespace tools

namespace tools {

std::vector<uint8_t> writePcmWave(const PcmWave& wave)
{
    // Bytes per sample frame: 16-bit stereo gives 16 / 8 * 2 = 4.
    const uint32_t align = uint32_t(wave.bits / 8 * wave.channels);
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36, so 100 sample bytes give 136.
    appendLE32(out, uint32_t(36 + wave.data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    appendLE32(out, 16);
    appendLE16(out, 1);
    appendLE16(out, uint32_t(wave.channels));
    appendLE32(out, wave.rate);
    appendLE32(out, wave.rate * align);
    appendLE16(out, align);
    appendLE16(out, uint32_t(wave.bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendLE32(out, uint32_t(wave.data.size()));
    out.insert(out.end(), wave.data.begin(), wave.data.end());
    return out;
}

} // namespace tools
