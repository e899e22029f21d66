/*
 * Decodes the audio streams of a media file into 16-bit stereo samples held in memory, all at one
 * common rate. openAudioTrack pairs a decoder with a resampler for each usable stream;
 * decodeAudioTracks then reads the file once and deals its packets out to the tracks. Decoded
 * frames go through drain to append, which converts them and stops a track at the frame limit.
 */
#include "host/media/ffmpeg/audio_tracks.h"

#include <algorithm>

#include "host/audio/wavedevice.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace host {

namespace {

// Converts a decoded frame (or the resampler's rest, with no frame) and
// appends it; false when the track is full or cannot be converted.
bool append(AudioTrack& track, const AVFrame* frame, uint64_t maxFrames)
{
    const int inFrames = frame ? frame->nb_samples : 0;
    const int room = ff().swr_get_out_samples(track.resampler.get(), inFrames);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    const size_t have = track.samples.size() / AudioSource::kChannels;
    // room is an upper estimate that includes what the resampler still holds. With a limit of
    // 1000, 900 frames kept and a room of 120, the track is marked full and this block is dropped
    // whole, even if fewer frames would have come out.
    if (have + size_t(room) > maxFrames) {
        track.full = true;
        return false;
    }
    track.converted.resize(size_t(room) * size_t(track.channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(track.converted.data());
    const int got = ff().swr_convert(track.resampler.get(), &out, room,
                                     frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (got < 0)
        return false;
    for (size_t i = 0; i < size_t(got); ++i) {
        const int16_t* f = track.converted.data() + i * size_t(track.channels);
        // For mono, channels - 1 is 0, so the one sample goes to both sides.
        track.samples.push_back(f[0]);
        track.samples.push_back(f[track.channels - 1]);
    }
    return true;
}

void drain(AudioTrack& track, AVFrame* frame, uint64_t maxFrames)
{
    // Frames of a full track are still received and released, until the decoder has none ready.
    while (ff().avcodec_receive_frame(track.codec.get(), frame) == 0) {
        if (!track.full && frame->nb_samples > 0)
            append(track, frame, maxFrames);
        ff().av_frame_unref(frame);
    }
}

} // namespace

void ResamplerFreer::operator()(SwrContext* s) const
{
    ff().swr_free(&s);
}

std::optional<AudioTrack> openAudioTrack(AVStream& stream, uint32_t& rate)
{
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        return std::nullopt;
    // A rate no sound device plays is damage (and would make the decoders
    // and the resampler build enormous tables).
    const int trackRate = stream.codecpar->sample_rate;
    if (trackRate < int(WaveOutDevice::kMinRate) || trackRate > int(WaveOutDevice::kMaxRate))
        return std::nullopt;
    AudioTrack track;
    track.stream = stream.index;
    track.codec = openStreamDecoder(stream);
    // The opened decoder must confirm the rate checked above and report 1 to 8 channels.
    if (!track.codec || track.codec->sample_rate != trackRate || track.codec->ch_layout.nb_channels <= 0 ||
        track.codec->ch_layout.nb_channels > 8)
        return std::nullopt;
    // A rate of 0 is settled by the first track to get here; later tracks are resampled to it.
    if (rate == 0)
        rate = uint32_t(trackRate);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    // Mono stays mono through the resampler and is doubled in append; other channel counts are
    // mixed to stereo.
    if (track.codec->ch_layout.nb_channels == 1) {
        out = AV_CHANNEL_LAYOUT_MONO;
        track.channels = 1;
    }
    AVChannelLayout in{};
    // A stream that gives only a channel count gets the default layout for that count.
    if (track.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        ff().av_channel_layout_default(&in, track.codec->ch_layout.nb_channels);
    else if (ff().av_channel_layout_copy(&in, &track.codec->ch_layout) < 0)
        return std::nullopt;
    SwrContext* resampler = nullptr;
    const int made = ff().swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, int(rate), &in,
                                              track.codec->sample_fmt, track.codec->sample_rate, 0, nullptr);
    ff().av_channel_layout_uninit(&in);
    // Ownership is taken before the results are checked, so a failed setup is freed on return.
    track.resampler.reset(resampler);
    if (made < 0 || ff().swr_init(resampler) < 0)
        return std::nullopt;
    // Set last, so that only a fully opened track asks for its stream's packets.
    stream.discard = AVDISCARD_DEFAULT;
    return track;
}

void decodeAudioTracks(AVFormatContext& format, std::vector<AudioTrack>& tracks, uint64_t maxFrames)
{
    Packet packet(ff().av_packet_alloc());
    Frame frame(ff().av_frame_alloc());
    if (!packet || !frame)
        return;
    auto allFull = [&] {
        // An empty track list also counts as full, so nothing is read for it.
        return std::all_of(tracks.begin(), tracks.end(), [](const AudioTrack& t) { return t.full; });
    };
    // Packets past what every track keeps are not read at all.
    while (!allFull() && ff().av_read_frame(&format, packet.get()) >= 0) {
        for (AudioTrack& track : tracks) {
            if (track.stream == packet->stream_index && !track.full) {
                if (ff().avcodec_send_packet(track.codec.get(), packet.get()) >= 0)
                    drain(track, frame.get(), maxFrames);
            }
        }
        ff().av_packet_unref(packet.get());
    }
    for (AudioTrack& track : tracks) {
        // The null packet makes the decoder give up the frames it holds back. The resampler's rest
        // must come after them, as it is the end of the sound.
        if (ff().avcodec_send_packet(track.codec.get(), nullptr) >= 0)
            drain(track, frame.get(), maxFrames);
        if (!track.full)
            append(track, nullptr, maxFrames);
    }
}

} // namespace host
