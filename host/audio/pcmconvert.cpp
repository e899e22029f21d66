/*
 * Each output sample is computed on its own: its index is mapped back to a source frame, whose
 * channels are averaged into one signed 16-bit value and stored at the target width.
 */
#include "host/audio/pcmconvert.h"

namespace host {

namespace {

// Frame i of the wave as one signed 16-bit value.
int32_t monoSample(const formats::PcmWave& wave, size_t i)
{
    int32_t sum = 0;
    for (int c = 0; c < wave.channels; ++c) {
        if (wave.bits == 8) {
            // Unsigned 8-bit is centred on 128: 0 becomes -32768, 255 becomes 32512.
            sum += (int32_t(wave.data[i * size_t(wave.channels) + size_t(c)]) - 128) * 256;
        } else {
            const size_t at = (i * size_t(wave.channels) + size_t(c)) * 2;
            sum += int16_t(uint16_t(wave.data[at] | wave.data[at + 1] << 8));
        }
    }
    return sum / wave.channels;
}

} // namespace

std::vector<uint8_t> convertPcm(const formats::PcmWave& wave, int bits, uint32_t rate)
{
    std::vector<uint8_t> out;
    if (wave.channels <= 0 || wave.rate == 0 || rate == 0 || (wave.bits != 8 && wave.bits != 16))
        return out;
    // The division drops a trailing partial frame.
    const size_t frames = wave.data.size() / (size_t(wave.bits / 8) * size_t(wave.channels));
    const size_t count = size_t(uint64_t(frames) * rate / wave.rate);
    out.resize(count * size_t(bits / 8));
    for (size_t i = 0; i < count; ++i) {
        // Rounding down here and in count keeps from below frames; doubling the rate maps i = 5 to
        // frame 2.
        const size_t from = rate == wave.rate ? i : size_t(uint64_t(i) * wave.rate / rate);
        const int32_t v = monoSample(wave, from);
        if (bits == 8) {
            out[i] = uint8_t((v >> 8) + 128);
        } else {
            out[2 * i] = uint8_t(v & 0xFF);
            out[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
        }
    }
    return out;
}

} // namespace host
