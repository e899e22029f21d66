#include "tools/lib/pcm_wave.h"

#include <cstring>

#include "formats/bytes.h"

namespace tools {

bool readPcmWave(const std::vector<uint8_t>& file, PcmWave& wave, std::string& error)
{
    const formats::ByteView bytes{file.data(), file.size()};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint64_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t size = *formats::readU32(bytes, at + 4);
        const std::optional<formats::ByteView> body = bytes.sub(at + 8, size);
        if (!body)
            break;
        const uint8_t* id = file.data() + at;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            const uint16_t tag = *formats::readU16(*body, 0);
            wave.channels = *formats::readU16(*body, 2);
            wave.rate = *formats::readU32(*body, 4);
            wave.bits = *formats::readU16(*body, 14);
            if (tag != 1 || (wave.bits != 8 && wave.bits != 16) || (wave.channels != 1 && wave.channels != 2)) {
                error = "only 8 or 16-bit PCM, mono or stereo";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0 && haveFormat) {
            wave.data.assign(body->data, body->data + body->size);
            wave.data.resize(wave.data.size() - wave.data.size() % size_t(wave.bits / 8 * wave.channels));
            return true;
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    error = "no format or no data";
    return false;
}

} // namespace tools
