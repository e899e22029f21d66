/*
 * Decodes a song file's audio streams in one pass over its packets and returns those that gave
 * samples, each with its stream index.
 */
#include "host/media/ffmpeg/song_sound.h"

#include "host/media/ffmpeg/audio_tracks.h"
#include "host/media/ffmpeg/ffmpeg_input.h"

namespace host {

std::vector<SongSound> decodeSongSounds(const std::string& hostPath, uint32_t rate, int maxTracks, uint64_t maxMs)
{
    std::vector<SongSound> sounds;
    FormatContext format = openSongInput(hostPath);
    if (!format || rate == 0)
        return sounds;
    // The reader makes a stream for every track, in file order.
    std::vector<AudioTrack> tracks;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream& stream = *format->streams[i];
        // Each stream starts out discarded, and openAudioTrack lets the packets of a usable one
        // through again, so the reader skips the rest.
        stream.discard = AVDISCARD_ALL;
        if (stream.index >= maxTracks)
            continue;
        if (std::optional<AudioTrack> track = openAudioTrack(stream, rate))
            tracks.push_back(std::move(*track));
    }
    if (tracks.empty())
        return sounds;
    // The limit counts stereo frames, not single samples: 44100 Hz and 2000 ms give 88200.
    decodeAudioTracks(*format, tracks, uint64_t(rate) * maxMs / 1000);
    for (AudioTrack& track : tracks)
        if (!track.samples.empty())
            sounds.push_back({track.stream, std::move(track.samples)});
    return sounds;
}

} // namespace host
