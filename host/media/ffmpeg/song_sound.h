#pragma once
// The sound tracks ('soun' media) of a song file, read through FFmpeg's
// reader of big-endian atom files (which skips the music tracks) and decoded
// whole at one rate, a track apart so that each keeps its own volume.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct SongSound {
    // The track's index in the file (tracks in file order, music included).
    int track = 0;
    // Interleaved stereo samples at the rate asked for.
    std::vector<int16_t> samples;
};

// The sound tracks among the first maxTracks that decode, each kept up to
// maxMs; empty when there are none or the file cannot be read.
std::vector<SongSound> decodeSongSounds(const std::string& hostPath, uint32_t rate, int maxTracks, uint64_t maxMs);

} // namespace host
