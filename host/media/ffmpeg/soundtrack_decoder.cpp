#include "host/media/ffmpeg/soundtrack_decoder.h"

#include <algorithm>
#include <vector>

#include "host/audio/wavedevice.h"
#include "host/media/ffmpeg/ffmpeg_input.h"
#include "host/media/movie_header.h"
#include "host/media/movie.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace host {

namespace {


struct ResamplerFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

struct Track {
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

// Converts a decoded frame (or the resampler's rest, with no frame) and
// appends it; false when the track is full or cannot be converted.
bool append(Track& track, const AVFrame* frame, uint64_t maxFrames)
{
    const int inFrames = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(track.resampler.get(), inFrames);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    const size_t have = track.samples.size() / AudioSource::kChannels;
    if (have + size_t(room) > maxFrames) {
        track.full = true;
        return false;
    }
    track.converted.resize(size_t(room) * size_t(track.channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(track.converted.data());
    const int got = swr_convert(track.resampler.get(), &out, room,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (got < 0)
        return false;
    for (size_t i = 0; i < size_t(got); ++i) {
        const int16_t* f = track.converted.data() + i * size_t(track.channels);
        track.samples.push_back(f[0]);
        track.samples.push_back(f[track.channels - 1]);
    }
    return true;
}

void drain(Track& track, AVFrame* frame, uint64_t maxFrames)
{
    while (avcodec_receive_frame(track.codec.get(), frame) == 0) {
        if (!track.full && frame->nb_samples > 0)
            append(track, frame, maxFrames);
        av_frame_unref(frame);
    }
}

} // namespace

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
    std::vector<Track> tracks;
    uint32_t rate = 0;
    size_t audioIndex = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream& stream = *format->streams[i];
        stream.discard = AVDISCARD_ALL;
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        const size_t n = audioIndex++;
        if (n >= present.size() || (flags & (kMovieTrackFlag0 << present[n])) == 0)
            continue;
        // A rate no sound device plays is damage (and would make the
        // decoders and the resampler build enormous tables).
        const int trackRate = stream.codecpar->sample_rate;
        if (trackRate < int(WaveOutDevice::kMinRate) || trackRate > int(WaveOutDevice::kMaxRate))
            continue;
        Track track;
        track.stream = int(i);
        track.codec = openStreamDecoder(stream);
        if (!track.codec || track.codec->sample_rate != trackRate || track.codec->ch_layout.nb_channels <= 0 ||
            track.codec->ch_layout.nb_channels > 8)
            continue;
        if (rate == 0)
            rate = uint32_t(trackRate);
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        if (track.codec->ch_layout.nb_channels == 1) {
            out = AV_CHANNEL_LAYOUT_MONO;
            track.channels = 1;
        }
        AVChannelLayout in{};
        if (track.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, track.codec->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&in, &track.codec->ch_layout) < 0)
            continue;
        SwrContext* resampler = nullptr;
        const int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, int(rate), &in,
                                             track.codec->sample_fmt, track.codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (made < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            continue;
        }
        track.resampler.reset(resampler);
        stream.discard = AVDISCARD_DEFAULT;
        tracks.push_back(std::move(track));
    }
    if (tracks.empty())
        return nullptr;

    const uint64_t maxFrames = uint64_t(rate) * maxMs / 1000;
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return nullptr;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        for (Track& track : tracks) {
            if (track.stream == packet->stream_index && !track.full) {
                if (avcodec_send_packet(track.codec.get(), packet.get()) >= 0)
                    drain(track, frame.get(), maxFrames);
            }
        }
        av_packet_unref(packet.get());
    }
    size_t longest = 0;
    for (Track& track : tracks) {
        if (avcodec_send_packet(track.codec.get(), nullptr) >= 0)
            drain(track, frame.get(), maxFrames);
        if (!track.full)
            append(track, nullptr, maxFrames);
        longest = std::max(longest, track.samples.size());
    }
    if (longest == 0)
        return nullptr;
    std::vector<int16_t> mix(longest, 0);
    if (tracks.size() == 1) {
        mix = std::move(tracks.front().samples);
    } else {
        std::vector<int32_t> sum(longest, 0);
        for (const Track& track : tracks)
            for (size_t i = 0; i < track.samples.size(); ++i)
                sum[i] += track.samples[i];
        for (size_t i = 0; i < longest; ++i)
            mix[i] = int16_t(std::clamp(sum[i], -32768, 32767));
    }
    return std::make_unique<Soundtrack>(rate, std::move(mix));
}

} // namespace host
