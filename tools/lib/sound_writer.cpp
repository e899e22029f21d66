#include "tools/lib/sound_writer.h"

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

void putTag(std::vector<uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(i < id.size() ? id[i] : ' '));
}

void putChunk(std::vector<uint8_t>& out, const RiffChunk& chunk)
{
    putTag(out, chunk.id);
    appendLE32(out, static_cast<uint32_t>(chunk.data.size()));
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
}

} // namespace

std::vector<uint8_t> writeWave(const std::vector<uint8_t>& samples, uint32_t rate, const WaveOptions& options)
{
    RiffChunk format{"fmt ", {}};
    appendLE16(format.data, 1);     // PCM
    appendLE16(format.data, 1);     // mono
    appendLE32(format.data, rate);  // samples per second
    appendLE32(format.data, rate);  // bytes per second
    appendLE16(format.data, 1);     // block align
    appendLE16(format.data, 8);     // bits per sample

    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    for (const RiffChunk& chunk : options.beforeFormat)
        putChunk(body, chunk);
    putChunk(body, format);
    for (const RiffChunk& chunk : options.afterFormat)
        putChunk(body, chunk);
    putChunk(body, RiffChunk{"data", samples});

    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    appendLE32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> writeSnd(const std::vector<uint8_t>& samples, uint32_t rate, int format, bool extendedHeader)
{
    std::vector<uint8_t> out;
    appendBE16(out, static_cast<uint32_t>(format));
    if (format == 1) {
        appendBE16(out, 1);           // one data format
        appendBE16(out, 5);           // sampled sound
        appendBE32(out, 0x80);        // mono
    } else {
        appendBE16(out, 0);           // reference count
    }
    const uint32_t headerAt = format == 1 ? 20 : 14;
    appendBE16(out, 1);               // one command
    appendBE16(out, 0x8051);          // buffer command, data offset follows
    appendBE16(out, 0);
    appendBE32(out, headerAt);

    const uint32_t count = static_cast<uint32_t>(samples.size());
    appendBE32(out, 0);               // samples follow the header
    appendBE32(out, extendedHeader ? 1 : count);  // channels or length
    appendBE32(out, rate << 16);      // 16.16 fixed point
    appendBE32(out, 0);               // loop start
    appendBE32(out, 0);               // loop end
    out.push_back(extendedHeader ? 0xFF : 0x00);  // encoding
    out.push_back(60);             // base frequency
    if (extendedHeader) {
        appendBE32(out, count);       // frames
        out.resize(out.size() + 10, 0);  // sample rate as an 80-bit float: not read
        appendBE32(out, 0);           // marker chunk
        appendBE32(out, 0);           // instrument chunks
        appendBE32(out, 0);           // AES recording
        appendBE16(out, 8);           // sample size
        out.resize(headerAt + 64, 0);
    }
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

} // namespace tools
