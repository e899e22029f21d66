#pragma once
// FFmpeg's libraries, loaded when a program first opens a movie or a song
// rather than when it starts: with the libraries they need they are over a
// hundred, which every start would map and link, and most runs open no
// movie.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace host {

// The functions the movie and song readers call, named as in FFmpeg.
#define QV_FFMPEG_FUNCTIONS(F)                                                                                   \
    F(av_log_set_level)                                                                                          \
    F(av_rescale)                                                                                                \
    F(av_frame_alloc)                                                                                            \
    F(av_frame_free)                                                                                             \
    F(av_frame_unref)                                                                                            \
    F(av_channel_layout_default)                                                                                 \
    F(av_channel_layout_copy)                                                                                    \
    F(av_channel_layout_uninit)                                                                                  \
    F(swr_alloc_set_opts2)                                                                                       \
    F(swr_init)                                                                                                  \
    F(swr_get_out_samples)                                                                                       \
    F(swr_convert)                                                                                               \
    F(swr_free)                                                                                                  \
    F(av_packet_alloc)                                                                                           \
    F(av_packet_free)                                                                                            \
    F(av_packet_unref)                                                                                           \
    F(avcodec_find_decoder)                                                                                      \
    F(avcodec_alloc_context3)                                                                                    \
    F(avcodec_free_context)                                                                                      \
    F(avcodec_parameters_to_context)                                                                             \
    F(avcodec_open2)                                                                                             \
    F(avcodec_send_packet)                                                                                       \
    F(avcodec_receive_frame)                                                                                     \
    F(avcodec_flush_buffers)                                                                                     \
    F(av_find_input_format)                                                                                      \
    F(avformat_open_input)                                                                                       \
    F(avformat_close_input)                                                                                      \
    F(av_read_frame)                                                                                             \
    F(av_seek_frame)

struct FfmpegLibrary {
#define QV_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    QV_FFMPEG_FUNCTIONS(QV_FFMPEG_MEMBER)
#undef QV_FFMPEG_MEMBER
};

// The functions, the libraries loaded at the first call; null when a
// library or a function is missing, and then no movie or song opens.
const FfmpegLibrary* ffmpegLibrary();

// The functions, for code that runs only on what an opened file gave.
inline const FfmpegLibrary& ff()
{
    return *ffmpegLibrary();
}

} // namespace host
