#include "tools/lib/pcm_wave.h"

#include <cstring>

#include "formats/bytes.h"
#include "tools/lib/byte_fields.h"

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

namespace tools {

std::vector<uint8_t> writePcmWave(const PcmWave& wave)
{
    const uint32_t align = uint32_t(wave.bits / 8 * wave.channels);
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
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
