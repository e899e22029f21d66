#include "host/media/ffmpeg/ffmpeg_input.h"

#include <mutex>

#include "host/media/movie_header.h"

namespace host {

namespace {

// The file read by the named demuxer, without probing.
FormatContext openInput(const std::string& hostPath, const char* demuxer)
{
    if (!ffmpegLibrary())
        return nullptr;
    // Damaged files are expected here; FFmpeg's complaints would only fill
    // the terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { ff().av_log_set_level(AV_LOG_QUIET); });
    const AVInputFormat* input = ff().av_find_input_format(demuxer);
    if (!input)
        return nullptr;
    AVFormatContext* format = nullptr;
    if (ff().avformat_open_input(&format, hostPath.c_str(), input, nullptr) != 0)
        return nullptr;
    return FormatContext(format);
}

} // namespace

FormatContext openMovieInput(const std::string& hostPath)
{
    if (!readMovieHeader(hostPath))
        return nullptr;
    return openInput(hostPath, "smk");
}

FormatContext openSongInput(const std::string& hostPath)
{
    // The reader's references to other files stay off (its default).
    return openInput(hostPath, "mov");
}

CodecContext openStreamDecoder(const AVStream& stream)
{
    const AVCodec* codec = ff().avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContext context(ff().avcodec_alloc_context3(codec));
    if (!context || ff().avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    context->thread_count = 1;
    if (ff().avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace host
