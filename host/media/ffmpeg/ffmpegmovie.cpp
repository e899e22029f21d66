/*
 * Plays a movie by keeping one decoded frame ahead of what is shown. Opening picks the video
 * stream, decodes the first frame and then the soundtrack; after that a caller waits, shows the
 * frame and moves on. Showing copies the frame decoded ahead to the caller's buffer and works out
 * what changed, while moving on decodes the next one and updates the record. Time comes from the
 * soundtrack's position when there is one, else from the host clock, and both are set again after
 * a jump.
 */
#include "host/media/ffmpeg/ffmpegmovie.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/audio/wavedevice.h"
#include "host/media/changed_rects.h"
#include "host/media/ffmpeg/soundtrack_decoder.h"
#include "host/system/clock.h"

namespace host {

namespace {

// Larger frames than this are taken for damage.
constexpr int kMaxSide = 4096;
constexpr uint32_t kDefaultFrameTime = 10000;  // 10 frames a second

uint32_t frameTimeOf(const AVStream& stream)
{
    const AVRational tb = stream.time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return kDefaultFrameTime;
    // One tick of the stream's time base is taken as one frame, in hundredths of milliseconds: a
    // base of 1/10 gives 100000 * 1 / 10 = 10000.
    const int64_t t = ff().av_rescale(100000, tb.num, tb.den);
    return t > 0 && t <= INT32_MAX ? uint32_t(t) : kDefaultFrameTime;
}

} // namespace

std::unique_ptr<Movie> FfmpegMovieLibrary::open(const std::string& hostPath, uint32_t flags, int32_t)
{
    return FfmpegMovie::open(hostPath, flags);
}

std::unique_ptr<FfmpegMovie> FfmpegMovie::open(const std::string& hostPath, uint32_t flags)
{
    const uint32_t began = clock().milliseconds();
    std::unique_ptr<FfmpegMovie> movie(new FfmpegMovie(hostPath));
    // The first frame is decoded before the movie is handed out, since the record must already
    // carry its palette; a file whose first frame fails does not open.
    if (!movie->openVideo() || !movie->decodeNext())
        return nullptr;
    MovieRecord& r = movie->record_;
    r.frameNumber = 0;
    r.newPalette = 1;
    r.palette = movie->palette_;
    std::error_code error;
    movie->fileSize_ = std::filesystem::file_size(hostPath, error);
    // The sound is kept for the length of the movie and a second more.
    const uint64_t lengthMs = uint64_t(r.frames) * r.frameTime / 100 + 1000;
    movie->sound_ = decodeSoundtrack(hostPath, flags, lengthMs);
    if (movie->sound_)
        waveOutDevice().addSource(*movie->sound_);
    movie->openTime_ = clock().milliseconds() - began;
    return movie;
}

FfmpegMovie::~FfmpegMovie()
{
    // The device was given a reference to the soundtrack, so it has to let go before the member is
    // destroyed.
    if (sound_ && waveOutDeviceChosen())
        waveOutDevice().removeSource(*sound_);
}

bool FfmpegMovie::openVideo()
{
    format_ = openMovieInput(path_);
    if (!format_)
        return false;
    // goTo may call this again on an open movie. Without the reset, the loop would discard the
    // video stream, as one would seem chosen already.
    stream_ = -1;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream& stream = *format_->streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream_ < 0)
            stream_ = int(i);
        else
            stream.discard = AVDISCARD_ALL;
    }
    if (stream_ < 0)
        return false;
    const AVStream& stream = *format_->streams[stream_];
    const AVCodecParameters& par = *stream.codecpar;
    if (par.width <= 0 || par.height <= 0 || par.width > kMaxSide || par.height > kMaxSide)
        return false;
    // Without a frame count the duration is used, which counts frames because frameTimeOf takes a
    // tick as a frame.
    const int64_t frames = stream.nb_frames > 0 ? stream.nb_frames : stream.duration;
    if (frames <= 0 || frames > INT32_MAX)
        return false;
    codec_ = openStreamDecoder(stream);
    packet_.reset(ff().av_packet_alloc());
    frame_.reset(ff().av_frame_alloc());
    if (!codec_ || !packet_ || !frame_)
        return false;
    record_.width = uint32_t(par.width);
    record_.height = uint32_t(par.height);
    // A count set earlier stays when the file is reopened, as nextFrame or goTo may have shortened
    // it to what really decodes.
    if (record_.frames == 0)
        record_.frames = uint32_t(frames);
    record_.frameTime = frameTimeOf(stream);
    record_.paletteFormat = nativePaletteFormat();
    ahead_.assign(size_t(par.width) * size_t(par.height), 0);
    return true;
}

