/*
 * Hands out recorded sound at the pace of the host clock. start converts the wave to the capture's
 * format and notes the time; each take appends the samples that have come due since the last one,
 * first from the wave and then as silence.
 */
#include "host/audio/pacedwavein.h"

#include <fstream>
#include <iterator>

#include "host/audio/pcmconvert.h"
#include "host/system/clock.h"

namespace host {

PacedWaveInDevice::PacedWaveInDevice(const char* name, std::optional<formats::PcmWave> wave)
    : name_(name), wave_(std::move(wave))
{
}

bool PacedWaveInDevice::start(const WaveInFormat& format)
{
    // A refused format leaves a capture already running as it was.
    if (format.rate == 0 || (format.bits != 8 && format.bits != 16))
        return false;
    format_ = format;
    samples_ = wave_ ? convertPcm(*wave_, format.bits, format.rate) : std::vector<uint8_t>();
    started_ = true;
    startedAt_ = clock().milliseconds();
    given_ = 0;
    return true;
}

void PacedWaveInDevice::take(std::vector<uint8_t>& out)
{
    if (!started_)
        return;
    // Reckoned from the start, so rounding does not add up: at 11025, 50 ms makes 551 samples due
    // and 100 ms 1102.
    const uint64_t due = uint64_t(clock().milliseconds() - startedAt_) * format_.rate / 1000;
    if (due <= given_)
        return;
    const size_t width = size_t(format_.bits / 8);
    const size_t from = size_t(given_) * width;
    const size_t to = size_t(due) * width;
    const size_t held = samples_.size();
    if (from < held)
        out.insert(out.end(), samples_.begin() + std::ptrdiff_t(from), samples_.begin() + std::ptrdiff_t(std::min(to, held)));
    // Fills only what lies past the wave: with 1000 bytes held, a take from 800 to 1200 gets 200
    // of each. Silence is 128 in 8-bit samples and 0 in 16-bit ones.
    if (to > held)
        out.insert(out.end(), to - std::max(from, held), format_.bits == 8 ? uint8_t(128) : uint8_t(0));
    given_ = due;
}

std::unique_ptr<WaveInDevice> makeFileWaveInDevice(const std::string& hostPath, std::string& error)
{
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        error = hostPath + ": cannot be read";
        return nullptr;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    formats::PcmWave wave;
    if (!formats::readPcmWave(formats::ByteView{bytes.data(), bytes.size()}, wave, error)) {
        error = hostPath + ": " + error;
        return nullptr;
    }
    return std::make_unique<PacedWaveInDevice>("file", std::move(wave));
}

} // namespace host
