/*
 * Turns the audio tracks picked by the open flags into one soundtrack held in memory. It opens the
 * file on its own, apart from the video's reader, matches audio streams to track numbers through
 * the movie header, decodes the chosen ones together and adds them up.
 */
#include "host/media/ffmpeg/soundtrack_decoder.h"

#include <algorithm>
#include <vector>

#include "host/media/ffmpeg/audio_tracks.h"
#include "host/media/ffmpeg/ffmpeg_input.h"
#include "host/media/movie_header.h"
#include "host/media/movie.h"

namespace host {

std::unique_ptr<Soundtrack> decodeSoundtrack(const std::string& hostPath, uint32_t flags, uint64_t maxMs)
{
    if ((flags & kMovieAllTracks) == 0)
        return nullptr;
    const std::optional<MovieFileHeader> header = readMovieHeader(hostPath);
    FormatContext format = openMovieInput(hostPath);
    if (!header || !format)
        return nullptr;
    // FFmpeg makes a stream for each track present, in track order.
    const std::vector<int>& present = header->tracks;
    std::vector<AudioTrack> tracks;
    // Zero lets the first track that opens set the rate; later tracks are then resampled to it, so
    // their samples line up for mixing.
    uint32_t rate = 0;
    size_t audioIndex = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream& stream = *format->streams[i];
        stream.discard = AVDISCARD_ALL;
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // Unchosen audio streams are counted too, to stay in step with the header's list. With
        // tracks 0 and 2 present, the second audio stream is tested against 0x2000 << 2 = 0x8000.
        const size_t n = audioIndex++;
        if (n >= present.size() || (flags & (kMovieTrackFlag0 << present[n])) == 0)
            continue;
        if (std::optional<AudioTrack> track = openAudioTrack(stream, rate))
            tracks.push_back(std::move(*track));
    }
    if (tracks.empty())
        return nullptr;

    decodeAudioTracks(*format, tracks, uint64_t(rate) * maxMs / 1000);
    size_t longest = 0;
    for (const AudioTrack& track : tracks)
        longest = std::max(longest, track.samples.size());
    if (longest == 0)
        return nullptr;
    std::vector<int16_t> mix(longest, 0);
    if (tracks.size() == 1) {
        mix = std::move(tracks.front().samples);
    } else {
        // Sums are kept in 32 bits and clamped only once complete: 30000 + 10000 gives 32767
        // instead of wrapping. Shorter tracks add nothing past their end.
        std::vector<int32_t> sum(longest, 0);
        for (const AudioTrack& track : tracks)
            for (size_t i = 0; i < track.samples.size(); ++i)
                sum[i] += track.samples[i];
        for (size_t i = 0; i < longest; ++i)
            mix[i] = int16_t(std::clamp(sum[i], -32768, 32767));
    }
    return std::make_unique<Soundtrack>(rate, std::move(mix));
}

} // namespace host