bool FfmpegMovie::decodeNext()
{
    AVCodecContext* codec = codec_.get();
    AVFrame* frame = frame_.get();
    // The decoder is asked for a frame first and fed a packet only when it wants more. At the end
    // of the file a null packet drains it: frames still held come out, then the receive call
    // reports the end and the method returns false.
    for (;;) {
        const int got = ff().avcodec_receive_frame(codec, frame);
        if (got == 0)
            break;
        if (got != AVERROR(EAGAIN))
            return false;
        const int read = ff().av_read_frame(format_.get(), packet_.get());
        if (read < 0) {
            ff().avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_)
            ff().avcodec_send_packet(codec, packet_.get());
        ff().av_packet_unref(packet_.get());
    }
    // Everything the decoder says about the frame is checked before it is
    // copied.
    const bool usable = frame->format == AV_PIX_FMT_PAL8 && frame->width == int(record_.width) &&
                        frame->height == int(record_.height) && frame->data[0] && frame->data[1] &&
                        frame->linesize[0] >= frame->width;
    if (usable) {
        // Rows are copied one at a time because the decoder may pad them beyond the width, while
        // ahead_ is packed without gaps.
        for (uint32_t y = 0; y < record_.height; ++y)
            std::memcpy(ahead_.data() + size_t(y) * record_.width, frame->data[0] + size_t(y) * size_t(frame->linesize[0]),
                        record_.width);
        std::memcpy(palette_.data(), frame->data[1], palette_.size());
    }
    ff().av_frame_unref(frame);
    return usable;
}

void FfmpegMovie::rebaseClock()
{
    // Frame 30 at 10000 a frame lies at 300000, or 3 seconds; at 22050 Hz the soundtrack goes to
    // 300000 * 22050 / 100000 = sample frame 66150.
    const uint64_t at = uint64_t(record_.frameNumber) * record_.frameTime;
    startTime_ = clock().milliseconds();
    startElapsed_ = at;
    if (sound_)
        sound_->seek(at * sound_->sampleRate() / 100000);
}

uint64_t FfmpegMovie::elapsed() const
{
    if (sound_)
        return sound_->position() * 100000 / sound_->sampleRate();
    return startElapsed_ + uint64_t(clock().milliseconds() - startTime_) * 100;
}

bool FfmpegMovie::wait()
{
    // Before the first doFrame no clock runs, so the first frame is due at once. Later, frame 3 at
    // 10000 a frame is held back until 30000, which is 300 ms.
    if (!started_)
        return false;
    if (sound_)
        waveOutDevice().update();
    return elapsed() < uint64_t(record_.frameNumber) * record_.frameTime;
}

void FfmpegMovie::doFrame()
{
    writeToTarget(ahead_.data());
    const int32_t w = int32_t(record_.width);
    const int32_t h = int32_t(record_.height);
    // A new palette recolours every pixel, whether or not its index moved.
    const bool samePalette = haveShown_ && palette_ == shownPalette_;
    setChangedRects(changedRects(samePalette ? shown_.data() : nullptr, ahead_.data(), w, h));
    shown_ = ahead_;
    shownPalette_ = palette_;
    haveShown_ = true;
    ++framesPlayed_;
    // The clock and the sound start with the first frame shown, so time spent between open and
    // that frame does not make the movie late.
    if (!started_) {
        started_ = true;
        rebaseClock();
        if (sound_)
            sound_->start();
    }
}

void FfmpegMovie::nextFrame()
{
    if (record_.frameNumber + 1 >= record_.frames) {
        goTo(0);
        return;
    }
    // ahead_ and palette_ keep the last good frame when decoding fails. If frame 41 fails, the
    // count becomes 41 with frame 40 current, and the next call goes back to the start.
    if (!decodeNext()) {
        // A damaged or cut file ends at the frame shown last.
        record_.frames = record_.frameNumber + 1;
        record_.newPalette = 0;
        return;
    }
    ++record_.frameNumber;
    // The comparison must come before the record takes the new palette, or the flag would always
    // be 0.
    record_.newPalette = palette_ != record_.palette ? 1 : 0;
    record_.palette = palette_;
}

void FfmpegMovie::goTo(uint32_t frame)
{
    frame = std::min(frame, record_.frames - 1);
    // Back to the start: the demuxer can seek there, else it is opened anew.
    if (ff().av_seek_frame(format_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
        // A decoder drained at the end of the file accepts no more packets until it is flushed.
        ff().avcodec_flush_buffers(codec_.get());
    } else if (!openVideo()) {
        record_.frames = 1;
        record_.frameNumber = 0;
        return;
    }
    uint32_t at = 0;
    bool ok = decodeNext();
    while (ok && at < frame) {
        ok = decodeNext();
        if (ok)
            ++at;
    }
    if (!ok && at == 0) {
        record_.frames = 1;
        record_.frameNumber = 0;
        return;
    }
    // If frame 21 fails on the way to frame 50, frame 20 is still in ahead_, so it becomes the
    // current and last one, with a count of 21.
    if (!ok)
        record_.frames = at + 1;
    record_.frameNumber = at;
    record_.newPalette = 1;
    record_.palette = palette_;
    // Makes the next doFrame report the whole frame, as the one shown before is no longer its
    // predecessor.
    haveShown_ = false;
    if (started_)
        rebaseClock();
}

void FfmpegMovie::summary(uint32_t (&words)[kMovieSummaryWords])
{
    std::fill(std::begin(words), std::end(words), 0u);
    words[0] = started_ ? uint32_t(elapsed() / 100) : 0;
    words[1] = record_.frameTime;
    words[2] = openTime_;
    words[3] = framesPlayed_;
    // The file's average bytes per frame, capped to fit the word.
    words[15] = record_.frames ? uint32_t(std::min<uint64_t>(fileSize_ / record_.frames, UINT32_MAX)) : 0;
}

} // namespace host
