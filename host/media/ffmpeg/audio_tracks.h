#pragma once
// The audio streams of a file FFmpeg has opened, each decoded whole into
// interleaved stereo 16-bit samples at one rate.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/media/ffmpeg/ffmpeg_input.h"

struct SwrContext;

namespace host {

struct ResamplerFreer {
    void operator()(SwrContext* s) const;
};
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

struct AudioTrack {
    int stream = -1;
    CodecContext codec;
    Resampler resampler;
    // Mono stays mono through the resampler (which would lower it by 3 dB
    // on its way to two channels) and is doubled here.
    int channels = 2;
    std::vector<int16_t> samples;
    std::vector<int16_t> converted;
    bool full = false;
};

// A decoder and a resampler to rate for an audio stream, whose packets are
// then let through; rate 0 takes the stream's own. Nothing for a stream
// that is not audio, has a rate no sound device plays or cannot be decoded.
std::optional<AudioTrack> openAudioTrack(AVStream& stream, uint32_t& rate);

// Reads the file's packets to its end and decodes each track into its
// samples, up to maxFrames frames a track.
void decodeAudioTracks(AVFormatContext& format, std::vector<AudioTrack>& tracks, uint64_t maxFrames);

} // namespace host
