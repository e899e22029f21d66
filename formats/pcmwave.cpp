/*
 * Walks the chunks of a RIFF WAVE file once, taking the format first and then the samples, whose
 * frame size depends on it. On failure wave may already hold format fields, so it counts only
 * after true.
 */
#include "formats/pcmwave.h"

#include <algorithm>
#include <cstring>

namespace formats {

bool readPcmWave(ByteView file, PcmWave& wave, std::string& error)
{
    if (file.size < 12 || std::memcmp(file.data, "RIFF", 4) != 0 || std::memcmp(file.data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint64_t at = 12;
    while (at + 8 <= file.size) {
        const uint32_t size = *readU32(file, at + 4);
        const uint8_t* id = file.data + at;
        if (std::memcmp(id, "fmt ", 4) == 0 && !haveFormat) {
            const std::optional<ByteView> body = file.sub(at + 8, size);
            // A cut or short format chunk ends the walk and is reported by the error at the
            // bottom.
            if (!body || size < 16)
                break;
            const uint16_t tag = *readU16(*body, 0);
            wave.channels = *readU16(*body, 2);
            wave.rate = *readU32(*body, 4);
            wave.bits = *readU16(*body, 14);
            if (tag != 1 || (wave.bits != 8 && wave.bits != 16) || (wave.channels != 1 && wave.channels != 2) ||
                wave.rate == 0) {
                error = "only 8 or 16-bit PCM, mono or stereo";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0 && haveFormat) {
            // A recorder that stopped early may leave the size too large.
            const size_t length = size_t(std::min<uint64_t>(size, file.size - (at + 8)));
            wave.data.assign(file.data + at + 8, file.data + at + 8 + length);
            // Drops a partial last frame: 16-bit stereo has 4-byte frames, so 4099 bytes become
            // 4096. The format check guarantees a nonzero divisor.
            wave.data.resize(wave.data.size() - wave.data.size() % size_t(wave.bits / 8 * wave.channels));
            return true;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + uint64_t(size) + (size & 1);
    }
    error = "no format or no data";
    return false;
}

} // namespace formats
