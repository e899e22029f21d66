#include "tools/lib/media_lips.h"

#include "tools/lib/pcm_wave.h"

#include <algorithm>

namespace tools {

namespace {

// The mouth for a window whose squared distances from 128 add up to sum
// over n samples, in whole numbers: r < 2 is sum < 4 n, and floor(r / 8) >= k
// is sum >= 64 k^2 n.
int16_t mouthOf(uint64_t sum, uint64_t n)
{
    if (sum < 4 * n)
        return 1;
    int k = 0;
    while (k < 6 && sum >= 64 * uint64_t(k + 1) * uint64_t(k + 1) * n)
        ++k;
    return int16_t(2 + k);
}

} // namespace

LipsTrack lipsOfSamples(const std::vector<uint8_t>& samples, uint16_t aoID)
{
    LipsTrack track;
    track.version = 1;
    track.aoID = aoID;
    for (size_t start = 0; start < samples.size(); start += kLipsWindow) {
        const size_t end = std::min(samples.size(), start + kLipsWindow);
        uint64_t sum = 0;
        for (size_t i = start; i < end; ++i) {
            const int64_t d = int64_t(samples[i]) - 128;
            sum += uint64_t(d * d);
        }
        track.cels.push_back(mouthOf(sum, end - start));
        track.positions.push_back(uint32_t(start));
    }
    track.positions.push_back(uint32_t(samples.size()));
    return track;
}

bool lipsOfWave(const std::vector<uint8_t>& wave, uint16_t aoID, LipsTrack& track, std::string& error)
{
    PcmWave pcm;
    if (!readPcmWave(wave, pcm, error))
        return false;
    if (pcm.channels != 1) {
        error = "the sound is not mono";
        return false;
    }
    std::vector<uint8_t> samples;
    if (pcm.bits == 8) {
        samples = pcm.data;
    } else {
        for (size_t i = 0; i + 1 < pcm.data.size(); i += 2)
            samples.push_back(uint8_t(pcm.data[i + 1] ^ 0x80));
    }
    track = lipsOfSamples(samples, aoID);
    return true;
}

} // namespace tools
